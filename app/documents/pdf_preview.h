#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPageLayout>
#include <QString>
#include <QWidget>

#include <vector>

namespace larkmend::billing {

// A page format the preview offers for printing.
struct PreviewPageFormat {
    QString name;
    QPageLayout layout;
};

// "A4" (2 cm margins) and "Letter" (1 inch margins), in that order; the first is the one the preview prints on.
std::vector<PreviewPageFormat> previewPageFormats();

// A page that shows a PDF document under its title (or why it cannot when Qt PDF's part cannot be loaded), with actions
// to print it (through the system's print dialog) and to share it under its file name. The back button returns to the
// page below.
class PdfPreviewScreen : public QWidget {
    Q_OBJECT
public:
    PdfPreviewScreen(QByteArray pdf, QString title, QString fileName, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& fileName() const { return m_fileName; }

    QCoro::Task<void> print();
    QCoro::Task<void> share();

private:
    QByteArray m_pdf;
    QString m_title;
    QString m_fileName;
};

// Pushes a preview of the document on the navigator the context sits in (the application's navigator when it
// sits in none).
void openPdfPreview(QWidget* context, const QByteArray& pdf, const QString& title, const QString& fileName);

} // namespace larkmend::billing
