/*
 * Takes a finished PDF to the user: a dialog offers it, and the chosen action prints, previews or
 * saves it. Whether printing goes straight to a printer is decided once, from the PC's settings,
 * when the dialog is made. The actions outlive the dialog, so they work on their own copies of the
 * document and watch the screen behind it through a guarded pointer. Saving falls back to the
 * platform's share when the file can't be chosen or written.
 */
#include "documents/document_output.h"

#include "documents/document_file_name.h"
#include "documents/document_printer.h"
#include "documents/pdf_preview.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/file_write.h"
#include "platform/share_sheet.h"
#include "shell/pc_settings.h"
#include "ui/file_dialogs.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::billing {

namespace {

QPushButton* actionButton(QWidget* parent, ui::Glyph glyph, const QString& text, bool prominent)
{
    auto* button =
        new QPushButton(ui::glyphIcon(glyph, prominent ? ui::Theme::card : ui::Theme::primary), text, parent);
    // Style sheets read a dynamic property when the widget is first polished, so it is set before
    // the button is shown.
    if (!prominent)
        button->setProperty("variant", QStringLiteral("text"));
    return button;
}

// The dialog's "Share": nobody waits for it, so a failure of the share itself ends on the console.
QCoro::Task<void> shareFromDialog(QPointer<QWidget> context, OutputDocument document)
{
    try {
        // "Share" first asks for a place to save; the platform's share comes up only if that
        // fails.
        auto saving = savePdfWithFilePicker(context, document.pdf, document.fileName);
        co_await saving;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error sharing PDF: ") + platform::describeError(error));
    }
}

} // namespace

PrintSettings printSettings(const shell::PcSettings& pcSettings)
{
    return {.enableDirectPrint = pcSettings.enableDirectPrint(), .defaultPrinterName = pcSettings.defaultPrinterName()};
}

std::optional<QString> directPrinter(const PrintSettings& settings)
{
    // Direct printing switched off, no printer stored and an empty name all lead to the preview.
    if (!settings.enableDirectPrint || !settings.defaultPrinterName || settings.defaultPrinterName->isEmpty())
        return std::nullopt;
    return settings.defaultPrinterName;
}

DocumentOutputDialog::DocumentOutputDialog(QWidget* context, OutputDocument document, std::optional<QString> printer)
    : QDialog(context)
    , m_context(context)
    , m_document(std::move(document))
    , m_printer(std::move(printer))
{
    setObjectName(QStringLiteral("documentOutputDialog"));
    // The dialog frees itself once closed, so showDocumentOutputDialog() keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_document.title);
    setMinimumWidth(360);

    auto* title = new QLabel(m_document.title, this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    auto* text = new QLabel(QStringLiteral("What would you like to do with this document?"), this);
    text->setWordWrap(true);

    auto* share = actionButton(this, ui::Glyph::Share, QStringLiteral("Share"), false);
    connect(share, &QPushButton::clicked, this, [this] {
        // Everything the action needs is copied before accept(), which closes the dialog and so
        // leads to its deletion; no member is read after that.
        const QPointer<QWidget> context = m_context;
        const OutputDocument document = m_document;
        accept();
        shareFromDialog(context, document); // not awaited: the dialog is gone
    });
    auto* print = actionButton(this, ui::Glyph::Print,
                               m_printer ? QStringLiteral("Print") : QStringLiteral("Preview / Print"), true);
    connect(print, &QPushButton::clicked, this, [this] {
        const QPointer<QWidget> context = m_context;
        const OutputDocument document = m_document;
        const std::optional<QString> printer = m_printer;
        accept();
        printDocument(context, document, printer); // not awaited: it reports its own failure
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(share);
    buttons->addWidget(print);
    // Without a direct printer the print button already opens the preview, so a button of its own
    // would only repeat it.
    if (m_printer) {
        auto* preview = actionButton(this, ui::Glyph::Visibility, QStringLiteral("Preview"), false);
        connect(preview, &QPushButton::clicked, this, [this] {
            const QPointer<QWidget> context = m_context;
            const OutputDocument document = m_document;
            accept();
            // The guarded pointer is null once the screen behind the dialog is destroyed, and then
            // no preview is opened.
            if (context)
                openPdfPreview(context, document.pdf, document.title, document.fileName);
        });
        buttons->addWidget(preview);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addLayout(buttons);
}

void showDocumentOutputDialog(QWidget* context, const shell::PcSettings& pcSettings, const QString& fileName,
                              const QByteArray& document, const QString& title)
{
    // The name is cleaned here, which gives OutputDocument the file name it promises, and the
    // printer choice is read from the settings at this moment.
    auto* dialog =
        new DocumentOutputDialog(context, {.pdf = document, .fileName = safeDocumentFileName(fileName), .title = title},
                                 directPrinter(printSettings(pcSettings)));
    dialog->open();
}

QCoro::Task<void> printDocument(QWidget* context, OutputDocument document, std::optional<QString> printer)
{
    // Guarded before the first wait, because the screen may be destroyed while the print job runs.
    const QPointer<QWidget> screen(context);
    if (!printer) {
        if (screen)
            openPdfPreview(screen, document.pdf, document.title, document.fileName);
        co_return;
    }
    auto printing = printPdfDirectly(document.pdf, *printer, document.fileName);
    // The running job is passed on with the guarded screen, and waiting for the report covers the
    // job as well.
    auto reporting = reportPrintFailure(screen, std::move(printing), QStringLiteral("Direct Print failed: "));
    co_await reporting;
}

QCoro::Task<void> savePdfWithFilePicker(QWidget* parent, QByteArray document, QString fileName)
{
    // Callers may pass a raw name; one that was already cleaned comes through unchanged.
    fileName = safeDocumentFileName(fileName);
    // C++ doesn't allow co_await inside a catch block, so the error is kept as text and the share
    // runs after it. An empty text means there was no failure.
    QString failure;
    try {
        auto choosing = ui::chooseFileToSave(parent, QStringLiteral("Save PDF Document"), fileName,
                                             QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        const std::optional<QString> picked = co_await choosing;
        // Cancelling is no failure, so it leaves at once without offering the share.
        if (!picked)
            co_return;
        auto writing = platform::writeFileInBackground(*picked, document);
        co_await writing;
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    if (failure.isEmpty())
        co_return;
    platform::consoleLine(QStringLiteral("Error saving PDF via file picker: ") + failure);
    // Outside the try block, so an error of the share passes to whoever awaits this; for the
    // dialog that is shareFromDialog(), which logs it.
    auto sharing = platform::ShareSheet::instance().share(document, fileName);
    co_await sharing;
}

} // namespace larkmend::billing
