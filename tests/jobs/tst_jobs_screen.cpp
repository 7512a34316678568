/*
 * Drives the jobs list through its widgets, against rows written straight into the fixture's
 * database. init() builds a fixture, company session and client for each test; storeJob() writes
 * jobs through the repository, and showScreen() puts the screen in a navigator and shows it. What
 * the screen loads arrives after the call that asked for it, so the first look at a new state
 * waits with a QTRY_ macro and the plain checks after it read the settled state. The tests follow
 * the list from table to cards, into the editor and back, and through both of its empty texts.
 */
#include "await.h"
#include "company_session.h"
#include "database_fixture.h"
#include "stored_rows.h"
#include "test_registry.h"

#include "data/inward_entries_state.h"
#include "data/inward_entry_repository.h"
#include "jobs/job_editor_screen.h"
#include "jobs/jobs_screen.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "ui/navigator.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class JobsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // The order matters: the database handle comes from the fixture, and the client row needs both
    // that handle and the session's company id.
    void init()
    {
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_session = std::make_unique<test::CompanySession>();
        m_db = std::make_unique<sqlite::Database>(m_fixture->database());
        m_clientId = test::addClient(*m_db, m_session->companyId(), "Asha Traders");
    }

    void cleanup()
    {
        // Taken down in reverse. The window goes first because its screen was built on the
        // session's scope, and the fixture last because the others rest on its database.
        m_window.reset();
        m_db.reset();
        m_session.reset();
        m_fixture.reset();
    }

    void thePageKeyOpensTheJobsList()
    {
        // A failed QVERIFY returns from the test, so the factory is called only when the key was
        // found and has one. The widget it makes has no parent here, hence the unique_ptr.
        const shell::PageInfo* page = shell::findPage("inwards");
        QVERIFY(page && page->factory);
        std::unique_ptr<QWidget> screen(page->factory(m_session->scope()));
        QVERIFY(qobject_cast<jobs::JobsScreen*>(screen.get()));
    }

    // 25 jobs: three pages; the table shows the client, the status chip ("Outwarded" whatever the status), the
    // cards the stored status; an unknown client is "Unknown Client".
    void listsTenAPageAsATableOrAsCards()
    {
        // A client deleted since is no longer among the company's clients.
        const qint64 gone = test::addClient(*m_db, m_session->companyId(), "Gone Traders");
        await(m_db->rawUpdate("UPDATE clients SET is_deleted = 1 WHERE id = ?", {gone}));
        // Only job 25 is outwarded and only job 24 belongs to the deleted client. Newest first
        // puts them in rows 0 and 1, where the cell checks below look for them.
        for (int number = 1; number <= 25; ++number)
            storeJob(number, number == 25, number == 24 ? gone : m_clientId);
        jobs::JobsScreen& screen = showScreen(1000);
        ui::RecordListView* list = screen.listView();
        QTRY_COMPARE(list->table()->model()->rowCount(), 10);
        QVERIFY(list->showsTable());
        QAbstractItemModel* model = list->table()->model();
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("JOB-25"));
        // Client names may come in after the rows themselves, so this cell has its own wait; the
        // other cells can then be read at once.
        QTRY_COMPARE(model->index(0, 3).data().toString(), QStringLiteral("Asha Traders"));
        // Both jobs were stored with the status "Received"; only the isOutwarded flag makes the
        // chip differ.
        QCOMPARE(model->index(0, 6).data().toString(), QStringLiteral("Outwarded"));
        QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("Unknown Client"));
        QCOMPARE(model->index(1, 6).data().toString(), QStringLiteral("Received"));
        QTRY_COMPARE(list->pager()->findChild<QLabel*>("pagerSummary")->text(),
                     QStringLiteral("Showing 1-10 of 25 entries"));
        QVERIFY(list->table()->indexWidget(model->index(0, 0))->findChild<QToolButton*>("pdfSlips")->menu());

        // Two pages on from the first: jobs 1 to 10, 11 to 20, then the last five of the 25, where
        // there is no next page.
        list->pager()->findChild<QToolButton*>("nextPage")->click();
        list->pager()->findChild<QToolButton*>("nextPage")->click();
        QTRY_COMPARE(list->pager()->findChild<QLabel*>("pagerSummary")->text(),
                     QStringLiteral("Showing 21-25 of 25 entries"));
        QVERIFY(!list->pager()->findChild<QToolButton*>("nextPage")->isEnabled());

        // One pixel below the limit is enough to change from table to cards. Five cards, not ten,
        // show that the resize kept the third page.
        m_window->resize(jobs::JobsScreen::tableWidth - 1, 700);
        QTRY_VERIFY(list->showsCards());
        QCOMPARE(list->cards().size(), 5);
        // Back from the editor: the first page again.
        screen.openJobEditor(m_session->scope().inwardEntries().page().pageRows.first());
        QTRY_VERIFY(qobject_cast<jobs::JobEditorScreen*>(m_window->currentPage()));
        m_window->pop();
        // currentPage counts from zero, so the list stood at 2 before the editor opened. The state
        // is awaited first, then the text the pager makes from it.
        QTRY_COMPARE(m_session->scope().inwardEntries().page().currentPage, 0);
        QTRY_COMPARE(list->pager()->findChild<QLabel*>("pagerSummary")->text(),
                     QStringLiteral("Showing 1-10 of 25 entries"));
    }

    void emptyListsSayWhy()
    {
        jobs::JobsScreen& screen = showScreen(1000);
        QTRY_VERIFY(screen.listView()->showsEmptyState());
        QCOMPARE(screen.findChild<QLabel*>("emptyTitle")->text(),
                 QStringLiteral("No Jobs Found. Click 'New Job' to create one."));
        QVERIFY(!screen.listView()->pager()->isVisible());

        // With a job stored, an empty list after typing comes from the search text and no longer
        // from a company without jobs.
        storeJob(1, false, m_clientId);
        QTest::keyClicks(screen.findChild<QLineEdit*>("searchField"), "nothing like it");
        QTRY_COMPARE(screen.findChild<QLabel*>("emptyTitle")->text(), QStringLiteral("No jobs matching your search."));
        QTRY_VERIFY(screen.listView()->showsEmptyState());
    }

private:
    // Each job is created a second after the one numbered before it: job 1 at 10:00:01, job 25 at
    // 10:00:25. Without distinct times the newest-first order the tests count on would not be
    // fixed.
    void storeJob(int number, bool outwarded, qint64 clientId)
    {
        data::InwardEntry job;
        job.companyId = m_session->companyId();
        job.clientId = clientId;
        job.jobId = QStringLiteral("JOB-%1").arg(number);
        job.equipment = "Laptop";
        job.status = "Received";
        job.receivedOn = "2025-03-04";
        job.isOutwarded = outwarded ? 1 : 0;
        job.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0)).addSecs(number)};
        await(data::InwardEntryRepository().insertInwardEntry(job));
    }

    // Jobs needed in the first load must be stored before this call. The reference is good until
    // cleanup() resets m_window. qFatal stands in for QVERIFY, which ends in a plain return and
    // cannot be used in a function that returns a value.
    jobs::JobsScreen& showScreen(int width)
    {
        m_window = std::make_unique<ui::Navigator>();
        auto* screen = new jobs::JobsScreen(m_session->scope());
        m_window->push(screen);
        m_window->resize(width, 700);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("screen not shown");
        return *screen;
    }

    // Declared in the order of creation, so that members still set at destruction also go in the
    // order window, handle, session, fixture.
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    std::unique_ptr<test::CompanySession> m_session;
    std::unique_ptr<sqlite::Database> m_db;
    std::unique_ptr<ui::Navigator> m_window;
    qint64 m_clientId = 0;
};

LARKMEND_TEST_MAIN(JobsScreenTest)
#include "tst_jobs_screen.moc"
