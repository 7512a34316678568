/*
 * Checks the activity log from its text helpers and repository search up to the visible table,
 * paging, delayed search and Excel export. Tests of the view add their rows first and then call
 * logView, which logs in, removes the entry that login left, shows the view and waits for its
 * first load. Later loads run asynchronously, so tests watch the loadsFinished counter instead of
 * assuming a result is ready. Exports go through the real save dialog, and the written file is
 * read back. The view and its scope are kept as members so that cleanup can destroy them in order.
 */
#include "await.h"
#include "company_session.h"
#include "console_capture.h"
#include "sheet_row_text.h"
#include "test_registry.h"
#include "two_company_fixture.h"
#include "zip_archive.h"

#include "data/activity_log_repository.h"
#include "platform/standard_folders.h"
#include "platform/xlsx/xlsx_sheet_reader.h"
#include "shell/activity_log_view.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "ui/chip_delegate.h"
#include "ui/message_bar.h"
#include "ui/theme.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class ActivityLogTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // Runs after every test function and data row, also when a check failed halfway. Tests that
    // never opened the view leave both members null, which is harmless here.
    void cleanup()
    {
        // The view was built on the scope's session, so it has to go before the scope, and the
        // scope before the base fixture. Deleting the view also clears the QPointer.
        delete m_view;
        m_scope.reset();
        TwoCompanyTest::cleanup();
    }

    void timestampsShowDayMonthYearHourMinute_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Seconds are cut off, not rounded: 09:07:44 shows as 09:07.
        QTest::newRow("with milliseconds") << "2024-03-05T09:07:44.123"
                                           << "05/03/2024 09:07";
        QTest::newRow("space, no seconds") << "2024-12-25 23:59"
                                           << "25/12/2024 23:59";
        // Text that is no timestamp is shown as stored, so an odd row stays readable instead of
        // turning blank.
        QTest::newRow("not a moment") << "yesterday"
                                      << "yesterday";
        QTest::newRow("empty") << ""
                               << "";
    }

    void timestampsShowDayMonthYearHourMinute()
    {
        QFETCH(QString, stored);
        QTEST(shell::activityTimestampText(stored), "shown");
    }

    void xlsxExtensionIsAddedOnce_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("path");
        QTest::newRow("no extension") << "/tmp/logs"
                                      << "/tmp/logs.xlsx";
        QTest::newRow("lower case") << "/tmp/logs.xlsx"
                                    << "/tmp/logs.xlsx";
        // The extension is recognised in any letter case and the chosen spelling is kept.
        QTest::newRow("upper case") << "/tmp/LOGS.XLSX"
                                    << "/tmp/LOGS.XLSX";
        // Only the full ".xlsx" counts; ".xls" is treated as part of the name and the extension is
        // added after it.
        QTest::newRow("another extension") << "/tmp/logs.xls"
                                           << "/tmp/logs.xls.xlsx";
    }

    void xlsxExtensionIsAddedOnce()
    {
        QFETCH(QString, chosen);
        QTEST(shell::withXlsxExtension(chosen), "path");
    }

    // The search is bound as arguments: it matches any of the four columns in any letter case, and LIKE's
    // wildcards and a quote in it are only text.
    void searchCountsAndPages_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("count");
        // An empty search matches all five rows of this company; the sixth row belongs to the
        // other one.
        QTest::newRow("everything") << "" << qint64(5);
        // The three hits come from three columns: the action LOGIN, the user LoginBot and the
        // details "after login fix". The other company's login row is not counted.
        QTest::newRow("login, any column and case") << "login" << qint64(3);
        QTest::newRow("in the timestamp") << "2024-01-02" << qint64(1);
        QTest::newRow("underscore matches itself") << "create_" << qint64(1);
        // As a wildcard pattern this would match the "aft" in "after login fix".
        QTest::newRow("underscore matches nothing else") << "a_t" << qint64(0);
        // As a wildcard pattern this would match "Created user: az", from any "a" up to the final
        // "z".
        QTest::newRow("percent matches nothing else") << "a%z" << qint64(0);
        QTest::newRow("a quote is text") << "' OR 1=1 --" << qint64(0);
    }

    void searchCountsAndPages()
    {
        addLog(m_company, "ravi", "LOGIN", "Signed in", "2024-01-01T09:00:00.000");
        addLog(m_company, "LoginBot", "SYNC", "Synced", "2024-01-02T09:00:00.000");
        addLog(m_company, "asha", "UPDATE", "after login fix", "2024-01-03T09:00:00.000");
        addLog(m_company, "asha", "CREATE_USER", "Created user: az", "2024-01-04T09:00:00.000");
        addLog(m_company, "asha", "DELETE", "nothing", "2024-01-05T09:00:00.000");
        addLog(m_other, "other", "LOGIN", "login", "2024-01-01T09:00:00.000");
        QFETCH(QString, search);
        const data::ActivityLogRepository repository;
        QTEST(await(repository.countActivityLogs(data::CompanyId(m_company), search)), "count");
        // At most five rows match and a page holds twenty, so the length of page one must equal
        // the count. This keeps the two queries filtering alike.
        QTEST(qint64(await(repository.activityLogPage(data::CompanyId(m_company), search, 1, 20)).size()), "count");
    }

    void pagesOfTwentyNewestFirst()
    {
        // Row i is stamped i minutes after midnight and carries i as its details, so the details
        // tell a row's place in time: 45 is the newest and 1 the oldest.
        for (int i = 1; i <= 45; ++i)
            addLog(m_company, "ravi", "LOGIN", QString::number(i),
                   QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 60).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
        shell::ActivityLogView& view = logView();
        QCOMPARE(view.rows().size(), 20);
        QCOMPARE(view.rows().first().value("details").toString(), QStringLiteral("45"));
        QCOMPARE(view.totalCount(), 45);
        QCOMPARE(summary(view), QStringLiteral("Showing 1-20 of 45 entries"));

        // Two full pages take 40 of the 45 rows, which leaves the five oldest, details 5 down to
        // 1, for page three.
        loadPage(view, 3);
        QCOMPARE(view.rows().size(), 5);
        QCOMPARE(view.rows().last().value("details").toString(), QStringLiteral("1"));
        QCOMPARE(summary(view), QStringLiteral("Showing 41-45 of 45 entries"));
        QVERIFY(!view.findChild<QToolButton*>("nextPage")->isEnabled());
        QVERIFY(view.findChild<QToolButton*>("previousPage")->isEnabled());
    }

    // An empty user is the system and an empty action type is "INFO"; the timestamp is grey, the user semi-bold with
    // the person icon, the action type a blue chip.
    void tableCellsShowFallbacksAndTheirLook()
    {
        // The newer row lacks user and action and the older one lacks details. Newest first puts
        // them at rows 0 and 1, which the cell checks below rely on.
        addLog(m_company, "", "", "Nightly backup", "2024-03-05T09:07:44.123");
        addLog(m_company, "ravi", "LOGIN", "", "2024-03-03T08:00:00.000");
        shell::ActivityLogView& view = logView();
        const auto* table = view.findChild<QTableView*>("logTable");
        QVERIFY(table && table->isVisible());
        const QAbstractItemModel& model = *table->model();
        QCOMPARE(model.rowCount(), 2);
        const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
            return model.data(model.index(row, column), role);
        };
        QCOMPARE(cell(0, 0).toString(), QStringLiteral("05/03/2024 09:07"));
        // The look must be the same whether a cell shows stored text or a fallback.
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(row, 0, Qt::ForegroundRole).value<QColor>(), QColor(ui::Theme::mutedText));
            QCOMPARE(cell(row, 1, Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
            QVERIFY(!cell(row, 1, Qt::DecorationRole).value<QIcon>().isNull());
            QCOMPARE(cell(row, 2, Qt::ForegroundRole).value<QColor>(), QColor(ui::Theme::primary));
            // An invalid value means the model sets no colour, so details are drawn in the table's
            // default.
            QVERIFY(!cell(row, 3, Qt::ForegroundRole).isValid());
        }
        QCOMPARE((QStringList{cell(0, 1).toString(), cell(1, 1).toString()}), (QStringList{"System", "ravi"}));
        QCOMPARE((QStringList{cell(0, 2).toString(), cell(1, 2).toString()}), (QStringList{"INFO", "LOGIN"}));
        // Details have no fallback: an empty text stays empty.
        QCOMPARE((QStringList{cell(0, 3).toString(), cell(1, 3).toString()}), (QStringList{"Nightly backup", ""}));
        QVERIFY(qobject_cast<ui::ChipDelegate*>(table->itemDelegateForColumn(2)));
        QVERIFY(table->horizontalHeader()->font().bold());
    }

    void aCompanyWithoutActivityShowsTheEmptyText()
    {
        // No rows are added, and logView removes the entry made by logging in, so the log really
        // is empty.
        shell::ActivityLogView& view = logView();
        QVERIFY(view.rows().isEmpty());
        QVERIFY(visibleLabel(view, "No activity logs matched your search."));
        QVERIFY(!view.findChild<QLabel*>("pagerSummary")->isVisible());
    }

    void typingLoadsPageOneOnceAfterAPause()
    {
        // Odd numbers from 1 to 45 belong to "ravi", which makes 23 rows against 22 for "asha".
        for (int i = 1; i <= 45; ++i)
            addLog(m_company, i % 2 ? "ravi" : "asha", "LOGIN", QString::number(i), "2024-01-01T09:00:00.000");
        shell::ActivityLogView& view = logView();
        // Starts from page two, so the later check for page one proves that a new search resets
        // the page.
        loadPage(view, 2);
        const int loads = view.loadsFinished();
        auto* search = view.findChild<QLineEdit*>("logSearch");
        QElapsedTimer typing;
        typing.start();
        // The space and the capitals also check that the search is trimmed and ignores letter
        // case. Each key restarts the wait, so five keys must lead to one load.
        for (const QChar letter : QStringLiteral(" RAVI"))
            QTest::keyClick(search, letter.toLatin1(), Qt::NoModifier, 50);
        QTest::qWait(300);
        QCOMPARE(view.loadsFinished(), loads); // still waiting for a pause
        QTRY_COMPARE(view.loadsFinished(), loads + 1);
        // The clock started before the first key, so this span covers the typing as well as the
        // pause.
        QVERIFY(typing.elapsed() >= 500);
        // Waits longer than the pause once more, so that a second, late load would show up in the
        // counter.
        QTest::qWait(600);
        QCOMPARE(view.loadsFinished(), loads + 1);
        QCOMPARE(view.page(), 1);
        QCOMPARE(view.totalCount(), 23);
    }

    void exportHoldsEveryRowWhateverTheSearch()
    {
        addLog(m_company, "ravi", "LOGIN", "Signed in", "2024-01-01T09:00:00.000");
        addLog(m_company, "asha", "CREATE_USER", "Created user: az", "2024-01-04T09:00:00.000");
        addLog(m_other, "other", "LOGIN", "elsewhere", "2024-01-05T09:00:00.000");
        shell::ActivityLogView& view = logView();
        // Narrows the view to one row and waits until it has, so the export starts with a search
        // really in force.
        view.findChild<QLineEdit*>("logSearch")->setText("ravi");
        QTRY_COMPARE(view.totalCount(), 1);

        const QString chosen = QDir(platform::StandardFolders::documents()).filePath("logs");
        const QByteArray bytes = exportTo(view, chosen);
        QVERIFY(QFile::exists(chosen + ".xlsx"));
        xlsx::XlsxSheetReader reader;
        reader.read(bytes);
        // The sheet holds both rows of this company, newest first, and none of the other's.
        // Timestamps are written as stored, not in the day/month form of the table.
        QCOMPARE(test::sheetRowTexts(reader.rows()),
                 (QStringList{"1:Timestamp|User|Action Type|Details",
                              "2:2024-01-04T09:00:00.000|asha|CREATE_USER|Created user: az",
                              "3:2024-01-01T09:00:00.000|ravi|LOGIN|Signed in"}));
        // The reader is used for cell text only, so the style is checked in the raw XML: each
        // header cell names a style, the first data cell names none, and the style sheet contains
        // a bold font.
        const QString sheet = QString::fromUtf8(test::zipEntry(bytes, "xl/worksheets/sheet1.xml"));
        for (const char* cell : {"A1", "B1", "C1", "D1"})
            QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(cell))), cell);
        QVERIFY(!sheet.contains(QRegularExpression("<c r=\"A2\" s=")));
        QVERIFY(test::zipEntry(bytes, "xl/styles.xml").contains("<b/>"));
        const auto* bar = view.window()->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->tone(), ui::Tone::Success);
        // The message names the file actually written, with the extension the user did not type.
        QCOMPARE(bar->text(), "Excel file saved to: " + chosen + ".xlsx");
    }

    void anEmptyLogExportsTheHeaderOnly()
    {
        shell::ActivityLogView& view = logView();
        const QDir folder(platform::StandardFolders::documents());
        // The name already ends in the extension in capitals, so the file must keep it and not
        // gain a second one.
        const QByteArray bytes = exportTo(view, folder.filePath("LOGS.XLSX"));
        xlsx::XlsxSheetReader reader;
        reader.read(bytes);
        QCOMPARE(test::sheetRowTexts(reader.rows()), QStringList{"1:Timestamp|User|Action Type|Details"});
        QVERIFY(!QFile::exists(folder.filePath("LOGS.XLSX.xlsx")));
    }

private:
    // Inserts straight into the table, so a test can choose the company, the exact timestamp and
    // empty fields.
    void addLog(qint64 companyId, const QString& username, const QString& action, const QString& details,
                const QString& timestamp)
    {
        await(m_db.insert("activity_logs", {{"company_id", companyId},
                                            {"username", username},
                                            {"action_type", action},
                                            {"details", details},
                                            {"timestamp", timestamp}}));
    }

    // Call it after adding rows, because the view loads its first page on its own and this waits
    // for that load. The reference stays valid until cleanup.
    shell::ActivityLogView& logView()
    {
        m_scope = test::loggedInScope("Sharma Repairs", "owner", "owner-pass");
        // Logging in leaves an entry of its own, which would shift every count by one. It must be
        // removed before the view is created and reads the log.
        await(m_db.execute("DELETE FROM activity_logs WHERE action_type = 'LOGIN' AND username = 'owner'"));
        m_view = new shell::ActivityLogView(m_scope->session());
        m_view->resize(900, 700);
        m_view->show();
        // Qt Test's checks return without a value, so they cannot be used in a function that
        // returns a reference; a log that never loads ends the run instead.
        if (!QTest::qWaitFor([this] { return m_view->loadsFinished() > 0; }, 10000))
            qFatal("the log did not load");
        return *m_view;
    }

    void loadPage(shell::ActivityLogView& view, int page)
    {
        // The count is taken before the request, so even a load that finishes at once is noticed.
        const int loads = view.loadsFinished();
        view.loadActivityLogPage(page);
        QTRY_COMPARE(view.loadsFinished(), loads + 1);
    }

    static QString summary(const shell::ActivityLogView& view)
    {
        return view.findChild<QLabel*>("pagerSummary")->text();
    }

    // A label with the right text may exist while hidden, so both its visibility and its text are
    // checked.
    static bool visibleLabel(const QWidget& parent, const QString& text)
    {
        for (const QLabel* label : parent.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }

    // Exports through the save dialog, choosing `path`; answers the bytes written.
    QByteArray exportTo(shell::ActivityLogView& view, const QString& path)
    {
        QDir().mkpath(platform::StandardFolders::documents());
        view.findChild<QPushButton*>("exportLogs")->click();
        QFileDialog* dialog = nullptr;
        // The dialog does not appear within the click itself, so the condition looks for it
        // repeatedly and stores it once found.
        if (!QTest::qWaitFor([&] { return (dialog = view.findChild<QFileDialog*>()) != nullptr; }, 10000)) {
            const auto* bar = view.window()->findChild<ui::MessageBar*>();
            qWarning() << "no save dialog;" << (bar ? bar->text() : QString());
            return {};
        }
        // Also checks the title and the suggested file name; value(0) gives an empty text if
        // nothing is suggested, which fails the test instead of crashing.
        if (dialog->windowTitle() != "Save Activity Logs as Excel" ||
            !dialog->selectedFiles().value(0).endsWith("ActivityLogs.xlsx")) {
            qWarning() << "unexpected save dialog" << dialog->windowTitle() << dialog->selectedFiles();
            return {};
        }
        // Typed into the name box of the suggested folder, as a user would.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(path).fileName());
        // QFileDialog declares done as protected, so it is called through the base class; being
        // virtual, it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted); // the name as the user confirmed it
        const QString written = shell::withXlsxExtension(path);
        // The export button being enabled is taken as the sign that the export has ended; reading
        // the file earlier could find it missing or half written.
        if (!QTest::qWaitFor([&] { return view.findChild<QPushButton*>("exportLogs")->isEnabled(); }, 10000))
            return {};
        QFile file(written);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Owns the logged-in session that the view works on, so it must outlive m_view.
    std::unique_ptr<shell::AppScope> m_scope;
    // Clears itself if the view is destroyed elsewhere, so cleanup never deletes it twice.
    QPointer<shell::ActivityLogView> m_view;
};

LARKMEND_TEST_MAIN(ActivityLogTest)
#include "tst_activity_log.moc"
