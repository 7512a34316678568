/*
 * Drives the payment dialog as a cashier would, on a shop that is built anew for each test. Each
 * test opens the dialog over a host window, types amounts and adjustments, and saves either by the
 * button or by awaiting savePayment directly. The results are read from the dialog's totals and
 * entry, from the message shown and from the stored rows. The sum that runs through the tests is
 * received minus adjusted, which is the advance, and a negative advance must never be stored.
 * Refused and failed saves are checked to leave the dialog open and the payments table empty.
 */
#include "payment_shop.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/payment_entry_dialog.h"
#include "data/app_database.h"
#include "data/date_time_text.h"
#include "data/money.h"
#include "data/payments_state.h"
#include "parties/client_selector_field.h"
#include "shell/app_state.h"
#include "ui/date_text_field.h"
#include "ui/text_field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::billing::PaymentEntryDialog;
using larkmend::test::await;
using larkmend::test::lastMessage;
using larkmend::test::shownCalendar;

namespace {

// Reads the texts of one column from top to bottom. Each cell must hold an item, so this suits
// columns 0 to 2 but not column 3, which holds input widgets.
QStringList column(const QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// The adjustment input is a widget set into column 3, so it is not found through the table's
// items. The result is null when the row has no such input.
QLineEdit* adjustInput(const PaymentEntryDialog* dialog, int row)
{
    return qobject_cast<QLineEdit*>(dialog->duesTable()->cellWidget(row, 3));
}

// Types into an input as the user does: the text, then leaving the input.
void type(QLineEdit* input, const QString& text)
{
    // The old text is removed first, as typed keys would otherwise be added to it. An empty text
    // therefore just clears the input.
    input->clear();
    QTest::keyClicks(input, text);
    // The focus never really leaves the input here, so the signal that ends an edit is sent by
    // hand. The dialog's limiting and reformatting of an adjustment is checked after it.
    emit input->editingFinished();
}

// There is one amount input for each payment mode line. The tests ask for the list again at each
// use, so no pointer is kept across adding or removing a line.
QList<QLineEdit*> amountInputs(const PaymentEntryDialog* dialog)
{
    return dialog->findChildren<QLineEdit*>(QStringLiteral("amount"));
}

} // namespace

class PaymentEntryDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The client starts with a balance of 250 and no bills. That 250 is part of the pending dues
    // expected in the tests below.
    void init()
    {
        m_shop = std::make_unique<test::PaymentShop>();
        m_host = std::make_unique<QWidget>();
        m_host->resize(1280, 720);
        m_host->show();
        m_client = m_shop->addClient("Asha Traders", 250.0);
    }

    void cleanup()
    {
        // The host owns the dialogs opened over it, and they use the shop's scope, so the host has
        // to go first.
        m_host.reset();
        m_shop.reset();
    }

    // Opened for a client (as from a repair job), the dialog lists the client's open bills at once, oldest first;
    // drafts, deleted bills, settled bills and other clients' bills take no money.
    void openedForAClientListsItsOpenBills()
    {
        // The later bill is added first, so the expected order can only come from the dates and
        // not from the order of insertion.
        m_shop->addBill(m_client, {.number = "INV-2", .total = 1000, .paid = 200, .date = QDate(2025, 3, 9)});
        m_shop->addBill(m_client, {.number = "INV-1", .total = 3000, .date = QDate(2025, 3, 1)});
        m_shop->addBill(m_client, {.number = "DRAFT-1", .total = 500, .draft = true});
        m_shop->addBill(m_client, {.number = "INV-3", .total = 500, .deleted = true});
        m_shop->addBill(m_client, {.number = "INV-4", .total = 500, .paid = 500});
        m_shop->addBill(m_shop->addClient("Walk-in"), {.number = "INV-5"});

        PaymentEntryDialog* dialog = open(m_client);
        // The dialog starts loading when it opens and open does not wait for it, so the row count
        // is polled before any cell is read.
        QTRY_COMPARE(dialog->duesTable()->rowCount(), 2);
        QCOMPARE(column(dialog->duesTable(), 0), (QStringList{"INV-1", "INV-2"}));
        QCOMPARE(column(dialog->duesTable(), 1), (QStringList{"2025-03-01", "2025-03-09"}));
        // Column 2 shows what is still open and not the bill's total: 1000 - 200 = 800 for INV-2.
        QCOMPARE(column(dialog->duesTable(), 2), (QStringList{"3000.00", "800.00"}));
        // 3000 + 800 from the two open bills plus the client's balance of 250 makes 4050.
        QCOMPARE(field(dialog, "Pending Dues"), QStringLiteral("₹4050.00"));
        QCOMPARE(dialog->clientField()->value(), QStringLiteral("Asha Traders (98450 12345)"));
        QVERIFY(dialog->duesTable()->isVisible());
        QVERIFY(!dialog->findChild<QLabel*>("noBills")->isVisible());
        QCOMPARE(field(dialog, "Now Received On *"), QDate::currentDate().toString("yyyy-MM-dd"));
    }

    void aClientWithoutBillsPaysAnAdvance()
    {
        PaymentEntryDialog* dialog = open(std::nullopt);
        // The note about missing bills belongs to a chosen client, so an empty table alone does
        // not show it.
        QVERIFY(!dialog->findChild<QLabel*>("noBills")->isVisible());
        await(dialog->chooseClient(m_client));
        QVERIFY(!dialog->duesTable()->isVisible());
        QVERIFY(dialog->findChild<QLabel*>("noBills")->isVisible());
        // With no bills, only the client's balance of 250 is left in the dues.
        QCOMPARE(field(dialog, "Pending Dues"), QStringLiteral("₹250.00"));
        type(amountInputs(dialog).first(), "700");
        // Nothing is set against a bill, so the whole 700 is advance. The balance of 250 is not
        // taken off it.
        QCOMPARE(dialog->findChild<QLabel*>("advance")->text(), QStringLiteral("₹700.00"));
        QCOMPARE(dialog->findChild<QLabel*>("advanceNote")->text(),
                 QStringLiteral("₹700.00 will be added as advance to the client's account."));
        QVERIFY(dialog->findChild<QLabel*>("advanceNote")->isVisible());
    }

    // What is set against a bill stays within 0 and the bill's pending amount, and together the adjustments may
    // not exceed what was received.
    void adjustmentsAreBounded()
    {
        const qint64 bill = m_shop->addBill(m_client, {.number = "INV-1", .total = 3000});
        PaymentEntryDialog* dialog = open(m_client);
        QTRY_COMPARE(dialog->duesTable()->rowCount(), 1);

        // 5000 is cut to the 3000 pending, and the input is rewritten to show the amount that
        // counts.
        type(adjustInput(dialog, 0), "5000");
        QCOMPARE(dialog->totals().adjusted, 3000.0);
        QCOMPARE(adjustInput(dialog, 0)->text(), QStringLiteral("3000.00"));
        // A negative adjustment becomes 0, and the input is emptied instead of showing "0.00".
        type(adjustInput(dialog, 0), "-20");
        QCOMPARE(dialog->totals().adjusted, 0.0);
        QCOMPARE(adjustInput(dialog, 0)->text(), QString());

        type(adjustInput(dialog, 0), "1500");
        type(amountInputs(dialog).first(), "1000");
        // 1000 - 1500 = -500. The limit for a single bill allows 1500, so the excess over the
        // money received is let through while typing and refused only on saving.
        QCOMPARE(dialog->totals().advance, -500.0);
        await(dialog->savePayment());
        QCOMPARE(lastMessage(dialog), QStringLiteral("red: Adjusted amount exceeds amount received"));
        QVERIFY(dialog->isVisible());
        // The refusal comes before any write, so both the payments and the bill's paid amount are
        // unchanged.
        QCOMPARE(m_shop->rowCount("payments"), 0);
        QCOMPARE(m_shop->paidAmount(bill), 0.0);
    }

    // Follows the payment mode lines as they are added, filled and removed. One line has to
    // remain, so the remove buttons exist only while there are two or more.
    void breakdownLines()
    {
        PaymentEntryDialog* dialog = open(std::nullopt);
        QCOMPARE(dialog->findChildren<QToolButton*>("removeMode").size(), 0);
        QTest::mouseClick(test::buttonLabelled(dialog, "Add Mode"), Qt::LeftButton);
        QCOMPARE(dialog->entry().breakdown.size(), 2);
        QCOMPARE(dialog->entry().breakdown.last().mode, QStringLiteral("UPI"));
        QCOMPARE(dialog->findChildren<QToolButton*>("removeMode").size(), 2);

        type(amountInputs(dialog).at(0), "500");
        type(amountInputs(dialog).at(1), "abc");
        // A text that is no number counts as 0 in the total and does not spoil the other line: 500
        // + 0.
        QCOMPARE(field(dialog, "Total Now Paying"), QStringLiteral("500.00"));
        type(amountInputs(dialog).at(1), "250.5");
        QCOMPARE(field(dialog, "Total Now Paying"), QStringLiteral("750.50"));

        // The first line is removed, not the last, to show that the remaining line keeps its own
        // amount and does not take over that of its neighbour.
        QTest::mouseClick(dialog->findChildren<QToolButton*>("removeMode").first(), Qt::LeftButton);
        QTRY_COMPARE(dialog->entry().breakdown.size(), 1);
        QCOMPARE(dialog->entry().breakdown.first().amount, 250.5);
        // The amount stays as it was typed, while the total is written with two decimals.
        QCOMPARE(amountInputs(dialog).first()->text(), QStringLiteral("250.5"));
        QCOMPARE(field(dialog, "Total Now Paying"), QStringLiteral("250.50"));
        QCOMPARE(dialog->findChildren<QToolButton*>("removeMode").size(), 0);
    }

    // Choosing another client, or "Clear All", reloads the bills and so drops what was adjusted; before a client
    // is chosen "Clear All" does nothing.
    void adjustmentsGoWithTheirClient()
    {
        m_shop->addBill(m_client, {.number = "INV-1", .total = 3000});
        const qint64 walkIn = m_shop->addClient("Walk-in");
        m_shop->addBill(walkIn, {.number = "INV-9", .total = 400});
        PaymentEntryDialog* dialog = open(std::nullopt);
        await(dialog->clearAll());
        // There is still no client, so there were no bills to reload.
        QVERIFY(!dialog->entry().clientId);
        QCOMPARE(dialog->duesTable()->rowCount(), 0);

        await(dialog->chooseClient(m_client));
        // No polling is needed for the row: awaiting chooseClient returns with the bills already
        // listed.
        type(adjustInput(dialog, 0), "1000");
        await(dialog->clearAll());
        QCOMPARE(dialog->totals().adjusted, 0.0);
        QCOMPARE(adjustInput(dialog, 0)->text(), QString());

        type(adjustInput(dialog, 0), "1000");
        await(dialog->chooseClient(walkIn));
        QCOMPARE(column(dialog->duesTable(), 0), QStringList{"INV-9"});
        QCOMPARE(dialog->totals().adjusted, 0.0);
        // Only the new client's 400 counts. Neither the first client's bill of 3000 nor the
        // balance of 250 is carried over.
        QCOMPARE(field(dialog, "Pending Dues"), QStringLiteral("₹400.00"));
    }

    // Saving stores the payment and raises each adjusted bill by its own adjustment, in one go; then it
    // celebrates, says so over the opener and closes.
    void savingStoresThePaymentWithItsAdjustments_data()
    {
        // Each row gives the texts typed against the two bills, then the payment type and the
        // number of adjustment rows expected. The amount received is 500 each time.
        QTest::addColumn<QString>("firstAdjust");
        QTest::addColumn<QString>("secondAdjust");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("adjustmentRows");
        // 350 + 150 uses up the whole 500, so nothing is left as advance.
        QTest::newRow("both bills") << "350"
                                    << "150"
                                    << "Bill Adjustment" << qint64(2);
        // 350 of 500 is adjusted and 150 is left over, so the type is partial and the untouched
        // second bill gets no adjustment row.
        QTest::newRow("first bill") << "350"
                                    << ""
                                    << "Partial Adjustment" << qint64(1);
        QTest::newRow("no bill") << ""
                                 << ""
                                 << "Advance" << qint64(0);
    }

    void savingStoresThePaymentWithItsAdjustments()
    {
        QFETCH(QString, firstAdjust);
        QFETCH(QString, secondAdjust);
        // This local name hides the typing helper, which is why the calls below are written with a
        // leading "::".
        QFETCH(QString, type);
        QFETCH(qint64, adjustmentRows);
        const qint64 first = m_shop->addBill(m_client, {.number = "INV-1", .total = 1000, .date = QDate(2025, 3, 1)});
        const qint64 second = m_shop->addBill(m_client, {.number = "INV-2", .total = 1000, .date = QDate(2025, 3, 2)});
        PaymentEntryDialog* dialog = open(m_client);
        QTRY_COMPARE(dialog->duesTable()->rowCount(), 2);
        // The first line keeps its default mode of UPI and only the new one is set to Cash, so the
        // payment has two different modes.
        QTest::mouseClick(test::buttonLabelled(dialog, "Add Mode"), Qt::LeftButton);
        dialog->findChildren<QComboBox*>("mode").at(1)->setCurrentText("Cash");
        ::type(amountInputs(dialog).at(0), "300");
        ::type(amountInputs(dialog).at(1), "200");
        ::type(adjustInput(dialog, 0), firstAdjust);
        ::type(adjustInput(dialog, 1), secondAdjust);
        dialog->findChild<QPlainTextEdit*>("remarks")->setPlainText("Counter");
        // Both spies are set up before the press, since a spy records only the signals sent after
        // it was made.
        QSignalSpy celebrations(&m_shop->scope().appState().navigation(),
                                &shell::NavigationState::celebrationRequested);
        QSignalSpy finished(dialog, &QDialog::finished);

        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The press only starts the save, so the test waits for the dialog to finish before it
        // looks at the stored payment.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(celebrations.size(), 1);
        // The message is looked for on the host, because the dialog is closing and could not keep
        // it in view.
        QCOMPARE(lastMessage(m_host.get()), QStringLiteral("green: Payment Successful!"));

        const data::Payment stored = m_shop->scope().payments().page().pageRows.first();
        QCOMPARE(stored.amount, 500.0);
        // The modes are joined into one text in line order, each with its own amount, and 300 +
        // 200 gives the stored 500.
        QCOMPARE(stored.paymentMode, QStringLiteral("UPI (₹300.0), Cash (₹200.0)"));
        QCOMPARE(stored.type, type);
        QCOMPARE(stored.clientId, m_client);
        // The list names the new payer without a reload of every payment.
        QCOMPARE(m_shop->scope().payments().payer(m_client).value_or(data::Client{}).name,
                 QStringLiteral("Asha Traders"));
        QCOMPARE(stored.companyId, m_shop->companyId());
        QCOMPARE(stored.date, QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(stored.remarks, QStringLiteral("Counter"));
        QVERIFY(data::parseDateTimeText(stored.createdAt));
        QCOMPARE(m_shop->rowCount("payment_adjustments"), adjustmentRows);
        // Both bills start with nothing paid, so the paid amount afterwards is exactly what was
        // typed against each.
        QCOMPARE(m_shop->paidAmount(first), data::readAmount(firstAdjust));
        QCOMPARE(m_shop->paidAmount(second), data::readAmount(secondAdjust));
    }

    // The date comes from the picker as "yyyy-MM-dd"; a typed text that is no date is refused.
    void theDateMustBeADate()
    {
        PaymentEntryDialog* dialog = open(m_client);
        // A valid amount is entered first, so the date is the only thing left for the save to
        // refuse.
        type(amountInputs(dialog).first(), "100");
        dialog->dateField()->setText("17/03/2025");
        await(dialog->savePayment());
        QCOMPARE(lastMessage(dialog), QStringLiteral("red: Enter a valid date (yyyy-MM-dd)"));
        // The same text appears at the field as well as in the message bar.
        QCOMPARE(dialog->dateField()->message(), QStringLiteral("Enter a valid date (yyyy-MM-dd)"));
        QCOMPARE(m_shop->rowCount("payments"), 0);

        // The picker's result is kept and not awaited yet: it is complete only once the calendar
        // is answered, which the lines below do.
        auto picking = dialog->dateField()->pickDay();
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY((calendar = shownCalendar()) != nullptr);
        // The field still holds the refused text, so the picker starts at today instead.
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        calendar->setSelectedDate(QDate(2025, 2, 14));
        qobject_cast<QDialog*>(calendar->window())->accept();
        await(std::move(picking));
        QCOMPARE(dialog->dateField()->text(), QStringLiteral("2025-02-14"));

        // The refused save has left the dialog usable, and the picked date alone is enough for
        // this one to go through.
        await(dialog->savePayment());
        QCOMPARE(m_shop->scope().payments().page().pageRows.first().date, QStringLiteral("2025-02-14"));
    }

    void checksBeforeSaving_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        // The amount is valid here, so only the missing client can cause the refusal. The other
        // two rows have a client and fail on the amount.
        QTest::newRow("no client") << false << "100"
                                   << "red: Select a client";
        QTest::newRow("nothing paid") << true << ""
                                      << "red: Enter a valid amount > 0";
        QTest::newRow("not a number") << true << "abc"
                                      << "red: Enter a valid amount > 0";
    }

    void checksBeforeSaving()
    {
        QFETCH(bool, withClient);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        PaymentEntryDialog* dialog = open(withClient ? std::optional<qint64>(m_client) : std::nullopt);
        type(amountInputs(dialog).first(), amount);
        await(dialog->savePayment());
        QCOMPARE(lastMessage(dialog), message);
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_shop->rowCount("payments"), 0);
    }

    // A second press while the save runs stores nothing more; the button is disabled meanwhile.
    void aSecondPressWhileSavingDoesNothing()
    {
        PaymentEntryDialog* dialog = open(m_client);
        type(amountInputs(dialog).first(), "100");
        // The save runs up to its first wait and then returns here unfinished, so the button can
        // be checked in the middle of it.
        auto saving = dialog->savePayment();
        QVERIFY(!dialog->saveButton()->isEnabled());
        // The second call ends on its own while the first is still held, and the one stored row
        // shows that it wrote nothing.
        await(dialog->savePayment());
        await(std::move(saving));
        QCOMPARE(m_shop->rowCount("payments"), 1);
    }

    void aFailedSaveKeepsTheEntry()
    {
        PaymentEntryDialog* dialog = open(m_client);
        type(amountInputs(dialog).first(), "100");
        // Marking the database as restoring makes the save fail. The flag sits on the shared
        // instance, so it is cleared before the first check: a failing check leaves the test at
        // once and would leave it set for the tests that follow.
        data::AppDatabase::instance().setRestoring(true);
        await(dialog->savePayment());
        data::AppDatabase::instance().setRestoring(false);
        QCOMPARE(lastMessage(dialog), QStringLiteral("red: Failed to save payment"));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->saveButton()->isEnabled());
        // The typed amount is still there and the button is enabled again, so the user can press
        // Save once more without entering anything anew.
        QCOMPARE(dialog->entry().breakdown.first().amount, 100.0);
        QCOMPARE(m_shop->rowCount("payments"), 0);
    }

    // Side by side on a wide window, stacked on a narrow one, within the dialog's bounds.
    void arrangementFollowsTheWindow()
    {
        PaymentEntryDialog* dialog = open(std::nullopt);
        // The host is 1280 wide from init, which is enough for the two parts to stand side by
        // side.
        QVERIFY(dialog->isWide());
        QCOMPARE(dialog->maximumWidth(), 1000);
        // The window size is passed in directly, so the narrow layout is checked without resizing
        // the host.
        dialog->arrangeFor(800, 700);
        QVERIFY(!dialog->isWide());
        QCOMPARE(dialog->maximumWidth(), 500);
        QVERIFY(dialog->height() <= 700);
    }

private:
    // The host becomes the dialog's parent and owner, so the tests never delete it. It is returned
    // before its bills have loaded.
    PaymentEntryDialog* open(std::optional<qint64> clientId)
    {
        auto* dialog = new PaymentEntryDialog(m_shop->scope(), clientId, m_host.get());
        dialog->show();
        return dialog;
    }

    static QString field(const QWidget* dialog, const QString& label)
    {
        const ui::TextField* found = test::fieldLabelled<ui::TextField>(dialog, label);
        // A label that is not found gives a text no field would show, so the comparison fails with
        // a readable message instead of a null pointer being used.
        return found ? found->text() : QStringLiteral("<no field>");
    }

    // The host is declared after the shop and so is destroyed before it, the same order that
    // cleanup follows.
    std::unique_ptr<test::PaymentShop> m_shop;
    std::unique_ptr<QWidget> m_host;
    qint64 m_client = 0;
};

LARKMEND_TEST_MAIN(PaymentEntryDialogTest)
#include "tst_payment_entry_dialog.moc"
