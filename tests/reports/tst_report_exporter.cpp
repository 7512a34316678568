/*
 * Exports reports to CSV and PDF and checks both the resulting content and the dialogs on the way.
 * The first cases call the text, file name and PDF functions directly. Later ones start at
 * exportReport() and follow the path a user takes: pick a format, watch the progress dialog,
 * choose a file, or stop at one of these points. The final cases drive the progress wrapper with
 * small tasks of their own. A fixed clock, a captured console and a page on a visible navigator
 * are set up before each case.
 */
#include "test_registry.h"

#include "await.h"
#include "image_bytes.h"
#include "pdf_reading.h"
#include "test_environment.h"
#include "widget_lookup.h"

#include "documents/pdf_progress.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/standard_folders.h"
#include "reports/export_progress.h"
#include "reports/report_csv.h"
#include "reports/report_exporter.h"
#include "reports/report_pdf.h"
#include "ui/navigator.h"

#include <QCoroTimer>
#include <QFileDialog>
#include <QThreadPool>
#include <QtTest>

using namespace larkmend;
using namespace std::chrono_literals;
using larkmend::test::await;

namespace {

// File names and the PDF's time stamp come from this moment: 20261214 and 14 Dec 2026, 03:05 PM.
const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 5));
// Contains spaces and lower-case letters, so it shows that file names turn spaces into underscores
// and that the PDF prints the title in capitals.
const QString kTitle = QStringLiteral("Daybook - 2026-12-14");

QStringList columnNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("Column %1").arg(i);
    return names;
}

// A cell names its place, r60c1 being row 60 and column 1, so a search in the PDF text tells which
// rows landed on a page.
QList<QStringList> numberedRows(int count, int columns)
{
    QList<QStringList> rows;
    for (int row = 1; row <= count; ++row) {
        QStringList fields;
        for (int column = 1; column <= columns; ++column)
            fields << QStringLiteral("r%1c%2").arg(row).arg(column);
        rows << fields;
    }
    return rows;
}

data::Company shop()
{
    data::Company company;
    company.id = 1;
    company.name = QStringLiteral("Bright Repairs");
    company.address = QStringLiteral("MG Road, Kochi");
    company.gstin = QStringLiteral("32ABCDE1234F1Z5");
    return company;
}

QByteArray pdfOf(const data::Company& company, const QStringList& headers, const QList<QStringList>& rows)
{
    reports::ExportProgress progress(rows.size());
    return reports::reportPdf(
        {.company = company, .title = kTitle, .headers = headers, .rows = rows, .generatedAt = kNow}, progress);
}

// The share of clearly red pixels in the page's top right corner, where the logo sits.
double redInTopRight(const QByteArray& pdf)
{
    const QImage page = test::renderPdfPage(pdf, 0, 72);
    const QRect corner(page.width() / 2, 0, page.width() / 2, page.height() / 8);
    int red = 0;
    // bottom() and right() of a QRect are the last pixels inside it, so the loops include them.
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x = corner.left(); x <= corner.right(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            // The comparison adds 1 or 0. Asking for a nearly opaque pixel keeps transparent
            // background out of the count.
            red += pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
        }
    return double(red) / (corner.width() * corner.height());
}

QList<billing::PdfProgressDialog*> progressDialogs()
{
    QList<billing::PdfProgressDialog*> dialogs;
    // Hidden dialogs are skipped, since one that has closed may still exist until it is deleted.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<billing::PdfProgressDialog*>(widget); dialog && dialog->isVisible())
            dialogs << dialog;
    return dialogs;
}

QStringList labelTexts(const QWidget* parent)
{
    QStringList texts;
    for (const QLabel* label : parent->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

// Picks the format in the chooser that the export opened over the page; false when no chooser opened.
bool pickFormat(QWidget* page, const char* option)
{
    auto* chooser = test::openedDialog<QDialog>(page);
    auto* button = chooser ? chooser->findChild<QPushButton*>(option) : nullptr;
    if (button)
        button->click();
    return button != nullptr;
}

QCoro::Task<void> briefExport()
{
    auto waiting = QCoro::sleepFor(50ms);
    co_await waiting;
}

// An export that fails after opening another dialog over the progress dialog.
QCoro::Task<void> failingExport(QWidget* page, QPointer<QDialog>* opened)
{
    // The first wait lets the progress dialog appear before the new dialog opens over it. The
    // second gives the test time to delete the page; from then on the coroutine no longer touches
    // it.
    auto waiting = QCoro::sleepFor(20ms);
    co_await waiting;
    *opened = new QDialog(page);
    (*opened)->open();
    auto finishing = QCoro::sleepFor(50ms);
    co_await finishing;
    // Thrown inside the coroutine, it reaches whoever awaits the task, here the progress wrapper.
    throw platform::AppError(QStringLiteral("disk full"));
}

} // namespace

class ReportExporterTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_environment = std::make_unique<test::TestEnvironment>();
        platform::Clock::setForTests([] { return kNow; });
        m_console.clear();
        // The sink captures this, so cleanup() has to take it out before the test object goes
        // away.
        platform::setConsoleSink([this](const QString& line) { m_console << line; });
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(900, 700);
        m_page = new QWidget;
        m_navigator->push(m_page);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    void cleanup()
    {
        // The window goes first; then unfinished pool work is waited for and its queued events
        // handled while the fixed clock and the sink are still in place. The other way round, late
        // work could run with the environment already gone.
        m_navigator.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        platform::setConsoleSink({});
        platform::Clock::setForTests({});
        m_environment.reset();
    }

    void csvText_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QByteArray>("csv");
        const QStringList headers{"Date", "Party", "Amount"};
        QTest::newRow("plain fields, CR LF between lines, none at the end")
            << headers << QList<QStringList>{{"2026-12-14", "Anil", "500.00"}, {"2026-12-15", "₹ Ravi", "12"}}
            << QByteArray("Date,Party,Amount\r\n2026-12-14,Anil,500.00\r\n2026-12-15,\xE2\x82\xB9 Ravi,12");
        // A quote inside a field is doubled and the field wrapped: a single quote mark becomes
        // four. The empty last field stays bare, so the line ends with a comma.
        QTest::newRow("comma, quote, CR and LF are quoted")
            << headers << QList<QStringList>{{"a,b", "say \"hi\"", "line\none"}, {"cr\rhere", "\"", ""}}
            << QByteArray("Date,Party,Amount\r\n\"a,b\",\"say \"\"hi\"\"\",\"line\none\"\r\n\"cr\rhere\",\"\"\"\",");
        // A field that starts with =, +, - or @ gets a leading apostrophe so that a spreadsheet
        // takes it as text. Signed plain numbers such as -50.00 and +12 are exempt, but -5e3, -.5
        // and a lone minus do not count as plain. The apostrophe goes in before quoting, so it
        // ends up inside the quotes of the HYPERLINK field.
        QTest::newRow("formulas are guarded, numbers stay bare")
            << headers
            << QList<QStringList>{{"=SUM(A1:A9)", "+91 98470 12345", "-50.00"},
                                  {"@cmd", "-", "+12"},
                                  {"=HYPERLINK(\"x\",1)", "-5e3", "-.5"}}
            << QByteArray("Date,Party,Amount\r\n'=SUM(A1:A9),'+91 98470 12345,-50.00\r\n'@cmd,'-,+12\r\n"
                          "\"'=HYPERLINK(\"\"x\"\",1)\",'-5e3,'-.5");
        QTest::newRow("headers only: one line without a line end")
            << headers << QList<QStringList>{} << QByteArray("Date,Party,Amount");
        // Gives CR LF twice in a row, so the line count still matches the row count.
        QTest::newRow("a row without fields is an empty line")
            << QStringList{"A"} << QList<QStringList>{{}, {"x"}} << QByteArray("A\r\n\r\nx");
    }

    void csvText()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QByteArray, csv);
        reports::ExportProgress progress(rows.size());

        QCOMPARE(reports::reportCsvText(headers, rows, progress).toUtf8(), csv);
        // The progress must end at the full row count, also for zero rows.
        QCOMPARE(progress.rowsDone(), rows.size());
    }

    void fileStem_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("stem");
        QTest::newRow("daybook") << kTitle << QDate(2026, 12, 14) << "Daybook_-_2026-12-14_20261214";
        // Two blanks give two underscores; they are not merged. The day follows as yyyyMMdd after
        // one more underscore.
        QTest::newRow("every space") << "Profit  and Loss" << QDate(2027, 1, 2) << "Profit__and_Loss_20270102";
    }

    void fileStem()
    {
        QFETCH(QString, title);
        QFETCH(QDate, day);
        QFETCH(QString, stem);
        QCOMPARE(reports::reportFileStem(title, day), stem);
    }

    void pdfPagesRepeatTheHeaderRow_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSizeF>("pageSize");
        // A4 in points. Six columns are the most that stay upright; the seventh turns the page,
        // which swaps width and height.
        QTest::newRow("6 columns: portrait") << 6 << QSizeF(595.28, 841.89);
        QTest::newRow("7 columns: landscape") << 7 << QSizeF(841.89, 595.28);
    }

    void pdfPagesRepeatTheHeaderRow()
    {
        QFETCH(int, columns);
        QFETCH(QSizeF, pageSize);
        const QByteArray pdf = pdfOf(shop(), columnNames(columns), numberedRows(60, columns));

        const QStringList pages = test::pdfPageTexts(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        for (int page = 0; page < pages.size(); ++page) {
            const QString text = pages[page];
            const QSizeF size = test::pdfPageSize(pdf, page);
            QVERIFY(qAbs(size.width() - pageSize.width()) < 1 && qAbs(size.height() - pageSize.height()) < 1);
            for (const QString& expected :
                 columnNames(columns) +
                     QStringList{"Bright Repairs", "MG Road, Kochi", "GSTIN: 32ABCDE1234F1Z5", "DAYBOOK - 2026-12-14"})
                QVERIFY2(text.contains(expected),
                         qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(expected)));
            QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
            // Checks both ways at once: the time stamp must be on the first page and missing from
            // the others.
            QCOMPARE(text.contains("Report Generated: 14 Dec 2026, 03:05 PM"), page == 0);
        }
        QVERIFY(pages.first().contains("r1c1"));
        QVERIFY(pages.last().contains(QStringLiteral("r60c%1").arg(columns)));
        // Row 60 must have moved on to a later page, which shows that the rows were split rather
        // than repeated.
        QVERIFY(!pages.first().contains(QStringLiteral("r60c1")));
    }

    void pdfWithHeadersOnlyAndABareCompany()
    {
        // With address and GSTIN empty, the label GSTIN must vanish too, and without rows one page
        // with the header row remains.
        data::Company bare;
        bare.name = QStringLiteral("Bright Repairs");
        const QByteArray pdf = pdfOf(bare, {"Date", "Amount"}, {});

        const QStringList pages = test::pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        for (const char* expected : {"Date", "Amount", "Bright Repairs", "Page 1 of 1"})
            QVERIFY2(pages.first().contains(expected), qPrintable(expected));
        QVERIFY(!pages.first().contains("GSTIN"));
    }

    void pdfLogo_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("console");
        QTest::newRow("a PNG") << test::pngBase64(QSize(160, 80), Qt::red) << true << QStringList{};
        // A logo that cannot be decoded costs one console line, not the export: the PDF is still
        // made, without the picture.
        QTest::newRow("not Base64") << "not*base64!" << false
                                    << QStringList{"Error decoding logo for PDF: invalid Base64 data"};
        QTest::newRow("none") << "" << false << QStringList{};
    }

    void pdfLogo()
    {
        QFETCH(QString, logo);
        QFETCH(bool, shown);
        QFETCH(QStringList, console);
        data::Company company = shop();
        company.logoBase64 = logo;

        const QByteArray pdf = pdfOf(company, {"Date", "Amount"}, numberedRows(3, 2));

        QCOMPARE(test::pdfPageTexts(pdf).size(), 1);
        // More than half a percent of the corner being red counts as a logo shown.
        QCOMPARE(redInTopRight(pdf) > 0.005, shown);
        QCOMPARE(m_console, console);
    }

    void noCompanyShowsTheBarAndNoChooser()
    {
        reports::exportReport(m_page, std::nullopt, numberedRows(2, 2), {"A", "B"}, kTitle);

        QCOMPARE(test::lastMessage(m_page), QStringLiteral("red: Company details missing."));
        // Gives a chooser time to appear, since checking at once could miss one that opens late.
        QTest::qWait(50);
        QVERIFY(!m_page->findChild<QDialog*>());
    }

    void closingTheChooserDoesNothing()
    {
        reports::exportReport(m_page, shop(), numberedRows(2, 2), {"A", "B"}, kTitle);
        auto* chooser = test::openedDialog<QDialog>(m_page);
        QVERIFY(chooser);
        QCOMPARE(chooser->objectName(), QStringLiteral("exportFormatDialog"));
        for (const char* text : {"Export Daybook - 2026-12-14", "Select your preferred export format.", "PDF Document",
                                 "Best for printing and sharing read-only.", "Excel (CSV)",
                                 "Best for data analysis and editing in Excel."})
            QVERIFY2(labelTexts(chooser).contains(text), qPrintable(text));

        QTest::keyClick(chooser, Qt::Key_Escape);
        QTest::qWait(100);

        QVERIFY(progressDialogs().isEmpty());
        QVERIFY(!m_page->findChild<QFileDialog*>());
        QVERIFY(m_console.isEmpty());
        QVERIFY(test::lastMessage(m_page).isEmpty());
    }

    void csvExportSavesWhereChosen_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("saved") << "saved";
        QTest::newRow("save dialog cancelled") << "cancelled";
        QTest::newRow("write fails") << "write fails";
    }

    void csvExportSavesWhereChosen()
    {
        QFETCH(QString, outcome);
        const QString target =
            QDir(platform::StandardFolders::documents()).filePath("Daybook_-_2026-12-14_20261214.csv");
        // A folder where the file should go: the file cannot replace it.
        if (outcome == "write fails")
            QVERIFY(QDir().mkpath(target));
        reports::exportReport(m_page, shop(), {{"1", "a,b"}}, {"No", "Party"}, kTitle);
        QVERIFY(pickFormat(m_page, "csvOption"));

        auto* picker = test::openedDialog<QFileDialog>(m_page);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("Save Excel/CSV File"));
        QCOMPARE(QFileInfo(picker->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Daybook_-_2026-12-14_20261214.csv"));
        QCOMPARE(picker->defaultSuffix(), QStringLiteral("csv"));
        // The progress dialog stays up while the file is being chosen.
        const QList<billing::PdfProgressDialog*> shown = progressDialogs();
        QCOMPARE(shown.size(), 1);
        QVERIFY(labelTexts(shown.first()).contains("Generating Export..."));
        if (outcome == "cancelled") {
            picker->reject();
        } else {
            // QFileDialog keeps its own done() protected, so the call goes through the base class;
            // being virtual, it still runs the file dialog's version.
            static_cast<QDialog*>(picker)->done(QDialog::Accepted); // the suggested file, as the user confirmed it
        }

        QTRY_VERIFY(progressDialogs().isEmpty());
        // Waits for pool work and then for events, so that a late write or console line would be
        // noticed.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QFile written(target);
        // A file that cannot be opened reads as empty bytes. That covers both the cancelled case,
        // where none exists, and the failing one, where a folder has its name.
        QCOMPARE(written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray(),
                 outcome == "saved" ? QByteArray("No,Party\r\n1,\"a,b\"") : QByteArray());
        // A failed write is reported on the console alone; cancelling is no error and leaves no
        // trace there.
        QCOMPARE(m_console.size(), outcome == "write fails" ? 1 : 0);
        if (outcome == "write fails")
            QVERIFY(m_console.first().startsWith("Error saving CSV via file picker: "));
        QVERIFY(test::lastMessage(m_page).isEmpty());
    }

    void pdfExportSavesWhereChosen()
    {
        const QString target =
            QDir(platform::StandardFolders::documents()).filePath("Daybook_-_2026-12-14_20261214.pdf");
        reports::exportReport(m_page, shop(), numberedRows(3, 7), columnNames(7), kTitle);
        QVERIFY(pickFormat(m_page, "pdfOption"));

        auto* picker = test::openedDialog<QFileDialog>(m_page);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("Save PDF Document"));
        QCOMPARE(QFileInfo(picker->selectedFiles().value(0)).fileName(),
                 QStringLiteral("Daybook_-_2026-12-14_20261214.pdf"));
        static_cast<QDialog*>(picker)->done(QDialog::Accepted);

        QTRY_VERIFY(QFileInfo::exists(target));
        QTRY_VERIFY(progressDialogs().isEmpty());
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray pdf = written.readAll();
        QVERIFY(test::pdfPageTexts(pdf).value(0).contains("DAYBOOK - 2026-12-14"));
        QCOMPARE(test::pdfPageSize(pdf, 0).width() > test::pdfPageSize(pdf, 0).height(), true);
        QVERIFY(m_console.isEmpty());
    }

    void cancelledExportWritesNothing()
    {
        // Long enough for the export to offer Cancel and to be still running when it is clicked.
        const int rows = 3000;
        reports::exportReport(m_page, shop(), numberedRows(rows, 6), columnNames(6), kTitle);
        QVERIFY(pickFormat(m_page, "pdfOption"));
        QTRY_COMPARE(progressDialogs().size(), 1);
        billing::PdfProgressDialog* progress = progressDialogs().first();
        const auto* count = progress->findChild<QLabel*>("progress");
        QVERIFY(count && count->isVisible());
        QVERIFY(count->text().endsWith(QStringLiteral(" of %1 rows").arg(rows)));

        QPushButton* cancel = test::buttonLabelled(progress, "Cancel");
        QVERIFY(cancel && cancel->isVisible());
        cancel->click();

        QTRY_VERIFY(progressDialogs().isEmpty());
        // The dialog can close before the worker stops, so the folder is looked at after the pool
        // is idle.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QVERIFY(!m_page->findChild<QFileDialog*>());
        QVERIFY(QDir(platform::StandardFolders::documents()).entryList({"*.pdf"}, QDir::Files).isEmpty());
        QVERIFY(m_console.isEmpty());
        QVERIFY(test::lastMessage(m_page).isEmpty());
    }

    void shortExportOffersNoCancel()
    {
        const reports::ExportAction action = [](std::shared_ptr<reports::ExportProgress>) { return briefExport(); };
        // One row below the limit is the largest export that gets no Cancel button.
        QCoro::Task<void> running = reports::runExportWithProgress(m_page, reports::kLongExportRows - 1, action);
        QTRY_COMPARE(progressDialogs().size(), 1);
        const QPushButton* cancel = test::buttonLabelled(progressDialogs().first(), "Cancel");
        QVERIFY(!cancel || !cancel->isVisible());
        // A task can be moved but not copied; after this line running is used up.
        await(std::move(running));
        QTRY_VERIFY(progressDialogs().isEmpty());
    }

    void failureIsReportedAndTheProgressClosedByItsOwnHandle_data()
    {
        QTest::addColumn<bool>("pageStays");
        QTest::newRow("page shown") << true;
        QTest::newRow("page gone") << false;
    }

    void failureIsReportedAndTheProgressClosedByItsOwnHandle()
    {
        QFETCH(bool, pageStays);
        QPointer<QDialog> onTop;
        // A page of its own inside m_page, so it can be deleted while m_page stays to be searched
        // for messages.
        QPointer<QWidget> page = new QWidget(m_page);
        QWidget* context = page;
        // onTop is captured by reference and must live until the task ends, which the await below
        // ensures.
        const reports::ExportAction action = [context, &onTop](std::shared_ptr<reports::ExportProgress>) {
            return failingExport(context, &onTop);
        };
        QCoro::Task<void> running = reports::runExportWithProgress(page, 10, action);
        // Waiting for the second dialog fixes the moment: the export has started and not yet
        // failed, so the page vanishes in the middle of it.
        QTRY_VERIFY(onTop);
        // Deleting the page takes its child dialog along, and the QPointer turns null.
        if (!pageStays)
            delete page;
        await(std::move(running));

        // The console gets the failure in both cases; the message bar needs the page that started
        // the export.
        QCOMPARE(m_console, QStringList{"Export failed: Exception: disk full"});
        QCOMPARE(test::lastMessage(m_page),
                 pageStays ? QStringLiteral("red: Export failed: Exception: disk full") : QString());
        QTRY_VERIFY(progressDialogs().isEmpty());
        if (pageStays) {
            // The dialog opened last must survive; closing whatever lies on top would have taken
            // it instead of the progress dialog.
            QVERIFY(onTop && onTop->isVisible());
            delete onTop;
        }
    }

private:
    std::unique_ptr<test::TestEnvironment> m_environment;
    std::unique_ptr<ui::Navigator> m_navigator;
    QWidget* m_page = nullptr;
    QStringList m_console;
};

LARKMEND_TEST_MAIN(ReportExporterTest)
#include "tst_report_exporter.moc"
