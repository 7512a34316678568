/*
 * Shows a finished PDF as a page of its own with buttons to print and share it. openPdfPreview
 * pushes the page on a navigator, and the constructor builds the view and connects the buttons to
 * two coroutines that nobody awaits. Both coroutines copy the bytes out of the members before they
 * first suspend, because the page can be popped while a dialog or the share sheet is still open.
 */
#include "documents/pdf_preview.h"

#include "documents/document_file_name.h"
#include "documents/document_printer.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/pdf_part.h"
#include "platform/share_sheet.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace larkmend::billing {

// print() takes the front entry without a check, so the list must never become empty. Each layout
// carries its own unit: 20 is in millimetres for A4, 72 is in points for Letter.
std::vector<PreviewPageFormat> previewPageFormats()
{
    return {
        {QStringLiteral("A4"), QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                           QPageLayout::Millimeter)},
        {QStringLiteral("Letter"), QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                               QMarginsF(72, 72, 72, 72), QPageLayout::Point)},
    };
}

// The file name is passed through safeDocumentFileName once, here, so fileName() can differ from
// the argument, and printing and sharing use the same result.
PdfPreviewScreen::PdfPreviewScreen(QByteArray pdf, QString title, QString fileName, QWidget* parent)
    : QWidget(parent)
    , m_pdf(std::move(pdf))
    , m_title(std::move(title))
    , m_fileName(safeDocumentFileName(fileName))
{
    setObjectName(QStringLiteral("pdfPreviewScreen"));
    QWidget* view = nullptr;
    try {
        // If this throws, a label with the reason takes the view's place in the layout. Print and
        // Share are offered even then, since they work on m_pdf and not on the view.
        view = platform::pdfPart().createPdfView(m_pdf, this);
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error showing PDF: ") + platform::describeError(error));
        auto* reason =
            new QLabel(QStringLiteral("The document cannot be shown: ") + platform::describeError(error), this);
        reason->setObjectName(QStringLiteral("previewUnavailable"));
        reason->setAlignment(Qt::AlignCenter);
        reason->setWordWrap(true);
        view = reason;
    }

    auto* printButton =
        new QPushButton(ui::glyphIcon(ui::Glyph::Print, ui::Theme::card), QStringLiteral("Print"), this);
    auto* shareButton =
        new QPushButton(ui::glyphIcon(ui::Glyph::Share, ui::Theme::primary), QStringLiteral("Share"), this);
    shareButton->setProperty("variant", QStringLiteral("text"));
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(shareButton, &QPushButton::clicked, this, [this] { share(); });

    // The actions sit on the title bar's own background, at its end.
    auto* bar = new QFrame(this);
    bar->setBackgroundRole(QPalette::Base);
    bar->setAutoFillBackground(true);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 16, 0);
    barLayout->addWidget(new ui::TitleBar(m_title, bar), 1);
    barLayout->addWidget(shareButton);
    barLayout->addWidget(printButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
}

QCoro::Task<void> PdfPreviewScreen::print()
{
    // Turns null if the page is deleted while the print dialog is open, so it must be tested after
    // the co_await before the page is used again.
    const QPointer<PdfPreviewScreen> self(this);
    const QByteArray pdf = m_pdf;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(m_fileName);
    printer->setPageLayout(previewPageFormats().front().layout);
    auto* dialog = new QPrintDialog(printer.get(), this);
    // The dialog refers to the printer until it is gone.
    connect(dialog, &QObject::destroyed, [printer] {});
    auto choosing = ui::showDialog(dialog);
    const int chosen = co_await choosing;
    if (!self || chosen != QDialog::Accepted)
        co_return;
    // The job gets the shared printer and the local copy of the bytes, so it does not depend on
    // the page's members while it runs.
    auto printing = printPdf(printer, pdf);
    auto reporting = reportPrintFailure(self, std::move(printing), QStringLiteral("Print failed: "));
    co_await reporting;
}

QCoro::Task<void> PdfPreviewScreen::share()
{
    // Nothing after the co_await reads a member, which is why this coroutine needs no guard for a
    // deleted page.
    const QByteArray pdf = m_pdf;
    const QString fileName = m_fileName;
    try {
        auto sharing = platform::ShareSheet::instance().share(pdf, fileName);
        co_await sharing;
    } catch (const std::exception& error) {
        // The error ends here, on the console; the click handler drops the task, so no caller
        // would receive it.
        platform::consoleLine(QStringLiteral("Error sharing PDF: ") + platform::describeError(error));
    }
}

void openPdfPreview(QWidget* context, const QByteArray& pdf, const QString& title, const QString& fileName)
{
    ui::Navigator* navigator = ui::Navigator::of(context);
    if (!navigator)
        navigator = ui::appNavigator();
    // With no navigator around the context and none for the application, no page is created and
    // the call does nothing.
    if (navigator)
        navigator->push(new PdfPreviewScreen(pdf, title, fileName));
}

} // namespace larkmend::billing
