/*
 * Follows a client's ledger from database rows to statement, screen and PDF. The statement starts
 * from the opening balance, sorts bills, payments and returns by date and carries a running
 * balance, where a positive amount is owed by the client. The first tests feed entries straight
 * into that calculation, and the next one loads them from a database holding rows that must not
 * count. The screen tests cover a filled, an empty and a failed ledger. The last two build the PDF
 * and search its extracted text.
 */
#include "await.h"
#include "company_session.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "pdf_reading.h"
#include "stored_rows.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "documents/document_output.h"
#include "parties/client_ledger_document.h"
#include "parties/client_ledger_screen.h"
#include "parties/client_statement.h"
#include "shell/app_state.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

using Kind = data::LedgerEntry::Kind;

// The id is only a placeholder for calculations that need no database. Tests that load rows
// replace it with the id of the inserted client.
data::Client client(double openingBalance = 0)
{
    data::Client client;
    client.id = 5;
    client.name = "Asha Traders";
    client.mobile = "9812345678";
    client.openingBalance = openingBalance;
    client.createdAt = {QDateTime(QDate(2024, 12, 1), QTime(9, 0))};
    return client;
}

// "type ref debit credit balance date" per row, as the screen's table reads them.
QStringList rowTexts(const QList<jobs::StatementRow>& rows)
{
    // Numbers are written in their shortest form, so 1000.0 reads "1000". The opening row has
    // neither reference nor date and keeps those places empty.
    QStringList texts;
    for (const jobs::StatementRow& row : rows)
        texts << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(row.type, row.ref)
                     .arg(row.debit)
                     .arg(row.credit)
                     .arg(row.balance)
                     .arg(row.displayDate);
    return texts;
}

} // namespace

class ClientLedgerTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the opening balance and the entries, then the expected texts and the final
    // balance, which equals the balance of the last row if there is one.
    void theStatementRunsTheBalanceFromTheOpeningBalance_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<QList<data::LedgerEntry>>("entries");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("outstanding");

        // A bill adds to the balance, while payments and returns reduce it: 1000 - 400 = 600, then
        // 600 - 100 = 500. The times of day are there to show that the displayed date drops them.
        const QList<data::LedgerEntry> example{
            {Kind::Invoice, "2025-01-05T10:00:00.000", "INV-1", "", 1000},
            {Kind::Payment, "2025-01-10", "Cash", "Bill Adjustment", 400},
            {Kind::SalesReturn, "2025-01-12T00:00:00.000", "7", "", 100},
        };
        // A payment puts its purpose in brackets after the type and its mode in the reference. A
        // return's number is padded to four digits, so "7" becomes CN-0007. The opening row
        // appears even at zero, because there are entries to follow.
        QTest::newRow("bill, payment, return")
            << 0.0 << example
            << QStringList{"Opening Balance||0|0|0|", "Invoice|INV-1|1000|0|1000|2025-01-05",
                           "Payment (Bill Adjustment)|Cash|0|400|600|2025-01-10",
                           "Sales Return|CN-0007|0|100|500|2025-01-12"}
            << 500.0;
        // mid(0, 1) takes the bill alone: 250 + 1000 = 1250.
        QTest::newRow("the opening balance counts")
            << 250.0 << example.mid(0, 1)
            << QStringList{"Opening Balance||250|0|250|", "Invoice|INV-1|1000|0|1250|2025-01-05"} << 1250.0;
        // A negative opening balance is shown as a positive credit of 250, while the running
        // balance keeps its sign. The row appears although there are no entries.
        QTest::newRow("the company owes an opening balance")
            << -250.0 << QList<data::LedgerEntry>{} << QStringList{"Opening Balance||0|250|-250|"} << -250.0;
        // The payment comes first in the input, but its date cannot be read, so it goes to the end
        // and its text is shown unchanged. The balance runs 0 - 20 = -20, then 280, then 230. A
        // return number of five digits needs no padding.
        QTest::newRow("sorted by date, unreadable dates last as stored")
            << 0.0
            << QList<data::LedgerEntry>{{Kind::Payment, "last Tuesday", "UPI", "Advance", 50},
                                        {Kind::Invoice, "2025-02-01T08:00:00.000", "INV-2", "", 300},
                                        {Kind::SalesReturn, "2025-01-20", "12345", "", 20}}
            << QStringList{"Opening Balance||0|0|0|", "Sales Return|CN-12345|0|20|-20|2025-01-20",
                           "Invoice|INV-2|300|0|280|2025-02-01", "Payment (Advance)|UPI|0|50|230|last Tuesday"}
            << 230.0;
        // The balance may drop below zero: 100 - 150 = -50, which the company then owes the
        // client.
        QTest::newRow("overpaid") << 0.0
                                  << QList<data::LedgerEntry>{{Kind::Invoice, "2025-01-05", "INV-1", "", 100},
                                                              {Kind::Payment, "2025-01-06", "Cash", "Advance", 150}}
                                  << QStringList{"Opening Balance||0|0|0|", "Invoice|INV-1|100|0|100|2025-01-05",
                                                 "Payment (Advance)|Cash|0|150|-50|2025-01-06"}
                                  << -50.0;
        // The payment at 09:15 is earlier than the bill at 17:30, yet the bill stays ahead of it,
        // so the day decides and not the time. The advance of the day before moves to the front:
        // -100, then 800, then -100.
        QTest::newRow("on one day the bill comes before the payment that paid it")
            << 0.0
            << QList<data::LedgerEntry>{{Kind::Invoice, "2025-03-02T17:30:00.000", "INV-9", "", 900},
                                        {Kind::Payment, "2025-03-01", "UPI", "Advance", 100},
                                        {Kind::Payment, "2025-03-02T09:15:00.000", "Cash", "Bill Adjustment", 900}}
            << QStringList{"Opening Balance||0|0|0|", "Payment (Advance)|UPI|0|100|-100|2025-03-01",
                           "Invoice|INV-9|900|0|800|2025-03-02", "Payment (Bill Adjustment)|Cash|0|900|-100|2025-03-02"}
            << -100.0;
        // With a zero opening balance and no entries even the opening row is left out. The screen
        // relies on such an empty list to show that there is nothing.
        QTest::newRow("nothing at all") << 0.0 << QList<data::LedgerEntry>{} << QStringList{} << 0.0;
    }

    void theStatementRunsTheBalanceFromTheOpeningBalance()
    {
        QFETCH(double, opening);
        QFETCH(QList<data::LedgerEntry>, entries);
        const jobs::ClientStatement statement = jobs::buildClientStatement(client(opening), entries);
        QTEST(rowTexts(statement.rows), "rows");
        QTEST(statement.outstandingBalance, "outstanding");
    }

    void onlyLiveFinalBillsOfTheClientCount()
    {
        test::DatabaseFixture fixture;
        const sqlite::Database db = fixture.database();
        const qint64 company = fixture.addCompany("Sharma Repairs");
        const qint64 other = fixture.addCompany("Other Shop");
        const qint64 asha = test::addClient(db, company, "Asha Traders");
        const qint64 ravi = test::addClient(db, company, "Ravi Kumar");
        // Each bill is over the same 1000, so one that is counted by mistake moves the balance by
        // that much and adds a row of its own.
        const auto bill = [&](qint64 companyId, qint64 clientId, const QString& number, int deleted, int draft) {
            await(db.insert("invoices", {{"company_id", companyId},
                                         {"client_id", clientId},
                                         {"invoice_number", number},
                                         {"total_amount", 1000.0},
                                         {"date", "2025-01-05T10:00:00.000"},
                                         {"is_deleted", deleted},
                                         {"is_draft", draft}}));
        };
        // This is the only bill that may appear. Each of the others differs from it in one
        // respect: deleted, draft, another client or another company.
        bill(company, asha, "INV-1", 0, 0);
        bill(company, asha, "INV-DELETED", 1, 0);
        bill(company, asha, "INV-DRAFT", 0, 1);
        bill(company, ravi, "INV-RAVI", 0, 0);
        bill(other, asha, "INV-OTHER", 0, 0); // a row of another company naming this client's id
        await(db.insert("payments", {{"company_id", company},
                                     {"client_id", asha},
                                     {"amount", 400.0},
                                     {"payment_mode", "Cash"},
                                     {"date", "2025-01-10"},
                                     {"type", "Bill Adjustment"},
                                     {"created_at", "2025-01-10T09:00:00.000"}}));
        // The insert returns the id of the new row, from which the credit note number in the
        // expected text is made.
        const qint64 returned = await(db.insert("sales_returns", {{"company_id", company},
                                                                  {"client_id", asha},
                                                                  {"return_date", "2025-01-12T00:00:00.000"},
                                                                  {"total_refund", 100.0}}));

        // client() comes with a fixed id, so the real one has to be set or the load would look for
        // another client's rows.
        data::Client stored = client();
        stored.id = asha;
        const jobs::ClientStatement statement = await(jobs::loadClientStatement(data::CompanyId(company), stored));
        QCOMPARE(rowTexts(statement.rows),
                 (QStringList{"Opening Balance||0|0|0|", "Invoice|INV-1|1000|0|1000|2025-01-05",
                              "Payment (Bill Adjustment)|Cash|0|400|600|2025-01-10",
                              "Sales Return|" + jobs::creditNoteNumber(returned) + "|0|100|500|2025-01-12"}));
        // 1000 billed, less 400 paid and 100 returned.
        QCOMPARE(statement.outstandingBalance, 500.0);
    }

    void theScreenShowsTheStatementAndItsBalance()
    {
        // Locals are destroyed in reverse order, so the screen goes first, then the session and
        // last the database.
        test::DatabaseFixture fixture;
        test::CompanySession session;
        const sqlite::Database db = fixture.database();
        data::Client stored = client();
        stored.id = test::addClient(db, session.companyId(), "Asha Traders");
        // The flags for deleted and draft are left to the table's defaults, and the bill counts as
        // live and final.
        await(db.insert("invoices", {{"company_id", session.companyId()},
                                     {"client_id", *stored.id},
                                     {"invoice_number", "INV-1"},
                                     {"total_amount", 1000.0},
                                     {"date", "2025-01-05T10:00:00.000"}}));

        jobs::ClientLedgerScreen screen(session.scope().session(), session.scope().pcSettings(), stored);
        screen.resize(900, 600);
        screen.show();
        // The ledger is read asynchronously, so labels and table are checked only after loading
        // has ended.
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.findChild<QLabel*>("title")->text(), QStringLiteral("Ledger: Asha Traders"));
        QCOMPARE(screen.findChild<QLabel*>("outstandingBalance")->text(), QStringLiteral("₹1000.00"));
        const QAbstractItemModel* table = screen.findChild<QTableView*>("ledgerTable")->model();
        // The opening balance takes row 0, although it is zero, and the bill follows in row 1.
        QCOMPARE(table->rowCount(), 2);
        // Column 3 is the debit and column 4 the credit, where a zero is shown as a dash. Column 5
        // is the balance, coloured red here because the client owes money.
        QCOMPARE(table->index(1, 3).data().toString(), QStringLiteral("1000.00"));
        QCOMPARE(table->index(1, 4).data().toString(), QStringLiteral("-"));
        QCOMPARE(table->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(239, 68, 68));
        QVERIFY(screen.findChild<QPushButton*>("exportPdf")->isEnabled());
        QVERIFY(!screen.findChild<QLabel*>("noTransactions")->isVisible());
    }

    // The client has an opening balance of zero and no entries, so the statement has no rows. That
    // brings up the notice and disables the export, while the balance still reads zero.
    void aClientWithoutTransactionsHasNothingToExport()
    {
        test::DatabaseFixture fixture;
        test::CompanySession session;
        data::Client stored = client();
        stored.id = test::addClient(fixture.database(), session.companyId(), "Asha Traders");
        jobs::ClientLedgerScreen screen(session.scope().session(), session.scope().pcSettings(), stored);
        screen.show();
        QTRY_VERIFY(!screen.isLoading());
        QVERIFY(screen.findChild<QLabel*>("noTransactions")->isVisible());
        QCOMPARE(screen.findChild<QLabel*>("outstandingBalance")->text(), QStringLiteral("₹0.00"));
        QVERIFY(!screen.findChild<QPushButton*>("exportPdf")->isEnabled());
    }

    void aFailedReadShowsWhyInsteadOfSpinning()
    {
        test::DatabaseFixture fixture;
        test::CompanySession session;
        test::ConsoleCapture console;
        // While the database is marked as restoring, reads fail. The mark is set before the screen
        // exists, so that its first load already meets it.
        data::AppDatabase::instance().setRestoring(true);
        jobs::ClientLedgerScreen screen(session.scope().session(), session.scope().pcSettings(), client());
        screen.show();
        QTRY_VERIFY(!screen.isLoading());
        // The database object is shared by the whole process, so the mark is removed as soon as
        // the load has ended; later tests need to read again.
        data::AppDatabase::instance().setRestoring(false);
        const QLabel* failure = screen.findChild<QLabel*>("ledgerFailure");
        QVERIFY(failure->isVisible());
        QVERIFY(failure->text().startsWith("Failed to load the ledger: "));
        // The failure is also written to the console, which the capture has recorded since before
        // the load.
        QVERIFY(console.lines().join('\n').contains("Error loading client ledger: "));
        QVERIFY(!screen.findChild<QPushButton*>("exportPdf")->isEnabled());
    }

    void theDocumentRunsOverPagesAndEndsWithTheTotal()
    {
        data::Company company;
        company.name = "Sharma Repairs";
        // The rows are made by hand instead of through buildClientStatement(), since only their
        // number and the printed text matter here. Sixty bills do not fit on one page.
        QList<jobs::StatementRow> rows;
        double balance = 0;
        for (int i = 1; i <= 60; ++i) {
            balance += 1000;
            // The remainder keeps the seconds between 00 and 59, so bill 60 gets "00" and stays a
            // readable time. Two digits with a leading zero turn 1 into "01".
            rows.append({.date = QStringLiteral("2025-01-05T10:00:%1.000").arg(i % 60, 2, 10, QChar('0')),
                         .type = "Invoice",
                         .ref = QStringLiteral("INV-%1").arg(i),
                         .debit = 1000,
                         .balance = balance});
        }
        // The payment comes after the loop, so it lands on the last page, where the checks on the
        // debit dash and the total look for it.
        rows.append({.date = "2025-03-01",
                     .type = "Payment (Advance)",
                     .ref = "Cash",
                     .credit = 500,
                     .balance = balance - 500});
        // 60 bills of 1000 make 60000, and the payment of 500 leaves 59500, passed both in the
        // last row and as the total.
        const QByteArray pdf = await(jobs::buildClientLedgerPdf(client(), company, rows, balance - 500));
        const QStringList pages = test::pdfPageTexts(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(pages[page].contains("CLIENT LEDGER"));
            // The footer names the total number of pages, so it must agree with the count found in
            // the finished file.
            QVERIFY(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
        }
        QVERIFY(pages.first().contains("LEDGER"));
        QVERIFY(pages.first().contains("Asha Traders"));
        QVERIFY(pages.first().contains("Ref No"));
        // The document prints the date as stored, with its time, unlike the displayed date in the
        // statement, which stops at the day.
        QVERIFY(pages.first().contains("2025-01-05T10:00:01.000"));
        const QString last = pages.last();
        QVERIFY(last.contains("Total Outstanding Balance:"));
        QVERIFY(last.contains("₹ 59500.00"));
        QVERIFY(last.contains("Authorized Signatory"));
        // The total belongs below the entries, so it must come after the last bill in the text of
        // the page.
        QVERIFY(last.indexOf("INV-60") < last.indexOf("Total Outstanding Balance:"));
        // A payment prints a dash for the debit and the amount as the credit.
        QVERIFY(last.contains(QRegularExpression("Cash\\s+-\\s+₹ 500.00")));
        // Spaces in the client's name turn into underscores. The second name shows that a slash is
        // kept as it is.
        QCOMPARE(jobs::clientLedgerFileName(client()), QStringLiteral("Ledger_Asha_Traders.pdf"));
        data::Client slashed = client();
        slashed.name = "A/B Stores";
        QCOMPARE(jobs::clientLedgerFileName(slashed), QStringLiteral("Ledger_A/B_Stores.pdf"));
    }

    void theExampleLedgerPrintsItsOutstandingBalance()
    {
        data::Company company;
        company.name = "Sharma Repairs";
        // These are the entries of the first statement example, now taken through to the PDF. This
        // shows that the rows and the balance of a calculated statement can be handed on as they
        // are.
        const jobs::ClientStatement statement =
            jobs::buildClientStatement(client(), {{Kind::Invoice, "2025-01-05T10:00:00.000", "INV-1", "", 1000},
                                                  {Kind::Payment, "2025-01-10", "Cash", "Bill Adjustment", 400},
                                                  {Kind::SalesReturn, "2025-01-12", "7", "", 100}});
        const QByteArray pdf =
            await(jobs::buildClientLedgerPdf(client(), company, statement.rows, statement.outstandingBalance));
        // The pages are joined, so the searches do not depend on where a page ends.
        const QString text = test::pdfPageTexts(pdf).join('\n');
        QVERIFY(text.contains("CN-0007"));
        QVERIFY(text.contains("Payment (Bill Adjustment)"));
        QVERIFY(text.contains("₹ 500.00"));
        // An opening row and three entries fit on a single page.
        QVERIFY(text.contains("Page 1 of 1"));
    }
};

LARKMEND_TEST_MAIN(ClientLedgerTest)
#include "tst_client_ledger.moc"
