#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>

namespace larkmend::shell {
class PcSettings;
}

namespace larkmend::billing {

// A built document on its way to the user: its PDF bytes, its file name ("Invoice_INV-7.pdf") and its title
// ("Invoice INV-7"). The file name is already safe for every file system (safeDocumentFileName).
struct OutputDocument {
    QByteArray pdf;
    QString fileName;
    QString title;
};

// This PC's printer settings as its settings hold them.
struct PrintSettings {
    bool enableDirectPrint = false;
    std::optional<QString> defaultPrinterName;
};

PrintSettings printSettings(const shell::PcSettings& pcSettings);

// The printer documents go straight to: the default printer when direct printing is on and a printer is named;
// none when documents are printed from the preview.
std::optional<QString> directPrinter(const PrintSettings& settings);

// Offers the document: "Share", then "Print" (straight to the direct printer) or "Preview / Print" (the preview)
// and, with a direct printer, "Preview". Each button closes the dialog before its action starts; closing the dialog
// otherwise does nothing. The printer is fixed when the dialog opens.
class DocumentOutputDialog : public QDialog {
    Q_OBJECT
public:
    DocumentOutputDialog(QWidget* context, OutputDocument document, std::optional<QString> printer);

private:
    QPointer<QWidget> m_context;
    OutputDocument m_document;
    std::optional<QString> m_printer;
};

// Opens the output dialog over the context with the printer settings as they are now, and returns at once.
void showDocumentOutputDialog(QWidget* context, const shell::PcSettings& pcSettings, const QString& fileName,
                              const QByteArray& document, const QString& title);

// Prints straight to the printer when one is given, else opens the preview on the context's navigator. A failed
// direct print writes "Direct Print failed: <error>" to the console and, while the context is shown, shows
// "Print failed: <error>" in red.
QCoro::Task<void> printDocument(QWidget* context, OutputDocument document, std::optional<QString> printer);

// Asks where to save the PDF ("Save PDF Document", PDF files only, the file name suggested) and writes it there.
// Cancelling does nothing. When the dialog or the write fails, the console says so and the bytes go to the
// platform's share under the file name; a failure of the share reaches the caller.
QCoro::Task<void> savePdfWithFilePicker(QWidget* parent, QByteArray document, QString fileName);

} // namespace larkmend::billing
