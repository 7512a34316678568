/*
 * Drives a report page through loads that succeed, fail, overtake one another or never start. A
 * small page subclass takes its answers from a queue filled by the test: each load that reaches
 * the loader records the period and takes the front answer, and the rows come back later through a
 * second callback. The tests follow this from outside through the `loaded` signal, the progress
 * indicator and the message bar. Every test gets a fresh database fixture, session and page, built
 * in that order and torn down in reverse.
 */
#include "test_registry.h"

#include "await.h"
#include "company_session.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "widget_lookup.h"

#include "platform/app_error.h"
#include "reports/report_page.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/date_range_dialog.h"
#include "ui/message_bar.h"
#include "ui/title_bar.h"

#include <QCoroTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <deque>

using namespace larkmend;
using namespace std::chrono_literals;

namespace {

const reports::ReportPeriod kPageJanuary{QDate(2025, 1, 1), QDate(2025, 1, 31)};

// One load's answer: the rows after a delay, or a failure.
struct Answer {
    std::chrono::milliseconds delay;
    // No value means the load fails; an empty list is a successful load without rows.
    std::optional<QStringList> rows;
};

// The answer is taken by value so that it lives in the coroutine itself. A reference to the
// caller's temporary would dangle once the coroutine is suspended.
QCoro::Task<QStringList> answerAfter(Answer answer)
{
    co_await QCoro::sleepFor(answer.delay);
    // Thrown after the wait, so the failure reaches the page asynchronously, just as rows do.
    if (!answer.rows)
        throw platform::AppError(QStringLiteral("no such table: payments"));
    co_return *answer.rows;
}

// A report of texts whose loads answer as the test queues them.
class TextReport : public reports::ReportPage {
public:
    explicit TextReport(const shell::SessionState& session)
        : ReportPage(session, QStringLiteral("Text Report"))
        , m_body(new QLabel(this))
    {
        addPeriodFilter(kPageJanuary);
        m_body->setObjectName(QStringLiteral("reportBody"));
        setBody(m_body);
        setLoader<QStringList>(
            [this](data::CompanyId) {
                // Recorded when the load starts, so the list also shows how many loads got as far
                // as the loader.
                m_periodsLoaded << period();
                // With nothing queued the load succeeds at once with no rows. The check also keeps
                // `takeAnswer` away from an empty queue, where `front` would be undefined.
                return answerAfter(m_answers.empty() ? Answer{0ms, QStringList()} : takeAnswer());
            },
            [this](QStringList rows) {
                // This is the one place that writes `m_rows`, so rows that vanish after a failed
                // load show that the page passed an empty list here.
                m_rows = std::move(rows);
                m_body->setText(m_rows.join(QLatin1Char(',')));
            });
    }

    std::deque<Answer> m_answers;
    QStringList m_rows;
    QList<reports::ReportPeriod> m_periodsLoaded;

private:
    Answer takeAnswer()
    {
        // Copied before the pop, which destroys the element that `front` refers to.
        Answer next = m_answers.front();
        m_answers.pop_front();
        return next;
    }

    QLabel* m_body;
};

bool showsProgress(const reports::ReportPage& page)
{
    // Index 0 is the progress indicator. The lookup returns the first stacked widget found below
    // the page, so a body with a stack of its own could confuse it.
    return page.findChild<QStackedWidget*>()->currentIndex() == 0;
}

} // namespace

class ReportPageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, so no queued answers, recorded periods or
    // message bars carry over.
    void init()
    {
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_session = std::make_unique<test::CompanySession>();
        m_page = std::make_unique<TextReport>(m_session->scope().session());
        m_page->resize(900, 600);
        m_page->show();
    }

    void cleanup()
    {
        // The page was built on the session, so it has to go first.
        m_page.reset();
        m_session.reset();
        m_fixture.reset();
    }

    // The title, the two buttons and the period line; the progress indicator until the rows are back.
    void aLoadShowsItsRowsAfterTheIndicator()
    {
        QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Text Report"));
        QCOMPARE(m_page->exportButton()->toolTip(), QStringLiteral("Export Report"));
        QCOMPARE(m_page->findChild<QToolButton*>(QStringLiteral("filterByDateRange"))->toolTip(),
                 QStringLiteral("Filter by Date Range"));
        QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("periodLine"))->text(),
                 QStringLiteral("Report Period: 01 Jan 2025 to 31 Jan 2025"));

        // The delay keeps the answer away until the loading state has been checked.
        m_page->m_answers = {{50ms, QStringList{"a", "b"}}};
        QSignalSpy loaded(m_page.get(), &reports::ReportPage::loaded);
        m_page->load();
        // Checked before the event loop runs again, so `load` itself must have switched to
        // loading.
        QVERIFY(m_page->isLoading());
        QVERIFY(showsProgress(*m_page));
        QVERIFY(loaded.wait());
        QVERIFY(!m_page->isLoading());
        QVERIFY(!showsProgress(*m_page));
        QCOMPARE(m_page->m_rows, (QStringList{"a", "b"}));
        QCOMPARE(m_page->m_periodsLoaded, QList{kPageJanuary});
    }

    // A failure ends the loading with an empty body, a red bar and a console line.
    void aFailedLoadEndsWithTheReason()
    {
        // The first load leaves "old" in place; without it, the empty rows after the failure would
        // prove nothing.
        m_page->m_answers = {{0ms, QStringList{"old"}}, {10ms, std::nullopt}};
        QSignalSpy loaded(m_page.get(), &reports::ReportPage::loaded);
        m_page->load();
        QVERIFY(loaded.wait());
        // Capturing starts after the good load, so the failure's line is the only one expected.
        test::ConsoleCapture console;
        m_page->load();
        QVERIFY(loaded.wait());
        const QString expected = QStringLiteral("Could not load the report: Exception: no such table: payments");
        QVERIFY(!m_page->isLoading());
        QVERIFY(!showsProgress(*m_page));
        QVERIFY(m_page->m_rows.isEmpty());
        QCOMPARE(console.lines(), QStringList{expected});
        const auto* bar = m_page->window()->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), expected);
        QCOMPARE(bar->tone(), ui::Tone::Failure);
    }

    // The newer load decides, however late the older one answers.
    void anOvertakenLoadIsDropped()
    {
        // Answers are handed out in the order of the calls: the first load gets the slow one and
        // the second the fast one.
        m_page->m_answers = {{300ms, QStringList{"older"}}, {10ms, QStringList{"newer"}}};
        QSignalSpy loaded(m_page.get(), &reports::ReportPage::loaded);
        m_page->load();
        m_page->load();
        QVERIFY(loaded.wait());
        QCOMPARE(m_page->m_rows, QStringList{"newer"});
        // Waits past the 300 ms of the older answer, so that it has arrived by the time the count
        // and rows are checked again.
        QTest::qWait(400);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(m_page->m_rows, QStringList{"newer"});
        QVERIFY(!m_page->isLoading());

        // An overtaken failure says nothing either.
        m_page->m_answers = {{200ms, std::nullopt}, {0ms, QStringList{"fine"}}};
        // The older load fails after 200 ms, when the newer one has long finished.
        m_page->load();
        m_page->load();
        // The spy counts from the start of the test, so this load brings it from 1 to 2.
        QTRY_COMPARE(loaded.count(), 2);
        QTest::qWait(300);
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(m_page->m_rows, QStringList{"fine"});
        QVERIFY(!m_page->window()->findChild<ui::MessageBar*>());
    }

    // Closed without a range the page keeps its period and does not load; a picked range is shown and loaded.
    void aPickedPeriodLoadsAgain()
    {
        QSignalSpy loaded(m_page.get(), &reports::ReportPage::loaded);
        auto* filter = m_page->findChild<QToolButton*>(QStringLiteral("filterByDateRange"));
        filter->click();
        ui::DateRangeDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = m_page->findChild<ui::DateRangeDialog*>()) && dialog->isVisible());
        dialog->reject();
        // The first dialog must be gone before the second click, or the lookup below could find
        // the old one.
        QTRY_VERIFY(!m_page->findChild<ui::DateRangeDialog*>());
        QCOMPARE(m_page->period(), kPageJanuary);
        QVERIFY(m_page->m_periodsLoaded.isEmpty());
        QVERIFY(!m_page->isLoading());

        filter->click();
        QTRY_VERIFY((dialog = m_page->findChild<ui::DateRangeDialog*>()) && dialog->isVisible());
        // The dialog opens on the page's current period, which the cancelled attempt left
        // unchanged.
        QCOMPARE(dialog->start(), kPageJanuary.start);
        dialog->setRange(QDate(2025, 3, 1), QDate(2025, 3, 15));
        dialog->accept();
        // The test doesn't call `load` here; accepting the dialog has to start it. The queue is
        // empty, so the answer is an empty list.
        QVERIFY(loaded.wait());
        const reports::ReportPeriod march{QDate(2025, 3, 1), QDate(2025, 3, 15)};
        QCOMPARE(m_page->period(), march);
        QCOMPARE(m_page->m_periodsLoaded, QList{march});
        QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("periodLine"))->text(),
                 QStringLiteral("Report Period: 01 Mar 2025 to 15 Mar 2025"));
    }

    // Without a company the page keeps loading and reads nothing.
    void withoutACompanyThePageStaysLoading()
    {
        // Awaited, so that the session has no company left when the load begins.
        test::await(m_session->scope().session().logout());
        m_page->load();
        // An unqueued answer takes 0 ms, so a load that did start would have finished within this
        // time.
        QTest::qWait(50);
        QVERIFY(m_page->isLoading());
        QVERIFY(showsProgress(*m_page));
        QVERIFY(m_page->m_periodsLoaded.isEmpty());
    }

private:
    // Declared in the order they are built, so default destruction would also remove the page
    // first and the database fixture last.
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    std::unique_ptr<test::CompanySession> m_session;
    std::unique_ptr<TextReport> m_page;
};

// The page is a widget and needs a full application object, hence not the guiless main of the
// other two tests.
LARKMEND_TEST_MAIN(ReportPageTest)
#include "tst_report_page.moc"
