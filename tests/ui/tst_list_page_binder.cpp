#include "console_capture.h"
#include "test_registry.h"

#include "data/paged_list_state.h"
#include "platform/app_error.h"
#include "ui/list_figures.h"
#include "ui/list_page_binder.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"
#include "ui/search_field.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QPointer>
#include <QTableView>
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace larkmend;

namespace {

using List = data::PagedListState<QString>;
using Binder = ui::ListPageBinder<List, data::CompanyId>;

// One read the list asked for: the company, the offset and the search.
struct Read {
    qint64 company;
    int offset;
    QString search;
    bool operator==(const Read& other) const
    {
        return company == other.company && offset == other.offset && search == other.search;
    }
};

// 25 names of which those that contain the search; the reads are noted.
QCoro::Task<data::PageRead<QString>> readNames(QList<Read>* reads, data::CompanyId company, int offset, QString search)
{
    reads->append({company.value(), offset, search});
    QStringList found;
    for (int number = 1; number <= 25; ++number)
        if (const QString name = QStringLiteral("Name %1").arg(number); name.contains(search))
            found << name;
    data::PageRead<QString> read;
    read.totalCount = int(found.size());
    read.pageRows = found.mid(offset, data::kPageSize);
    co_return read;
}

// The figures `value` after `delay`; a negative value fails.
QCoro::Task<int> figuresAfter(int value, std::chrono::milliseconds delay)
{
    co_await QCoro::sleepFor(delay);
    if (value < 0)
        throw platform::AppError(QStringLiteral("the figures are not there"));
    co_return value;
}

} // namespace

class ListPageBinderTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_reads.clear();
        m_company = data::CompanyId(7);
        m_list = std::make_unique<List>(
            [this](data::CompanyId company, int offset, QString search) {
                return readNames(&m_reads, company, offset, std::move(search));
            },
            QStringLiteral("Error fetching names: "));
        m_screen = std::make_unique<QWidget>();
        m_search = new ui::SearchField(QStringLiteral("Search..."), m_screen.get(), std::chrono::milliseconds(10));
    }

    void cleanup()
    {
        m_binder.reset();
        m_screen.reset();
        m_list.reset();
    }

    // At the event loop's next turn: the box shows the search the list kept, the list loads from the first page
    // under it for the company, then the screen's start hook runs for that company.
    void startsFromTheFirstPageUnderTheKeptSearch()
    {
        m_list->search(*m_company, QStringLiteral("2"));
        m_reads.clear();
        std::optional<qint64> hooked;
        bind();
        m_binder->setStartHook([&hooked](data::CompanyId company) { hooked = company.value(); });
        QVERIFY(m_reads.isEmpty());
        show();
        QTRY_COMPARE(m_reads, (QList<Read>{{7, 0, QStringLiteral("2")}}));
        QCOMPARE(m_search->text(), QStringLiteral("2"));
        QCOMPARE(hooked, std::optional<qint64>(7));
        QTRY_COMPARE(m_binder->model()->rowCount(), 8); // 2, 12, 20-25
    }

    void loadsNothingWithoutACompany()
    {
        m_company.reset();
        bool hooked = false;
        bind();
        m_binder->setStartHook([&hooked](data::CompanyId) { hooked = true; });
        show();
        QTest::qWait(30);
        QVERIFY(m_reads.isEmpty());
        QVERIFY(!hooked);
        QVERIFY(!m_binder->view()->pager()->isVisible());
    }

    // What the user types is searched trimmed, from the first page; a screen's own search operation gets the same.
    void searchesTheTextTrimmed_data()
    {
        QTest::addColumn<bool>("ownOperation");
        QTest::newRow("the list's search") << false;
        QTest::newRow("the screen's search operation") << true;
    }

    void searchesTheTextTrimmed()
    {
        QFETCH(bool, ownOperation);
        bind();
        QList<QString> searched;
        if (ownOperation)
            m_binder->setSearchOperation([this, &searched](data::CompanyId company, QString text) {
                searched << text;
                m_list->search(company, text);
            });
        show();
        QTRY_COMPARE(m_reads.size(), 1);
        m_binder->view()->pageRequested(2);
        QTRY_COMPARE(m_reads.last(), (Read{7, 20, QString()}));

        QTest::keyClicks(m_search, QStringLiteral("  Name 1 "));
        QTRY_COMPARE(m_reads.last(), (Read{7, 0, QStringLiteral("Name 1")}));
        QCOMPARE(m_list->list().currentPage, 0);
        QCOMPARE(searched, ownOperation ? QList<QString>{QStringLiteral("Name 1")} : QList<QString>{});
        QTRY_COMPARE(m_binder->model()->rowCount(), 10); // 1, 10-19
        QCOMPARE(m_binder->view()->pager()->pageCount(), 2);
    }

    // The view goes with the binder, before the screen's own widgets, and reads nothing of the list on its way.
    void theViewGoesWithTheBinder()
    {
        bind();
        show();
        QTRY_COMPARE(m_binder->model()->rowCount(), 10);
        const QPointer<ui::RecordListView> view(m_binder->view());
        m_binder.reset();
        QVERIFY(view.isNull());
        QVERIFY(m_search);
        m_list->goToPage(*m_company, 1); // a change after the binder went reaches nothing
        QTRY_COMPARE(m_list->list().currentPage, 1);
    }

    // The screen redraws whenever the list, or a holder its rows read besides it, changes; not once the view went.
    void redrawsWhenTheListOrAFollowedHolderChanges()
    {
        bind();
        int redraws = 0;
        m_binder->setRedraw([&redraws] { ++redraws; });
        data::PagedListBase clients;
        m_binder->redrawWhenChanged(clients);
        emit clients.changed();
        QCOMPARE(redraws, 1);
        show();
        QTRY_COMPARE(m_binder->model()->rowCount(), 10);
        QVERIFY(redraws > 1);

        m_binder.reset();
        const int beforeGoing = redraws;
        emit clients.changed();
        QCOMPARE(redraws, beforeGoing);
    }

    // The figures are read once a fingerprint; a read that a newer one overtook is dropped, and a failed read
    // keeps the figures shown and writes one line.
    void figuresAreReadOnceAFingerprint()
    {
        QStringList lines;
        test::ConsoleCapture console(lines);
        QList<int> shown;
        ui::ListFigures<int> figures(
            QStringLiteral("Error summarizing names: "), [&shown, &figures](const int&) { shown << figures.figures(); },
            nullptr);
        int reads = 0;
        const auto reading = [&reads](int value, int delay) {
            return [&reads, value, delay] {
                ++reads;
                return figuresAfter(value, std::chrono::milliseconds(delay));
            };
        };
        QVERIFY(!figures.isCurrent());
        figures.readFor(1, reading(10, 0));
        figures.readFor(1, reading(11, 0));
        QTRY_COMPARE(shown, QList<int>{10});
        QCOMPARE(reads, 1);
        QVERIFY(figures.isCurrent());

        figures.readFor(2, reading(20, 80));
        figures.readFor(3, reading(30, 10));
        QVERIFY(!figures.isCurrent());
        QTRY_COMPARE(shown, (QList<int>{10, 30}));
        QTest::qWait(120);
        QCOMPARE(shown, (QList<int>{10, 30}));
        QCOMPARE(figures.figures(), 30);
        QVERIFY(figures.isCurrent());

        figures.readFor(4, reading(-1, 0));
        QTRY_COMPARE(lines, QStringList{QStringLiteral("Error summarizing names: the figures are not there")});
        QCOMPARE(figures.figures(), 30);
        QVERIFY(!figures.isCurrent());
        QCOMPARE(reads, 4);
    }

private:
    void bind()
    {
        m_binder = std::make_unique<Binder>(
            *m_list, [this] { return m_company; }, m_search,
            QList<ui::RecordColumn<QString>>{{QStringLiteral("Name"), [](const QString& name) { return name; }}}, 0,
            m_screen.get());
    }

    void show()
    {
        m_screen->resize(600, 600);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
    }

    QList<Read> m_reads;
    std::optional<data::CompanyId> m_company;
    std::unique_ptr<List> m_list;
    std::unique_ptr<QWidget> m_screen;
    QPointer<ui::SearchField> m_search;
    std::unique_ptr<Binder> m_binder;
};

LARKMEND_TEST_MAIN(ListPageBinderTest)
#include "tst_list_page_binder.moc"
