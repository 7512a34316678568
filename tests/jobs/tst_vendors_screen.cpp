/*
 * Drives the vendors screen through its table, pager, search field and dialogs, and compares what
 * they show with the vendors put in storage. A test usually stores vendors through the repository
 * first and shows the screen after, so that the first load finds them. The screen reads through
 * the vendors state of the session's scope, which the tests also query for totals and the current
 * page. Loads and deletes end later than the call that starts them, so results are polled for
 * rather than read at once.
 */
#include "await.h"
#include "session_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/vendor_repository.h"
#include "data/vendors_state.h"
#include "jobs/vendors_screen.h"
#include "parties/vendor_form_dialog.h"
#include "shell/page_registry.h"
#include "ui/message_bar.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"
#include "ui/search_field.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using test::await;
using test::buttonLabelled;

class VendorsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test slot and cleanup() after it, so each test works with a
    // session of its own.
    void init()
    {
        m_session = std::make_unique<test::SessionFixture>();
        m_company = m_session->companyId();
    }

    void cleanup()
    {
        // The screen was built on the session's scope, so it has to be destroyed while the session
        // still exists.
        m_screen.reset();
        m_session.reset();
    }

    void opensFromItsPageKey()
    {
        const shell::PageInfo* page = shell::findPage(QStringLiteral("vendors"));
        QVERIFY(page && page->factory);
        // The factory's widget gets no parent here, so the unique_ptr owns it and deletes it
        // before cleanup() ends the session.
        std::unique_ptr<QWidget> screen(page->factory(m_session->scope()));
        QVERIFY(qobject_cast<jobs::VendorsScreen*>(screen.get()));
        const shell::PageInfo* masters = shell::findPage(QStringLiteral("dropdowns"));
        QVERIFY(masters && masters->factory);
    }

    void noVendorsShowsTheEmptyViewWithoutPager()
    {
        showScreen();
        QVERIFY(m_screen->findChild<ui::RecordListView*>()->showsEmptyState());
        // isVisible() is true only when the ancestors are shown too, so these checks mean
        // something only after showScreen() has exposed the window.
        QVERIFY(!m_screen->table()->isVisible());
        QVERIFY(!m_screen->findChild<ui::Pager*>()->isVisible());
    }

    void listsTenAPageWithTheirTexts()
    {
        // Eleven vendors are one more than a page holds. The last one has no GSTIN and the first
        // one alone has a balance, so each page has a cell worth checking.
        for (int number = 1; number <= 11; ++number)
            addVendor(QStringLiteral("Vendor %1").arg(number), number == 11 ? "" : "29ABCDE1234F1Z5",
                      number == 1 ? 1500 : 0);
        showScreen();
        QTableView* table = m_screen->table();
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 10);
        QStringList headers;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            headers << table->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"ACTIONS", "NAME", "CONTACT INFO", "GSTIN", "OPENING BAL"}));
        // Newest first.
        QCOMPARE(cell(0, 1), QStringLiteral("Vendor 11"));
        QCOMPARE(cell(0, 3), QStringLiteral("-"));
        // Both lines come from addVendor(): the name "Vendor 11" ends in "11", which completes the
        // mobile number, and its lower-case form without the space starts the address.
        QCOMPARE(cell(0, 2), QStringLiteral("98450 00011\nvendor11@example.in"));
        auto* pager = m_screen->findChild<ui::Pager*>();
        QVERIFY(pager->isVisible());
        QCOMPARE(pager->pageCount(), 2);
        QVERIFY(summary().startsWith("Showing 1-10 of 11"));

        // The pager's signal is emitted directly, in place of a click. It counts pages from 1,
        // while currentPage in the loaded list counts from 0. Page 2 holds only row 11, the oldest
        // vendor.
        emit pager->pageRequested(2);
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(cell(0, 1), QStringLiteral("Vendor 1"));
        QCOMPARE(cell(0, 4), QStringLiteral("₹1500.00"));
        QVERIFY(summary().startsWith("Showing 11-11 of 11"));
    }

    // Deleting the only vendor of the last page brings the page back to the last one that has rows; the message
    // comes once the delete has ended.
    void deletingClampsThePage()
    {
        for (int number = 1; number <= 11; ++number)
            addVendor(QStringLiteral("Vendor %1").arg(number), "", 0);
        showScreen();
        emit m_screen->findChild<ui::Pager*>()->pageRequested(2);
        QTRY_COMPARE(m_screen->table()->model()->rowCount(), 1);

        // Dismissing the question deletes nothing.
        QDialog* question = openDialog(rowButton(0, "delete"));
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Delete Vendor"));
        question->reject();
        // A delete would run asynchronously, so the event loop gets 50 ms in which a wrongly
        // started one could change the total.
        QTest::qWait(50);
        QCOMPARE(m_session->scope().vendors().pagedVendors().list().totalCount, 11);
        QVERIFY(!m_screen->findChild<ui::MessageBar*>());

        question = openDialog(rowButton(0, "delete"));
        buttonLabelled(question, "Delete")->click();
        // Waiting for the message is enough: the delete has ended by then, so the checks below
        // read the state without polling.
        QTRY_VERIFY(m_screen->findChild<ui::MessageBar*>());
        auto* bar = m_screen->findChild<ui::MessageBar*>();
        QCOMPARE(bar->text(), QStringLiteral("Vendor 'Vendor 1' deleted successfully."));
        QVERIFY(bar->tone() == ui::Tone::Success);
        const data::PagedList<data::Vendor>& page = m_session->scope().vendors().pagedVendors().list();
        QCOMPARE(page.totalCount, 10);
        // Page index 1 would start at row 11, but only 10 vendors are left, so the index falls
        // back to 0.
        QCOMPARE(page.currentPage, 0);
        QCOMPARE(m_screen->table()->model()->rowCount(), 10);
        QVERIFY(summary().startsWith("Showing 1-10 of 10"));
    }

    // A search reloads once the typing has paused, from the first page.
    void searchingReloadsFromTheFirstPage()
    {
        for (int number = 1; number <= 11; ++number)
            addVendor(QStringLiteral("Vendor %1").arg(number), "", 0);
        // Added last, this vendor is the newest and stands on the first page. With 12 vendors the
        // second page has two rows.
        addVendor("Lakshmi Traders", "", 0);
        showScreen();
        emit m_screen->findChild<ui::Pager*>()->pageRequested(2);
        QTRY_COMPARE(m_screen->table()->model()->rowCount(), 2);

        // The spy starts after the page change has loaded, so that it counts the search's signals
        // only.
        QSignalSpy changes(&m_session->scope().vendors(), &data::VendorsState::changed);
        QTest::keyClicks(m_screen->findChild<ui::SearchField*>(), "laks");
        // Four keys have been typed and no load has begun yet. A load for each key would give
        // eight signals in the end instead of two.
        QCOMPARE(changes.size(), 0);
        QTRY_COMPARE(m_screen->table()->model()->rowCount(), 1);
        QCOMPARE(changes.size(), 2); // one load: started and ended
        QCOMPARE(cell(0, 1), QStringLiteral("Lakshmi Traders"));
        QCOMPARE(m_session->scope().vendors().pagedVendors().list().currentPage, 0);
    }

    void editOpensTheFormWithTheVendor()
    {
        addVendor("Lakshmi Traders", "", 0);
        showScreen();
        rowButton(0, "edit")->click();
        jobs::VendorFormDialog* form = nullptr;
        // The pointer is assigned inside the polled condition, because the form appears only some
        // time after the click.
        QTRY_VERIFY((form = m_screen->findChild<jobs::VendorFormDialog*>()) && form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Edit Vendor"));
        QCOMPARE(form->vendorFromForm().name, QStringLiteral("Lakshmi Traders"));
        form->reject();
    }

private:
    // Stores one vendor of the session's company and derives its contact details from the name, so
    // that a test can predict them.
    void addVendor(const QString& name, const QString& gstin, double balance)
    {
        data::Vendor vendor;
        vendor.companyId = m_company;
        vendor.name = name;
        // "Vendor 1" gives " 1", trimmed to "1" and padded to "01", hence 98450 00001. A name
        // without a number simply lends its last two letters.
        vendor.mobile = QStringLiteral("98450 000") + name.right(2).trimmed().rightJustified(2, '0');
        vendor.email = name.toLower().remove(' ') + QStringLiteral("@example.in");
        vendor.gstin = gstin;
        vendor.state = "Karnataka";
        vendor.openingBalance = balance;
        vendor.createdAt = {QDateTime::currentDateTime()};
        await(data::VendorRepository().insertVendor(vendor));
    }

    // Returns once the screen is exposed and its first load has ended. Call it after the vendors
    // are stored.
    void showScreen()
    {
        m_screen = std::make_unique<jobs::VendorsScreen>(m_session->scope());
        m_screen->resize(1000, 700);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        QTRY_VERIFY(!m_session->scope().vendors().isLoading());
        // A load may start only when the event loop runs again, and isLoading() is false before
        // that too. The short wait and the second check cover this case.
        QTest::qWait(10);
        QTRY_VERIFY(!m_session->scope().vendors().isLoading());
    }

    QString cell(int row, int column) const { return m_screen->table()->model()->index(row, column).data().toString(); }

    // Looks for the pager's label by the start of its text. Without one the result is empty, and
    // the callers' startsWith() checks fail.
    QString summary() const
    {
        for (const QLabel* label : m_screen->findChild<ui::Pager*>()->findChildren<QLabel*>())
            if (label->text().startsWith("Showing"))
                return label->text();
        return {};
    }

    // The buttons live in a widget set on the cell of column 0. The result is null when the cell
    // has no widget or no button goes by that name.
    QToolButton* rowButton(int row, const QString& name) const
    {
        QWidget* actions = m_screen->table()->indexWidget(m_screen->table()->model()->index(row, 0));
        return actions ? actions->findChild<QToolButton*>(name) : nullptr;
    }

    // Clicks and waits for a visible dialog below the screen. The pointer stays null if none turns
    // up before the wait times out.
    QDialog* openDialog(QAbstractButton* button)
    {
        button->click();
        QDialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = m_screen->findChild<QDialog*>()) && dialog->isVisible(); });
        return dialog;
    }

    // Declared before the screen, so it is also destroyed after it should cleanup() not have run.
    std::unique_ptr<test::SessionFixture> m_session;
    std::unique_ptr<jobs::VendorsScreen> m_screen;
    qint64 m_company = 0;
};

LARKMEND_TEST_MAIN(VendorsScreenTest)
#include "tst_vendors_screen.moc"
