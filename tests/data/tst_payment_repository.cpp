/*
 * Checks how payments and their adjustments move the paid amounts of bills, and how a client's
 * dues, account sums and payers are read back. Each test starts with two companies, each holding a
 * client, and with three bills of which 100 is already paid. It writes through the repository,
 * then compares what the repository returns with what direct SQL finds in the tables. Company ids
 * go into the calls throughout, so several tests also prove that one company can neither see nor
 * change the rows of the other.
 */
#include "await.h"
#include "record_keys.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/company_records.h"
#include "data/payment_repository.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The date is fixed at 2025-03-04, and later checks lean on it: an edit to 2025-03-05 must show,
// and a refused edit must leave this day in place.
data::Payment payment(qint64 companyId, qint64 clientId, double amount, const QString& mode, const QString& type,
                      const QString& createdAt = QStringLiteral("2025-03-04T10:00:00.000"))
{
    data::Payment payment;
    payment.companyId = companyId;
    payment.clientId = clientId;
    payment.amount = amount;
    payment.paymentMode = mode;
    payment.date = QStringLiteral("2025-03-04");
    payment.type = type;
    payment.createdAt = createdAt;
    return payment;
}

// Reduces payments to their modes, so a whole list can be compared in one check. That identifies a
// payment only while the payments in a test use different modes, such as Cash and UPI.
QStringList modes(const QList<data::Payment>& payments)
{
    return test::keysOf(payments, &data::Payment::paymentMode);
}

} // namespace

// Qt Test runs the private slots as tests, feeds a slot from the rows of its _data twin, and calls
// init again before each row. The ids below are therefore set afresh for every run, and no test
// may rely on rows left by another.
class PaymentRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // Hides the init of the base class, so that one has to be called by hand, and first: the
    // company ids and the database used below come from it. Clients precede bills because each
    // bill stores the id of its client.
    void init()
    {
        TwoCompanyTest::init();
        m_client = test::addClient(m_db, m_company, "Asha Traders");
        m_otherClient = test::addClient(m_db, m_other, "Ravi Kumar");
        m_bill = addBill(m_company, m_client, "INV-1");
        m_secondBill = addBill(m_company, m_client, "INV-2");
        // Has the same number as the first bill of the other company, so a lookup by number alone
        // would confuse the two.
        m_otherBill = addBill(m_other, m_otherClient, "INV-1");
    }

    // One payment of 500 is split over two bills as 350 and 150. Each bill starts at 100 paid, so
    // they must end at 450 and 250. The mode text splits the same 500 differently, as 300 and 200,
    // and has no bearing on the bills.
    void adjustmentsRaiseTheirBills()
    {
        const data::PaymentRepository repository;
        const qint64 id = await(repository.insertPaymentWithAdjustments(
            payment(m_company, m_client, 500.0, "UPI (₹300.0), Cash (₹200.0)", "Bill Adjustment"),
            {{.invoiceId = m_bill, .amountAdjusted = 350.0}, {.invoiceId = m_secondBill, .amountAdjusted = 150.0}}));

        QCOMPARE(paidAmount(m_bill), 450.0);
        QCOMPARE(paidAmount(m_secondBill), 250.0);
        // The breakup has one row per adjusted bill and joins the adjusted amount with the bill's
        // own number and total, hence 1000 beside an adjustment of 150.
        const sqlite::Rows breakup = await(repository.loadPaymentBreakup(m_company, data::Id<data::Payment>(id)));
        QCOMPARE(breakup.size(), 2);
        QCOMPARE(breakup[0].value("invoice_number").toString(), QStringLiteral("INV-1"));
        QCOMPARE(breakup[0].value("amount_adjusted").toDouble(), 350.0);
        QCOMPARE(breakup[1].value("total_amount").toDouble(), 1000.0);
        // Another company sees nothing of it.
        QVERIFY(await(repository.loadPaymentBreakup(m_other, data::Id<data::Payment>(id))).isEmpty());
    }

    void aFailingAdjustmentStoresNothing_data()
    {
        QTest::addColumn<bool>("othersBill"); // else a bill id with no row
        QTest::newRow("missing bill") << false;
        QTest::newRow("another company's bill") << true;
    }

    // The good adjustment comes first and the bad one second, so the failure strikes after there
    // is something to undo. Without a rollback the first bill would stay at 450 and the payment
    // row would remain.
    void aFailingAdjustmentStoresNothing()
    {
        QFETCH(bool, othersBill);
        // The two cases differ in kind: 9999 matches no invoice, while the other id is a real
        // invoice that belongs to the wrong company. Both must be refused alike.
        const qint64 second = othersBill ? m_otherBill : 9999;
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            await(data::PaymentRepository().insertPaymentWithAdjustments(
                payment(m_company, m_client, 500.0, "Cash (₹500.0)", "Bill Adjustment"),
                {{.invoiceId = m_bill, .amountAdjusted = 350.0}, {.invoiceId = second, .amountAdjusted = 150.0}})));
        QCOMPARE(rowCount("payments"), 0);
        QCOMPARE(rowCount("payment_adjustments"), 0);
        QCOMPARE(paidAmount(m_bill), 100.0);
        QCOMPARE(paidAmount(m_otherBill), 100.0);
    }

    void deleteReversesTheAdjustments_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("adjusted"); // against the first bill; 0 for none
        QTest::addColumn<double>("paidAfterDelete");
        // The last column leaves out the second payment of 50, which the test adds itself.
        QTest::newRow("partial adjustment") << "Partial Adjustment" << 350.0 << 100.0;
        QTest::newRow("advance") << "Advance" << 0.0 << 100.0;
    }

    // Traced for the partial adjustment: the bill goes from 100 to 450, then to 500 with the
    // second payment, and deleting the first takes 350 off again, leaving 150. The advance never
    // touches the bill, so its delete must leave the 150 as it is.
    void deleteReversesTheAdjustments()
    {
        QFETCH(QString, type);
        QFETCH(double, adjusted);
        QFETCH(double, paidAfterDelete);
        const data::PaymentRepository repository;
        QList<data::PaymentAdjustment> adjustments;
        // An advance passes an empty list rather than an adjustment of zero, so it is stored with
        // no adjustment row.
        if (adjusted > 0)
            adjustments << data::PaymentAdjustment{.invoiceId = m_bill, .amountAdjusted = adjusted};
        const qint64 id = await(
            repository.insertPaymentWithAdjustments(payment(m_company, m_client, 500.0, "Cash", type), adjustments));
        // Another payment on the same bill stays settled.
        await(repository.insertPaymentWithAdjustments(payment(m_company, m_client, 50.0, "UPI", "Bill Adjustment"),
                                                      {{.invoiceId = m_bill, .amountAdjusted = 50.0}}));

        await(repository.deletePaymentWithReversal(m_company, data::Id<data::Payment>(id)));
        QCOMPARE(paidAmount(m_bill), paidAfterDelete + 50.0);
        QCOMPARE(modes(await(repository.listPaymentsPage(m_company, 0, QString()))), QStringList{"UPI"});
        // The one row left belongs to the UPI payment, so the delete removes the adjustments of
        // its own payment and no others.
        QCOMPARE(rowCount("payment_adjustments"), 1);
    }

    void anotherCompanysPaymentIsLeftAlone()
    {
        const data::PaymentRepository repository;
        const qint64 theirs = await(
            repository.insertPaymentWithAdjustments(payment(m_other, m_otherClient, 300.0, "Cash", "Bill Adjustment"),
                                                    {{.invoiceId = m_otherBill, .amountAdjusted = 300.0}}));

        // Aimed at a payment the company does not hold, both fail rather than pass for done.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 await(repository.updatePaymentDetails(m_company, data::Id<data::Payment>(theirs),
                                                                       "Cheque", "2025-01-01", "changed")));
        QVERIFY_THROWS_EXCEPTION(
            std::exception, await(repository.deletePaymentWithReversal(m_company, data::Id<data::Payment>(theirs))));

        // Read back as the owning company, since listing for the first company would not show this
        // payment whether or not it had changed. The bill must still stand at 100 + 300 = 400.
        const QList<data::Payment> kept = await(repository.listPaymentsPage(m_other, 0, QString()));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().paymentMode, QStringLiteral("Cash"));
        QCOMPARE(kept.first().date, QStringLiteral("2025-03-04"));
        QCOMPARE(paidAmount(m_otherBill), 400.0);
        QCOMPARE(rowCount("payment_adjustments"), 1);
    }

    // Mode, date and remarks may change, but amount, type and the settled bill may not. The bill
    // goes from 100 to 600 on insert and has to stay there after the edit.
    void detailsEditChangesNoAmount()
    {
        const data::PaymentRepository repository;
        const qint64 id =
            await(repository.insertPaymentWithAdjustments(payment(m_company, m_client, 500.0, "UPI", "Bill Adjustment"),
                                                          {{.invoiceId = m_bill, .amountAdjusted = 500.0}}));
        await(repository.updatePaymentDetails(m_company, data::Id<data::Payment>(id), "Cash", "2025-03-05", ""));

        const data::Payment edited = await(repository.listPaymentsPage(m_company, 0, QString())).first();
        QCOMPARE(edited.paymentMode, QStringLiteral("Cash"));
        QCOMPARE(edited.date, QStringLiteral("2025-03-05"));
        QCOMPARE(edited.remarks, QString());
        QCOMPARE(edited.amount, 500.0);
        QCOMPARE(edited.type, QStringLiteral("Bill Adjustment"));
        QCOMPARE(paidAmount(m_bill), 600.0);
    }

    // Only live, final bills with something still to pay are open, oldest first; the opening balance comes along.
    void duesListOnlyOpenBills()
    {
        const sqlite::Database db = m_fixture->database();
        await(db.rawUpdate("UPDATE clients SET opening_balance = 250.5 WHERE id = ?", {m_client}));
        // Makes the first bill the later one, against the order of insertion. The expected INV-2
        // before INV-1 then proves sorting by date and not by id.
        await(db.rawUpdate("UPDATE invoices SET date = '2025-03-09T10:00:00.000' WHERE id = ?", {m_bill}));
        // From here each added bill breaks exactly one condition: fully paid, draft, deleted, or
        // owned by another client. If one turns up in the list, its number tells which filter
        // failed.
        const qint64 settled = addBill(m_company, m_client, "INV-3");
        await(db.rawUpdate("UPDATE invoices SET paid_amount = total_amount WHERE id = ?", {settled}));
        const qint64 draft = addBill(m_company, m_client, "DRAFT-1");
        await(db.rawUpdate("UPDATE invoices SET is_draft = 1 WHERE id = ?", {draft}));
        const qint64 deleted = addBill(m_company, m_client, "INV-4");
        await(db.rawUpdate("UPDATE invoices SET is_deleted = 1 WHERE id = ?", {deleted}));
        addBill(m_company, test::addClient(m_db, m_company, "Walk-in"), "INV-5");

        const data::ClientDues dues =
            await(data::PaymentRepository().loadClientDues(m_company, data::Id<data::Client>(m_client)));
        QCOMPARE(dues.openingBalance, 250.5);
        QStringList numbers;
        for (const data::OpenBill& bill : dues.bills)
            numbers << bill.invoiceNumber;
        QCOMPARE(numbers, (QStringList{"INV-2", "INV-1"}));
        // The oldest open bill still owes 1000 - 100 = 900.
        QCOMPARE(dues.bills.first().totalAmount - dues.bills.first().paidAmount, 900.0);
        // Another company's client has no dues here.
        const data::ClientDues none =
            await(data::PaymentRepository().loadClientDues(m_company, data::Id<data::Client>(m_otherClient)));
        QCOMPARE(none.openingBalance, 0.0);
        QVERIFY(none.bills.isEmpty());
    }

    // The account sums leave out deleted and draft bills.
    void accountSumsCountLiveFinalBills()
    {
        const sqlite::Database db = m_fixture->database();
        const qint64 draft = addBill(m_company, m_client, "DRAFT-1");
        await(db.rawUpdate("UPDATE invoices SET is_draft = 1 WHERE id = ?", {draft}));
        const qint64 deleted = addBill(m_company, m_client, "INV-4");
        await(db.rawUpdate("UPDATE invoices SET is_deleted = 1 WHERE id = ?", {deleted}));
        await(data::PaymentRepository().insertPaymentWithAdjustments(
            payment(m_company, m_client, 300.0, "Cash", "Advance"), {}));
        await(db.rawInsert("INSERT INTO sales_returns (company_id, client_id, invoice_id, return_date, total_refund) "
                           "VALUES (?, ?, ?, '2025-03-05', 120.0)",
                           {m_company, m_client, m_bill}));

        const data::ClientAccountSums sums =
            await(data::PaymentRepository().sumClientAccount(m_company, data::Id<data::Client>(m_client)));
        // Only INV-1 and INV-2 count, 2 x 1000; with the draft and the deleted bill it would be
        // 4000. The refund is reported on its own and not taken off this sum.
        QCOMPARE(sums.billed, 2000.0);
        // Comes from the payment of 300 alone. The 100 marked as paid on each bill has no payment
        // row behind it and is not added.
        QCOMPARE(sums.paid, 300.0);
        QCOMPARE(sums.refunded, 120.0);
    }

    // A client counts as a payer through having a payment, not through being live: the deleted one
    // with a payment is listed, the live one without is not.
    void payersKeepDeletedClients()
    {
        await(data::PaymentRepository().insertPaymentWithAdjustments(
            payment(m_company, m_client, 300.0, "Cash", "Advance"), {}));
        await(m_fixture->database().rawUpdate("UPDATE clients SET is_deleted = 1 WHERE id = ?", {m_client}));
        test::addClient(m_db, m_company, "Never Paid");

        const QList<data::Client> payers = await(data::PaymentRepository().listPayers(m_company));
        QCOMPARE(payers.size(), 1);
        QCOMPARE(payers.first().name, QStringLiteral("Asha Traders"));
    }

private:
    // A bill of 1000 with 100 paid.
    qint64 addBill(qint64 companyId, qint64 clientId, const QString& number)
    {
        data::Invoice bill;
        bill.companyId = companyId;
        bill.clientId = clientId;
        bill.invoiceNumber = number;
        bill.totalAmount = 1000.0;
        bill.paidAmount = 100.0;
        bill.date = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
        return await(m_fixture->database().insert("invoices", bill.toRow()));
    }

    // Reads the column by SQL, so the check does not depend on the repository under test. The id
    // must be that of a stored invoice, because the first row is taken without a test for an empty
    // result.
    double paidAmount(qint64 billId)
    {
        const sqlite::Rows rows =
            await(m_fixture->database().rawQuery("SELECT paid_amount FROM invoices WHERE id = ?", {billId}));
        return rows.first().value("paid_amount").toDouble();
    }

    // Counts the rows of all companies together. The table name is joined into the text because
    // SQL placeholders stand for values and cannot name a table.
    qint64 rowCount(const QString& table)
    {
        return await(m_fixture->database().rawQuery("SELECT COUNT(*) AS n FROM " + table))
            .first()
            .value("n")
            .toLongLong();
    }

    qint64 m_client = 0;
    qint64 m_otherClient = 0;
    qint64 m_bill = 0;
    qint64 m_secondBill = 0;
    qint64 m_otherBill = 0;
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, or its meta-object is undefined at link time.
LARKMEND_TEST_GUILESS_MAIN(PaymentRepositoryTest)
#include "tst_payment_repository.moc"
