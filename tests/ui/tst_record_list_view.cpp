/*
 * Checks how a record list view switches between table, cards, loader and empty state, and how its
 * pager follows the page. Every test starts from a shown view, wide enough for the table, over a
 * string list model of three names. The tests then change the width, the model or the view's state
 * and read the result at once, without waiting for the event loop.
 */
#include "test_registry.h"

#include "ui/pager.h"
#include "ui/record_list_view.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;

namespace {

constexpr int kBreakWidth = 900;

// Names count from 1 while rows count from 0, so row 2 holds "Client 3".
QStringList names(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("Client %1").arg(i);
    return list;
}

} // namespace

class RecordListViewTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_model = std::make_unique<QStringListModel>(names(3));
        m_view = std::make_unique<ui::RecordListView>(m_model.get(), 10, kBreakWidth);
        // The factory reads m_model whenever the view calls it, so the model has to be there as
        // long as the view is.
        m_view->setCardFactory([this](int row) { return new QLabel(m_model->index(row).data().toString()); });
        m_view->setEmptyState(ui::Glyph::People, QStringLiteral("No clients found"),
                              QStringLiteral("Add a new client to get started."));
        m_view->resize(1000, 600);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        // The view holds a plain pointer to the model and therefore goes first.
        m_view.reset();
        m_model.reset();
    }

    void showsTheTableFromTheBreakWidthAndCardsBelowIt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        QTest::newRow("exactly the break width") << kBreakWidth << true;
        QTest::newRow("one pixel narrower") << kBreakWidth - 1 << false;
        QTest::newRow("phone width") << 400 << false;
    }

    void showsTheTableFromTheBreakWidthAndCardsBelowIt()
    {
        QFETCH(int, width);
        QFETCH(bool, table);
        m_view->resize(width, 600);
        QCOMPARE(m_view->showsTable(), table);
        QCOMPARE(m_view->showsCards(), !table);
        // The cards are counted in the table's case too: one exists for each record even while the
        // table is what shows.
        QCOMPARE(m_view->cards().size(), 3);
        QCOMPARE(qobject_cast<QLabel*>(m_view->cards().at(2))->text(), QStringLiteral("Client 3"));
    }

    void cardsAndCellWidgetsFollowTheModel()
    {
        m_view->setCellWidgetFactory(0, [](int) { return new QToolButton(); });
        // A new string list resets the model, which drops the table's cell widgets, so the factory
        // has to fill the three old rows again as well as the two new ones.
        m_model->setStringList(names(5));
        QCOMPARE(m_view->cards().size(), 5);
        for (int row = 0; row < 5; ++row)
            QVERIFY(qobject_cast<QToolButton*>(m_view->table()->indexWidget(m_model->index(row))));
    }

    void showsTheLoaderThenTheEmptyState()
    {
        m_view->setLoading(true);
        QVERIFY(m_view->showsLoading());
        // Emptying the model while loading must not bring up the empty state; that waits for
        // setLoading(false).
        m_model->setStringList({});
        QVERIFY(m_view->showsLoading());

        m_view->setLoading(false);
        QVERIFY(m_view->showsEmptyState());
        QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("No clients found"));
        QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("emptyText"))->text(),
                 QStringLiteral("Add a new client to get started."));
    }

    void thePagerFollowsThePage()
    {
        m_model->setStringList(names(5));
        // The view counts pages from 0, unlike its pager: page 2 of size 10 starts at entry 21,
        // and the five names in the model end it at 25.
        m_view->setPage(2, 25);
        const ui::Pager* pager = m_view->pager();
        QVERIFY(pager->isVisible());
        QCOMPARE(pager->findChild<QLabel*>(QStringLiteral("pagerSummary"))->text(),
                 QStringLiteral("Showing 21-25 of 25 entries"));

        QSignalSpy requests(m_view.get(), &ui::RecordListView::pageRequested);
        pager->findChild<QToolButton*>(QStringLiteral("previousPage"))->click();
        QCOMPARE(requests.count(), 1);
        // The request counts from 0 as well, so going back from page 2 asks for 1.
        QCOMPARE(requests.first().first().toInt(), 1);
        QVERIFY(!pager->findChild<QToolButton*>(QStringLiteral("nextPage"))->isEnabled());

        m_model->setStringList({});
        m_view->setPage(0, 0);
        QVERIFY(!pager->isVisible());
    }

private:
    // Declared before the view, so that the model also outlives it when the members are destroyed.
    std::unique_ptr<QStringListModel> m_model;
    std::unique_ptr<ui::RecordListView> m_view;
};

LARKMEND_TEST_MAIN(RecordListViewTest)
#include "tst_record_list_view.moc"
