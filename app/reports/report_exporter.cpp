/*
 * Takes a report from the press of its export button to a saved file. exportReport starts a
 * coroutine that shows the format chooser, turns the choice into an action holding its own copies
 * of the data, and hands it to runExportWithProgress, which keeps a progress dialog open around
 * it. The action builds its bytes on a worker, then asks where to save them. One shared
 * ExportProgress links the worker, the dialog's row counter and its Cancel button. The page may be
 * destroyed during a wait, so the coroutines hold it by QPointer.
 */
#include "reports/report_exporter.h"

#include "documents/document_file_name.h"
#include "documents/document_output.h"
#include "documents/pdf_progress.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_write.h"
#include "platform/pdf/pdf_document.h"
#include "reports/export_progress.h"
#include "reports/report_csv.h"
#include "reports/report_pdf.h"
#include "ui/dialog_title_row.h"
#include "ui/file_dialogs.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// What the format chooser answers besides QDialog::Rejected.
enum Choice { ChosePdf = 2, ChoseCsv = 3 };

constexpr int kOptionIconSize = 28;
// The dialog reads the row count ten times a second, so the worker need not notify the UI thread
// of its rows.
constexpr auto kProgressTick = std::chrono::milliseconds(100);

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    return label;
}

// One format of the chooser: its icon, its name in bold and what it is good for, as one button.
QPushButton* formatOption(QDialog* dialog, const QString& objectName, ui::Glyph glyph, const QColor& color,
                          const QString& name, const QString& use, Choice choice)
{
    auto* option = new QPushButton(dialog);
    option->setObjectName(objectName);
    option->setProperty("variant", QStringLiteral("text"));
    // The button has no text of its own, only labels laid over it, so assistive tools need the
    // name set here.
    option->setAccessibleName(name);
    auto* icon = new QLabel(option);
    icon->setPixmap(ui::glyphIcon(glyph, color).pixmap(kOptionIconSize, kOptionIconSize));
    auto* title = new QLabel(name, option);
    title->setFont(ui::boldFont(title->font()));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::text)));
    auto* line = mutedLabel(use, option);
    // The labels cover much of the button; letting mouse events pass through them makes the whole
    // surface act as one button.
    for (QLabel* label : {icon, title, line})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(line);
    auto* layout = new QHBoxLayout(option);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(16);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    // A push button takes its size hint from its own text and icon, both empty here, and not from
    // a layout inside it. Without this minimum the labels could be squeezed.
    option->setMinimumSize(layout->sizeHint());
    // The format becomes the dialog's result code; 2 and 3 stay clear of QDialog's own 0
    // (Rejected) and 1 (Accepted).
    QObject::connect(option, &QPushButton::clicked, dialog, [dialog, choice] { dialog->done(choice); });
    return option;
}

QDialog* formatDialog(QWidget* context, const QString& title)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("exportFormatDialog"));
    dialog->setWindowTitle(QStringLiteral("Export"));
    dialog->setMinimumWidth(400);

    auto* divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    layout->addLayout(ui::dialogTitleRow(dialog, QStringLiteral("Export ") + title));
    layout->addWidget(mutedLabel(QStringLiteral("Select your preferred export format."), dialog));
    layout->addSpacing(8);
    layout->addWidget(formatOption(dialog, QStringLiteral("pdfOption"), ui::Glyph::PictureAsPdf, ui::Theme::error,
                                   QStringLiteral("PDF Document"),
                                   QStringLiteral("Best for printing and sharing read-only."), ChosePdf));
    layout->addWidget(divider);
    layout->addWidget(formatOption(dialog, QStringLiteral("csvOption"), ui::Glyph::Description, ui::Theme::success,
                                   QStringLiteral("Excel (CSV)"),
                                   QStringLiteral("Best for data analysis and editing in Excel."), ChoseCsv));
    return dialog;
}

// A long export shows its rows done of its rows and offers "Cancel", which stops it and closes the dialog.
void followRows(billing::PdfProgressDialog* dialog, const std::shared_ptr<ExportProgress>& progress)
{
    // The lambdas may hold the raw dialog pointer: the timer is the dialog's child and the dialog
    // is the context of both connections, so neither lambda runs after it is gone.
    const auto showRows = [dialog, progress] {
        dialog->setProgressText(QStringLiteral("%1 of %2 rows").arg(progress->rowsDone()).arg(progress->rows()));
    };
    // Fills in the text now, since the timer's first tick comes only after 100 ms.
    showRows();
    auto* ticks = new QTimer(dialog);
    QObject::connect(ticks, &QTimer::timeout, dialog, showRows);
    ticks->start(kProgressTick);
    dialog->offerCancel();
    QObject::connect(dialog, &billing::PdfProgressDialog::cancelRequested, dialog, [dialog, progress] {
        // Marks the progress that the export shares; the export ends at its next check of it,
        // while the dialog closes without waiting for that.
        progress->cancel();
        dialog->finish();
    });
}

// Takes its data by value because exportReport returns while this coroutine is still waiting for
// the chooser; references to the caller's arguments would dangle.
QCoro::Task<void> chooseAndExport(QPointer<QWidget> page, data::Company company, QList<QStringList> rows,
                                  QStringList headers, QString title)
{
    auto choosing = ui::showDialog(formatDialog(page, title));
    const int choice = co_await choosing;
    if (!page)
        co_return;
    // The lambdas below are not coroutines themselves: they call one that takes its data by value,
    // so the running task does not refer back into the lambda. Qt's lists are implicitly shared,
    // so these copies do not duplicate the rows.
    ExportAction action;
    if (choice == ChosePdf)
        action = [page, company, title, headers, rows](std::shared_ptr<ExportProgress> progress) {
            return exportReportPdf(page, company, title, headers, rows, std::move(progress));
        };
    else if (choice == ChoseCsv)
        action = [page, title, headers, rows](std::shared_ptr<ExportProgress> progress) {
            return exportReportCsv(page, title, headers, rows, std::move(progress));
        };
    else
        co_return;
    // The rows were copied into the action, not moved, so their size can still be read here.
    auto exporting = runExportWithProgress(page, rows.size(), std::move(action));
    co_await exporting;
}

} // namespace

void exportReport(QWidget* context, std::optional<data::Company> company, QList<QStringList> rows, QStringList headers,
                  QString title)
{
    if (!company) {
        ui::showMessage(context, QStringLiteral("Company details missing."), ui::Tone::Failure);
        return;
    }
    // Not awaited: the chooser and the export report their own outcome.
    chooseAndExport(context, std::move(*company), std::move(rows), std::move(headers), std::move(title));
}

QCoro::Task<void> runExportWithProgress(QWidget* context, qsizetype rows, ExportAction action)
{
    const QPointer<QWidget> page(context);
    const auto progress = std::make_shared<ExportProgress>(rows);
    // A local of the coroutine, so it lives through the whole export, including the save dialog
    // that the action opens.
    const billing::PdfProgress shown(context, QStringLiteral("Generating Export..."));
    if (rows >= kLongExportRows && shown.dialog())
        followRows(shown.dialog(), progress);
    // Stays empty after a finished export and after a cancelled one, as ExportCancelled is caught
    // apart from the errors.
    QString failure;
    try {
        auto exporting = action(progress);
        co_await exporting;
    } catch (const ExportCancelled&) {
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    // An error that arrives after Cancel is dropped too, since the user has already given the
    // export up.
    if (failure.isEmpty() || progress->isCancelled())
        co_return;
    platform::consoleLine(QStringLiteral("Export failed: ") + failure);
    ui::showMessage(page, QStringLiteral("Export failed: ") + failure, ui::Tone::Failure);
}

QCoro::Task<void> exportReportCsv(QWidget* context, QString title, QStringList headers, QList<QStringList> rows,
                                  std::shared_ptr<ExportProgress> progress)
{
    const QPointer<QWidget> page(context);
    // The worker's lambda owns its lists and a share of the progress, so it does not depend on the
    // page staying open.
    auto writing = platform::runInBackground<QByteArray>(
        [headers, rows, progress] { return reportCsvText(headers, rows, *progress).toUtf8(); });
    const QByteArray csv = co_await writing;
    // Catches a Cancel that came after the worker's last check, before a save dialog opens for it;
    // the exception ends in runExportWithProgress.
    progress->throwIfCancelled();
    if (!page)
        co_return;
    // The stem replaces only spaces, so other characters of the title are left to
    // safeDocumentFileName.
    const QString fileName =
        billing::safeDocumentFileName(reportFileStem(title, platform::Clock::now().date()) + QStringLiteral(".csv"));
    QString failure;
    try {
        auto choosing = ui::chooseFileToSave(page, QStringLiteral("Save Excel/CSV File"), fileName,
                                             QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"));
        const std::optional<QString> path = co_await choosing;
        // No path means the dialog was closed without a choice. This is also the last look at
        // Cancel: once the write has started, it is not stopped.
        if (!path || progress->isCancelled())
            co_return;
        auto saving = platform::writeFileInBackground(*path, csv);
        co_await saving;
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    // The error stays in this function, so runExportWithProgress sees a normal end and shows no
    // message bar. A failure while building the text lies outside the try and does reach it.
    if (!failure.isEmpty())
        platform::consoleLine(QStringLiteral("Error saving CSV via file picker: ") + failure);
}

QCoro::Task<void> exportReportPdf(QWidget* context, data::Company company, QString title, QStringList headers,
                                  QList<QStringList> rows, std::shared_ptr<ExportProgress> progress)
{
    const QPointer<QWidget> page(context);
    // Read once, so the day in the file name matches the date printed in the report even when the
    // export runs past midnight.
    const QDateTime now = platform::Clock::now();
    // The title is copied while the rest is moved, because the file name below still needs it.
    ReportDocument report{.company = std::move(company),
                          .title = title,
                          .headers = std::move(headers),
                          .rows = std::move(rows),
                          .generatedAt = now};
    auto building =
        platform::pdf::buildOnWorker([report = std::move(report), progress] { return reportPdf(report, *progress); });
    const QByteArray pdf = co_await building;
    progress->throwIfCancelled();
    if (!page)
        co_return;
    // An exception from the save is not caught here, so runExportWithProgress reports it in the
    // message bar, unlike one from the CSV save.
    auto saving = billing::savePdfWithFilePicker(page, pdf, reportFileStem(title, now.date()) + QStringLiteral(".pdf"));
    co_await saving;
}

QString reportFileStem(const QString& title, const QDate& day)
{
    return QString(title).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_') +
           day.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace larkmend::reports
