/*
 * Drives the payment list through its widgets against a test shop's database and checks what a
 * user would see. Tests store payments through the repository, open the screen, act on it with
 * clicks, typed keys or emitted signals, and then compare table cells, pager text, messages and
 * stored rows. The list loads and its dialogs appear asynchronously, so results of an action are
 * polled with the QTRY macros instead of read at once. The helpers that read cells or find row
 * buttons work on m_screen, so open() has to run before them.
 */
#include "payment_shop.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/payment_breakup_dialog.h"
#include "billing/payment_edit_dialog.h"
#include "billing/payment_entry_dialog.h"
#include "billing/payment_list_screen.h"
#include "data/payment_repository.h"
#include "data/payments_state.h"
#include "shell/page_registry.h"
#include "ui/date_text_field.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"
#include "ui/search_field.h"
#include "ui/text_field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::billing::PaymentListScreen;
using larkmend::test::await;
using larkmend::test::lastMessage;
using larkmend::test::shownCalendar;

namespace {

// The shown dialog with this object name; null while none is shown.
template<typename Dialog = QDialog>
Dialog* shownDialog(const QString& name)
{
    // A closed dialog can stay among the top-level widgets until it is deleted, so the name alone
    // is not enough. A shown window with the right name but another type also gives null, and a
    // caller's wait then runs on to its time-out.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == name)
            return qobject_cast<Dialog*>(window);
    return nullptr;
}

// The shown dialog holding a button with this text.
QDialog* dialogWithButton(const QString& text)
{
    // This serves dialogs the tests know only by what they offer. The first match wins and
    // topLevelWidgets() promises no order, so the button text should be unique among the dialogs
    // shown at that moment.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window);
            dialog && dialog->isVisible() && test::buttonLabelled(dialog, text))
            return dialog;
    return nullptr;
}

// The pager's label is found by how its text begins. With no such label the result is empty, which
// lets a QTRY_COMPARE keep polling until the summary appears.
QString pagerSummary(const PaymentListScreen& screen)
{
    for (const QLabel* label : screen.listView()->pager()->findChildren<QLabel*>())
        if (label->text().startsWith("Showing"))
            return label->text();
    return {};
}

} // namespace

// Qt Test runs the private slots as tests, except that init() and cleanup() wrap each test, and
// each row of a data-driven one, while a _data slot fills the rows for the test of the same name.
// Every run therefore starts with a new shop and one client.
class PaymentListScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_shop = std::make_unique<test::PaymentShop>();
        m_client = m_shop->addClient("Asha Traders");
    }

    void cleanup()
    {
        // The screen was built on the shop's scope, so it has to go before the shop does.
        m_screen.reset();
        m_shop.reset();
    }

    void thePaymentsPageShowsTheList()
    {
        const shell::PageInfo* page = shell::findPage(QString(shell::page::payments));
        // A failed QVERIFY returns from the test, so the factory is not called through a null
        // page.
        QVERIFY(page && page->factory);
        std::unique_ptr<QWidget> screen(page->factory(m_shop->scope()));
        QVERIFY(qobject_cast<PaymentListScreen*>(screen.get()));
    }

    void pagesOfTenNewestFirst()
    {
        // One payment a day from 1 to 25 January gives 25 rows, so three pages of 10, 10 and 5.
        for (int day = 1; day <= 25; ++day)
            storePayment(m_client, day, "Cash", "Advance");
        PaymentListScreen& screen = open();
        QCOMPARE(pagerSummary(screen), QStringLiteral("Showing 1-10 of 25 entries"));
        QCOMPARE(screen.listView()->pager()->pageCount(), 3);
        QCOMPARE(cell(0, 1), QStringLiteral("2025-01-25"));
        // Pages count from 0, so 2 asks for the third page. It holds rows 21 to 25, and its fifth
        // row, index 4, is the oldest payment, from 1 January.
        emit screen.listView()->pageRequested(2);
        QTRY_COMPARE(pagerSummary(screen), QStringLiteral("Showing 21-25 of 25 entries"));
        QCOMPARE(cell(4, 1), QStringLiteral("2025-01-01"));
    }

    // In a narrow window the payer's name gives way; the date and the amount stay whole.
    void aNarrowTableKeepsTheDateWhole()
    {
        storePayment(m_client, 25, "Cash", "Advance");
        PaymentListScreen& screen = open(720);
        QTableView* table = screen.listView()->table();
        QVERIFY(table->isVisible());
        // The column must hold the date's text width in the table's own font plus 16 pixels. It is
        // polled because the columns may be laid out after the window is shown.
        QTRY_VERIFY(table->columnWidth(1) >= table->fontMetrics().horizontalAdvance(cell(0, 1)) + 16);
        QVERIFY(table->columnWidth(2) < 180);
    }

    // A payment keeps its payer's name after the client was deleted, and still counts.
    void aDeletedClientsPaymentsStayListed()
    {
        storePayment(m_client, 1, "UPI (₹500.0)", "Advance");
        // The client is only flagged as deleted; its row stays in the table, so the name can still
        // be read for the payment.
        await(m_shop->database().rawUpdate("UPDATE clients SET is_deleted = 1 WHERE id = ?", {m_client}));
        PaymentListScreen& screen = open();
        QCOMPARE(pagerSummary(screen), QStringLiteral("Showing 1-1 of 1 entries"));
        QCOMPARE(cell(0, 2), QStringLiteral("Asha Traders"));
        QCOMPARE(cell(0, 3), QStringLiteral("500.00"));
        QCOMPARE(cell(0, 4), QStringLiteral("UPI (₹500.0)"));
    }

    void searchFindsTypeAndClientName()
    {
        const qint64 advanceClient = m_shop->addClient("Advance Mobiles");
        storePayment(m_client, 1, "Cash", "Advance");
        storePayment(m_client, 2, "Cash", "Bill Adjustment");
        storePayment(advanceClient, 3, "Card", "Partial Adjustment");
        PaymentListScreen& screen = open();
        auto* search = screen.findChild<ui::SearchField*>();
        // The blanks and the lower case are deliberate input: the search has to ignore both. It
        // matches day 1 by its type and day 3 by its client's name, while day 2, a Bill Adjustment
        // of Asha Traders, matches neither. Newest first, that puts day 3 in row 0 and day 1 in
        // row 1.
        QTest::keyClicks(search, " advance ");
        QTRY_COMPARE(pagerSummary(screen), QStringLiteral("Showing 1-2 of 2 entries"));
        QCOMPARE(cell(0, 2), QStringLiteral("Advance Mobiles"));
        QCOMPARE(cell(1, 5), QStringLiteral("Advance"));

        // Without clearing, the new word would be typed after the old one.
        search->clear();
        QTest::keyClicks(search, "nobody");
        QTRY_VERIFY(screen.listView()->showsEmptyState());
        QVERIFY(labelShown(screen, "No payments matching your search."));
    }

    void cardsOnNarrowWindows()
    {
        storePayment(m_client, 4, "UPI (₹500.0)", "Advance");
        // The same screen is first wide enough for the table and then shrunk to 500 pixels, so the
        // switch between the two layouts is tested as well as the cards.
        PaymentListScreen& screen = open(1000);
        QVERIFY(screen.listView()->showsTable());
        screen.resize(500, 700);
        QTRY_VERIFY(screen.listView()->showsCards());
        const QWidget* card = screen.listView()->cards().first();
        QStringList texts;
        for (const QLabel* label : card->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains("2025-01-04 | Mode: UPI (₹500.0) | Type: Advance"), qPrintable(texts.join(" / ")));
        QVERIFY(texts.contains("₹500.00"));
        QCOMPARE(card->findChildren<QToolButton*>().size(), 4);
    }

    void theBreakupListsTheSettledBills_data()
    {
        // The adjusted column decides both whether an adjustment is stored and whether the bill's
        // number must show. The last two rows store none, yet expect different texts, because the
        // text follows the payment's type.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("adjusted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("adjusted") << "Partial Adjustment" << true << "₹350.00";
        QTest::newRow("advance")
            << "Advance" << false
            << "This payment was recorded as an Advance and has not been adjusted against specific "
               "bills.";
        QTest::newRow("written by a bill")
            << "Bill Adjustment" << false << "No invoice adjustments found for this payment.";
    }

    void theBreakupListsTheSettledBills()
    {
        QFETCH(QString, type);
        QFETCH(bool, adjusted);
        QFETCH(QString, shown);
        const qint64 bill = m_shop->addBill(m_client, {.number = "INV-7", .total = 1000});
        QList<data::PaymentAdjustment> adjustments;
        if (adjusted)
            adjustments << data::PaymentAdjustment{.invoiceId = bill, .amountAdjusted = 350.0};
        storePayment(m_client, 1, "Cash (₹500.0)", type, adjustments);
        open();
        QTest::mouseClick(rowButton("viewBreakup"), Qt::LeftButton);
        QDialog* dialog = nullptr;
        // The assignment sits inside the polled condition, so the pointer that ends the wait is
        // the one used afterwards.
        QTRY_VERIFY((dialog = shownDialog("paymentBreakupDialog")) != nullptr);
        QTRY_VERIFY(labelShown(*dialog, shown));
        QVERIFY(labelShown(*dialog, "Client: Asha Traders"));
        QVERIFY(labelShown(*dialog, "Total Amount: ₹500.00 | Date: 2025-01-01"));
        // The bill exists in each row of data, so without an adjustment this checks that the
        // client's unrelated bill is not listed.
        QCOMPARE(labelShown(*dialog, "INV-7"), adjusted);
        // Closes the dialog before cleanup() destroys the screen.
        dialog->reject();
    }

    // Deleting a partial adjustment gives its bill back exactly what it had set against it.
    void deleteReversesTheAdjustment()
    {
        // The bill starts with 100 already paid. Storing the payment adds its 350, giving 450, and
        // the delete must bring it back to 100, not to 0: money paid by other means stays.
        const qint64 bill = m_shop->addBill(m_client, {.number = "INV-7", .total = 1000, .paid = 100});
        storePayment(m_client, 1, "Cash (₹500.0)", "Partial Adjustment",
                     {{.invoiceId = bill, .amountAdjusted = 350.0}});
        QCOMPARE(m_shop->paidAmount(bill), 450.0);
        PaymentListScreen& screen = open();

        QTest::mouseClick(rowButton("deletePayment"), Qt::LeftButton);
        QDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = dialogWithButton("Delete")) != nullptr);
        QVERIFY(labelShown(*confirm, "Are you sure you want to delete this payment receipt? This will reverse all "
                                     "bill adjustments and outstanding balances for this client."));
        QTest::mouseClick(test::buttonLabelled(confirm, "Delete"), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(&screen),
                     QStringLiteral("green: Payment deleted and adjustments rolled back successfully."));
        QCOMPARE(m_shop->paidAmount(bill), 100.0);
        // Both tables are counted, since an adjustment row left behind would still point at a
        // payment that is gone.
        QCOMPARE(m_shop->rowCount("payments"), 0);
        QCOMPARE(m_shop->rowCount("payment_adjustments"), 0);
        QVERIFY(screen.listView()->showsEmptyState());
    }

    // An edit or a delete of a payment that is gone meanwhile is a failure, not a success.
    void aPaymentGoneMeanwhileFailsItsWrite_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit") << "editPayment"
                              << "red: Failed to update payment.";
        QTest::newRow("delete") << "deletePayment"
                                << "red: Failed to delete payment.";
    }

    void aPaymentGoneMeanwhileFailsItsWrite()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        const qint64 id = storePayment(m_client, 1, "Cash", "Advance");
        PaymentListScreen& screen = open();
        // The row is removed straight in the database after the list has loaded, so the screen
        // still shows the payment and its buttons.
        await(m_shop->database().rawUpdate("DELETE FROM payments WHERE id = ?", {id}));
        QTest::mouseClick(rowButton(action), Qt::LeftButton);
        QDialog* dialog = nullptr;
        const QString button = action == "editPayment" ? "Update" : "Delete";
        QTRY_VERIFY((dialog = dialogWithButton(button)) != nullptr);
        QTest::mouseClick(test::buttonLabelled(dialog, button), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(&screen), message);
    }

    // Only the mode, the day and the remarks change; the day must be a date, picked or typed.
    void editChangesTheDetailsOnly()
    {
        // The whole payment of 500 is set against the bill, so any change the edit made to the
        // adjustments would show in the bill's paid amount at the end.
        const qint64 bill = m_shop->addBill(m_client, {.number = "INV-7", .total = 1000});
        storePayment(m_client, 1, "UPI (₹500.0)", "Bill Adjustment", {{.invoiceId = bill, .amountAdjusted = 500.0}});
        PaymentListScreen& screen = open();
        QTest::mouseClick(rowButton("editPayment"), Qt::LeftButton);
        billing::PaymentEditDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<billing::PaymentEditDialog>("paymentEditDialog")) != nullptr);
        QVERIFY(labelShown(*dialog, "Note: To edit the Client or Receipt Amount, please delete this receipt and "
                                    "record a new payment."));
        test::fieldLabelled<ui::TextField>(dialog, "Payment Mode *")->setText("Cash");
        dialog->findChild<QPlainTextEdit*>("remarks")->setPlainText("Counter");
        // Text that is no date must keep the dialog open with a message on the field, and nothing
        // is saved yet.
        dialog->dateField()->setText("tomorrow");
        QTest::mouseClick(test::buttonLabelled(dialog, "Update"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->dateField()->message(), QStringLiteral("Enter a valid date (yyyy-MM-dd)"));

        // The pick is held unfinished while the test works the calendar. It is awaited only after
        // the calendar is accepted, so the field has its new day before Update is clicked again.
        auto picking = dialog->dateField()->pickDay();
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY((calendar = shownCalendar()) != nullptr);
        // The field still holds "tomorrow", which gives no day to start from, so the calendar
        // opens on today.
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        calendar->setSelectedDate(QDate(2025, 2, 14));
        qobject_cast<QDialog*>(calendar->window())->accept();
        await(std::move(picking));
        QTest::mouseClick(test::buttonLabelled(dialog, "Update"), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(&screen), QStringLiteral("green: Payment updated successfully."));

        // Read from the shared payments state rather than the table, which also exposes the fields
        // that must not have changed: amount and client.
        const data::Payment edited = m_shop->scope().payments().page().pageRows.first();
        QCOMPARE(edited.paymentMode, QStringLiteral("Cash"));
        QCOMPARE(edited.date, QStringLiteral("2025-02-14"));
        QCOMPARE(edited.remarks, QStringLiteral("Counter"));
        QCOMPARE(edited.amount, 500.0);
        QCOMPARE(edited.clientId, m_client);
        QCOMPARE(m_shop->paidAmount(bill), 500.0);
        QCOMPARE(cell(0, 4), QStringLiteral("Cash"));
    }

    // Closing the entry dialog without saving still takes the list back to its first page.
    void closingTheEntryDialogReturnsToTheFirstPage()
    {
        for (int day = 1; day <= 15; ++day)
            storePayment(m_client, day, "Cash", "Advance");
        PaymentListScreen& screen = open();
        emit screen.listView()->pageRequested(1);
        // The second page, index 1, must be reached before the dialog opens. Otherwise the later
        // check for page 0 could pass without the list having moved.
        QTRY_COMPARE(m_shop->scope().payments().page().currentPage, 1);
        QTest::mouseClick(test::buttonLabelled(&screen, "Add Payment"), Qt::LeftButton);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog("paymentEntryDialog")) != nullptr);
        test::buttonLabelled(dialog, "Close")->click();
        QTRY_COMPARE(m_shop->scope().payments().page().currentPage, 0);
        QTRY_VERIFY(test::buttonLabelled(&screen, "Add Payment")->isEnabled());
    }

    void theReceiptIsOffered()
    {
        storePayment(m_client, 1, "Cash", "Advance");
        open();
        QTest::mouseClick(rowButton("paymentReceipt"), Qt::LeftButton);
        QDialog* output = nullptr;
        // This wait allows 20 seconds, against the default of five for the plain QTRY macros.
        QTRY_VERIFY_WITH_TIMEOUT((output = shownDialog("documentOutputDialog")) != nullptr, 20000);
        QCOMPARE(output->windowTitle(), QStringLiteral("Payment Receipt"));
        output->reject();
    }

private:
    // Replaces any earlier screen and returns once the list is loaded, so callers can read rows
    // straight away. The width matters, because the layout depends on it: 1000 gives the table and
    // 500 gives cards.
    PaymentListScreen& open(int width = 1200)
    {
        m_screen = std::make_unique<PaymentListScreen>(m_shop->scope());
        m_screen->resize(width, 700);
        m_screen->show();
        await(m_screen->refreshPaymentsList());
        // The list's own start, begun as it showed, may end after the refresh.
        const data::PaymentsState& payments = m_shop->scope().payments();
        // The result is dropped on purpose: if loading does not end in time, the test goes on and
        // its own checks fail.
        static_cast<void>(QTest::qWaitFor([&payments] { return !payments.isLoading(); }));
        return *m_screen;
    }

    // Every payment is for 500, whatever amount the mode text names. The day must lie between 1
    // and 31, as it is a day of January 2025, and it sets both the payment date and the creation
    // time, so a higher day is newer by either. The new row's id is returned.
    qint64 storePayment(qint64 clientId, int day, const QString& mode, const QString& type,
                        const QList<data::PaymentAdjustment>& adjustments = {})
    {
        data::Payment payment;
        payment.companyId = m_shop->companyId();
        payment.clientId = clientId;
        payment.amount = 500.0;
        payment.paymentMode = mode;
        payment.date = QDate(2025, 1, day).toString("yyyy-MM-dd");
        payment.type = type;
        payment.createdAt = QDate(2025, 1, day).toString("yyyy-MM-dd") + "T10:00:00.000";
        return await(data::PaymentRepository().insertPaymentWithAdjustments(payment, adjustments));
    }

    // Rows count within the page shown. The columns used by the tests are 1 for the date, 2 for
    // the client, 3 for the amount, 4 for the mode and 5 for the type.
    QString cell(int row, int column) const
    {
        return m_screen->listView()->table()->model()->index(row, column).data().toString();
    }

    // The tests that use this store a single payment, so the button's name is enough to pick the
    // row.
    QToolButton* rowButton(const QString& name) const { return visibleChildNamed<QToolButton>(*m_screen, name); }

    template<typename T>
    static T* visibleChildNamed(const QWidget& parent, const QString& name)
    {
        // Waits up to five seconds for the button to appear. The warning puts the missing name in
        // the log, since the null returned afterwards does not say what was sought.
        if (!QTest::qWaitFor([&] { return test::visibleChild<T>(&parent, name) != nullptr; }, 5000))
            qWarning("no shown %s", qPrintable(name));
        return test::visibleChild<T>(&parent, name);
    }

    // The whole text must match, not a part of it, and labels that exist but are hidden do not
    // count.
    static bool labelShown(const QWidget& parent, const QString& text)
    {
        for (const QLabel* label : parent.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }

    // Declared before the screen, so that by reverse destruction the shop also outlives it when
    // the test object itself goes away.
    std::unique_ptr<test::PaymentShop> m_shop;
    std::unique_ptr<PaymentListScreen> m_screen;
    qint64 m_client = 0;
};

LARKMEND_TEST_MAIN(PaymentListScreenTest)
#include "tst_payment_list_screen.moc"
