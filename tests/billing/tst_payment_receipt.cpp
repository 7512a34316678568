/*
 * Builds receipt PDFs for payments stored in a test shop and reads them back, as page text and as
 * the decoded UPI code. storePayment() writes the row and returns the payment with its id, and
 * build() passes it on with a client and a company put together by the test. The balance printed
 * on the receipt depends on the shop's stored bills, payments and refunds, so these must be in
 * place before build() is called.
 */
#include "payment_shop.h"
#include "pdf_reading.h"
#include "test_registry.h"

#include "billing/payment_receipt_document.h"
#include "data/app_database.h"
#include "data/payment_repository.h"
#include "data/payments_state.h"
#include "shell/app_state.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class PaymentReceiptTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_shop = std::make_unique<test::PaymentShop>();
        // The opening balance of 1000 enters every expected total below, and build() repeats it in
        // the client it makes, so the two must change together.
        m_clientId = m_shop->addClient("Asha Traders", 1000.0);
        m_company = *m_shop->scope().session().currentCompany();
        // The UPI id is set on the test's own copy of the company, which is the one build() hands
        // over.
        m_company.upiId = QStringLiteral("sharma@upi");
    }

    void cleanup() { m_shop.reset(); }

    // Opening 1000 + bills 5000 - payments 3000 - a refund of 500: 2500 payable, in the UPI code too. Drafts,
    // deleted bills and other clients' rows do not count.
    void theReceiptSaysWhatIsStillOwed()
    {
        m_shop->addBill(m_clientId, {.number = "INV-1", .total = 3000});
        m_shop->addBill(m_clientId, {.number = "INV-2", .total = 2000});
        m_shop->addBill(m_clientId, {.number = "DRAFT-1", .total = 700, .draft = true});
        m_shop->addBill(m_clientId, {.number = "INV-3", .total = 300, .deleted = true});
        m_shop->addBill(m_shop->addClient("Walk-in"), {.number = "INV-4", .total = 900});
        // Only the second payment gets a receipt. The first is there for the balance, which covers
        // all the client's payments: 2000 + 1000 = 3000.
        const data::Payment earlier = storePayment(2000.0, "Cash (₹2000.0)");
        const data::Payment payment = storePayment(1000.0, "UPI (₹1000.0)", "Balance settled");
        // The refund is tied to no bill (invoice_id is NULL) and must still lower the balance.
        await(m_shop->database().rawInsert(
            "INSERT INTO sales_returns (company_id, client_id, invoice_id, return_date, total_refund) "
            "VALUES (?, ?, NULL, '2025-03-06', 500.0)",
            {m_shop->companyId(), m_clientId}));
        Q_UNUSED(earlier);

        const QByteArray pdf = build(payment);
        const QString text = test::pdfPageTexts(pdf).join("\n");
        // The mode line is the stored text without its brackets, hence ₹1000.0, while the amount
        // received is formatted from the number with two decimals.
        for (const QString& expected :
             {QString("PAYMENT RECEIPT"), QString("Received From:"), QString("Asha Traders"),
              QString("Date: 04 Mar 2025"), QString("Mode: UPI ₹1000.0"), QString("AMOUNT RECEIVED: ₹1000.00"),
              QString("Remarks: Balance settled"), QString("Total Payable: ₹2500.00"), QString("Authorized Signatory")})
            QVERIFY2(text.contains(expected), qPrintable(expected + " missing from:\n" + text));
        // The payee name is percent-encoded, so its blank becomes %20, and the amount must agree
        // with the payable line.
        QCOMPARE(test::decodeOnlyCodeOnPage(pdf, 0),
                 QStringLiteral("upi://pay?pa=sharma@upi&pn=Sharma%20Repairs&am=2500.00&cu=INR"));
        QCOMPARE(billing::paymentReceiptFileName(payment), QStringLiteral("PaymentReceipt_%1.pdf").arg(*payment.id));
    }

    // The payable line rounds to whole rupees; the UPI code asks for the balance as it is.
    void theUpiCodeAsksForTheUnroundedBalance()
    {
        // 1000 opening + 734.50 billed - 500 paid leaves 1234.50, a half rupee that the printed
        // line rounds up to 1235.
        m_shop->addBill(m_clientId, {.number = "INV-1", .total = 734.5});
        const QByteArray pdf = build(storePayment(500.0, "Cash"));
        const QString text = test::pdfPageTexts(pdf).join("\n");
        QVERIFY(text.contains("Total Payable: ₹1235.00"));
        QVERIFY(text.contains("Mode: Cash"));
        QCOMPARE(test::decodeOnlyCodeOnPage(pdf, 0),
                 QStringLiteral("upi://pay?pa=sharma@upi&pn=Sharma%20Repairs&am=1234.50&cu=INR"));
    }

    // Several modes are listed one a line; a client who paid more than owed gets no UPI code.
    void severalModesAndNothingOwed()
    {
        // There are no bills here, so the balance is 1000 - 1500 = -500.
        const QByteArray pdf = build(storePayment(1500.0, "UPI (₹500.0), Cash (₹1000.0)"));
        const QString text = test::pdfPageTexts(pdf).join("\n");
        QVERIFY(text.contains("Payment Modes:"));
        QVERIFY(text.contains("UPI:"));
        QVERIFY(text.contains("₹500.0"));
        QVERIFY(text.contains("Cash:"));
        QVERIFY(text.contains("₹1000.0"));
        // "Payment Modes:" does not contain "Mode: ", so this fails only if the line for a single
        // mode is printed too.
        QVERIFY(!text.contains("Mode: "));
        QVERIFY(text.contains("Total Payable: ₹-500.00"));
        QVERIFY(!text.contains("Scan to Pay"));
        // An empty result stands for a page without a code.
        QCOMPARE(test::decodeOnlyCodeOnPage(pdf, 0), QString());
    }

    // A balance below half a paisa is nothing owed: green, and no UPI code asking for ₹0.00.
    void aBalanceSettledToThePaisaOwesNothing()
    {
        // The bill comes to 141.3404, so 1000 + 141.3404 - 1141.34 leaves about 0.0004, which is
        // above zero but far below half a paisa.
        m_shop->addBill(m_clientId, {.number = "INV-1", .total = 119.78 * 1.18});
        const QByteArray pdf = build(storePayment(1141.34, "Cash"));
        const QString text = test::pdfPageTexts(pdf).join("\n");
        QVERIFY(text.contains("Total Payable: ₹0.00"));
        QVERIFY(!text.contains("Scan to Pay"));
        QCOMPARE(test::decodeOnlyCodeOnPage(pdf, 0), QString());
    }

    // A balance that could not be read is left out rather than printed as nothing owed.
    void aFailedBalanceLeavesThePayableOut()
    {
        data::Payment payment = storePayment(100.0, "Cash");
        // Only the copy in memory is changed. A date that cannot be parsed makes the receipt print
        // today's date instead.
        payment.date = QStringLiteral("last Tuesday");
        // Switched on after the payment is stored, as the insert needs the database, so that just
        // the balance read fails.
        data::AppDatabase::instance().setRestoring(true);
        const QByteArray pdf = build(payment);
        // Switched off before the first check: a failed QVERIFY returns at once, and the flag
        // would then stay set on the shared instance for the tests that follow.
        data::AppDatabase::instance().setRestoring(false);
        const QString text = test::pdfPageTexts(pdf).join("\n");
        QVERIFY(text.contains("AMOUNT RECEIVED: ₹100.00"));
        QVERIFY(!text.contains("Total Payable"));
        QVERIFY(text.contains("Date: " + QDate::currentDate().toString("dd MMM yyyy")));
    }

private:
    // The payment is stored without adjustments, so no bill's paid amount changes and the balance
    // moves only through the payment itself. The id is filled in after the insert, because the
    // receipt's file name is made from it.
    data::Payment storePayment(double amount, const QString& mode, const QString& remarks = {})
    {
        data::Payment payment;
        payment.companyId = m_shop->companyId();
        payment.clientId = m_clientId;
        payment.amount = amount;
        payment.paymentMode = mode;
        payment.date = QStringLiteral("2025-03-04");
        payment.remarks = remarks;
        payment.type = QStringLiteral("Advance");
        payment.createdAt = QStringLiteral("2025-03-04T10:00:00.000");
        payment.id = await(data::PaymentRepository().insertPaymentWithAdjustments(payment, {}));
        return payment;
    }

    QByteArray build(const data::Payment& payment)
    {
        data::Client client;
        client.id = m_clientId;
        client.name = QStringLiteral("Asha Traders");
        client.openingBalance = 1000.0;
        return await(billing::buildPaymentReceiptPdf(m_shop->scope().payments(), client, m_company, payment));
    }

    std::unique_ptr<test::PaymentShop> m_shop;
    qint64 m_clientId = 0;
    data::Company m_company;
};

LARKMEND_TEST_MAIN(PaymentReceiptTest)
#include "tst_payment_receipt.moc"
