/*
 * Tests the client upload in its two stages: checking spreadsheet rows into clients or failure
 * texts, then handing the accepted clients to a store. Most cases call the row check directly with
 * rows built in memory, a header as row 1 and the row under test as row 2, which is why the
 * expected texts say "Row 2". Workbook bytes are used only where the file itself is the subject.
 * The import gets a fake store that records what it was offered and can report fewer clients or
 * throw, so no database is involved.
 */
#include "await.h"
#include "test_registry.h"
#include "zip_archive.h"

#include "jobs/client_upload.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/country_states.h"

#include <QtTest>

using namespace larkmend;
using larkmend::data::Client;
using larkmend::test::await;

namespace {

// The order is the upload's column order, and the tests address columns by these indexes: 0 is the
// name, 3 the state, 7 the DOB and 9 the source.
const QStringList kHeader = {"Name",    "Type",  "Mobile", "State",           "Email",
                             "Address", "GSTIN", "DOB",    "Opening Balance", "Source"};
// Several values are valid but not in their stored form: lower-case type, GSTIN and source, and
// spaces around the balance. Each accepted case built on this row thus also checks that they are
// normalised.
const QStringList kValidRow = {"Ravi Kumar", "dealer",          "9876543210", "Delhi",   "ravi@example.com",
                               "12 MG Road", "07aaaaa1111a1z1", "1990-05-01", " 250.5 ", "reference"};

xlsx::SheetRow sheetRow(int number, const QStringList& texts)
{
    // A null text leaves the cell out of the row, while an empty one is set as a cell with no
    // text. Tests use QString() for the first and "" for the second.
    xlsx::SheetRow row(number);
    for (qsizetype column = 0; column < texts.size(); ++column)
        if (!texts.at(column).isNull())
            row.setText(int(column), texts.at(column));
    return row;
}

// The valid row with some columns replaced, by column index.
QStringList validRowWith(const QMap<int, QString>& changes)
{
    // Works on a copy, so the shared row stays intact between cases. Keys must be 0 to 9, because
    // the assignment replaces existing columns and can't add one.
    QStringList row = kValidRow;
    for (auto change = changes.cbegin(); change != changes.cend(); ++change)
        row[change.key()] = change.value();
    return row;
}

jobs::ClientUploadContext contextFor(const QString& country)
{
    // Only India gets a list of states. Any other country gets an empty one from here, so the
    // cases for Singapore and Hong Kong test the rule for a country without states and don't
    // depend on the country data. The fixed time lets a test compare the creation time exactly.
    const QStringList states = country == "India" ? await(ui::loadStatesOfCountry(country)) : QStringList();
    return {.companyId = 7, .country = country, .states = states, .now = {QDateTime(QDate(2025, 3, 1), QTime(10, 0))}};
}

// The stored fields that the checks choose: type, mobile, state, GSTIN, opening balance, source.
QString chosenFields(const Client& client)
{
    // An empty field keeps its place between the bars, so a missing state reads
    // "9876543210||07AAAAA1111A1Z1". The balance is printed in its shortest form: 250.5, or 0 for
    // zero.
    return QStringList{client.type,  client.mobile, client.state, client.gstin, QString::number(client.openingBalance),
                       client.source}
        .join(u'|');
}

// Stands in for the client store. The test owns it and passes a pointer, so it must outlive the
// import that uses it.
struct FakeStore {
    QList<QList<Client>> calls;
    int stored = -1; // -1: every client offered
    bool fails = false;
};

// The list is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle if the task ran after the caller's list was gone.
QCoro::Task<int> storeInto(FakeStore* store, QList<Client> clients)
{
    // Recorded before the throw, so the failing case can still prove that the store was called
    // once.
    store->calls.append(clients);
    if (store->fails)
        throw platform::AppError(QStringLiteral("database is locked"));
    co_return store->stored < 0 ? int(clients.size()) : store->stored;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data sets up, and the
// others once.
class ClientUploadTest : public QObject {
    Q_OBJECT

private slots:
    void rowChecks_data()
    {
        // An empty failure means the row must be accepted, and then chosen holds its expected
        // fields. For a refused row chosen is not looked at.
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("chosen");

        QTest::newRow("valid row, words matched, GSTIN upper-cased")
            << kValidRow << "India"
            << ""
            << "Dealer|9876543210|Delhi|07AAAAA1111A1Z1|250.5|Reference";
        // An empty name leaves the parentheses empty, and the messages of one row are joined by
        // commas in a single text.
        QTest::newRow("empty name and unknown type")
            << validRowWith({{0, ""}, {1, "Vip"}}) << "India"
            << "Row 2 (): Name is required, Type must be: Dealer, Walk-in, or Premium"
            << "";
        // A name of two spaces counts as missing and is also shown as empty. The columns left as
        // they were add no messages.
        QTest::newRow("required fields empty")
            << validRowWith({{0, "  "}, {1, ""}, {2, ""}, {3, ""}}) << "India"
            << "Row 2 (): Name is required, Type is required, Mobile is required, State is required"
            << "";
        QTest::newRow("WALKIN") << validRowWith({{1, "WALKIN"}}) << "India"
                                << ""
                                << "Walk-in|9876543210|Delhi|07AAAAA1111A1Z1|250.5|Reference";
        QTest::newRow("walk-in with spaces around") << validRowWith({{1, "  Walk-In "}}) << "India"
                                                    << ""
                                                    << "Walk-in|9876543210|Delhi|07AAAAA1111A1Z1|250.5|Reference";
        // The hyphen may be missing, as in WALKIN above, but a space does not replace it.
        QTest::newRow("walk in with a space") << validRowWith({{1, "walk in"}}) << "India"
                                              << "Row 2 (Ravi Kumar): Type must be: Dealer, Walk-in, or Premium"
                                              << "";
        // Only the digits are counted, 5 + 3 + 2 = 10, yet the separators stay in the stored
        // number.
        QTest::newRow("ten digits with hyphens and spaces, kept as written")
            << validRowWith({{2, "98765-432 10"}}) << "India"
            << ""
            << "Dealer|98765-432 10|Delhi|07AAAAA1111A1Z1|250.5|Reference";
        // This case and the next stand on either side of ten, so a mere minimum or maximum length
        // would fail one of them.
        QTest::newRow("nine digits in India") << validRowWith({{2, "987654321"}}) << "India"
                                              << "Row 2 (Ravi Kumar): Mobile number must be exactly 10 digits"
                                              << "";
        QTest::newRow("eleven digits in India") << validRowWith({{2, "98765432101"}}) << "India"
                                                << "Row 2 (Ravi Kumar): Mobile number must be exactly 10 digits"
                                                << "";
        QTest::newRow("date of birth without leading zeros") << validRowWith({{7, "1990-1-1"}}) << "India"
                                                             << "Row 2 (Ravi Kumar): DOB must be in YYYY-MM-DD format"
                                                             << "";
        // Zero is the lowest balance allowed; -5 below is refused.
        QTest::newRow("opening balance of 0") << validRowWith({{8, "0"}}) << "India"
                                              << ""
                                              << "Dealer|9876543210|Delhi|07AAAAA1111A1Z1|0|Reference";
        // The number has six digits and the GSTIN four characters, both refused for India. The
        // GSTIN is still upper-cased, so that step doesn't depend on the country.
        QTest::newRow("any mobile, state and GSTIN elsewhere")
            << validRowWith({{2, "+65 9123"}, {3, "Central Region"}, {6, "t123"}}) << "Singapore"
            << ""
            << "Dealer|+65 9123|Central Region|T123|250.5|Reference";
        QTest::newRow("no state where the country has none") << validRowWith({{3, ""}}) << "Hong Kong"
                                                             << ""
                                                             << "Dealer|9876543210||07AAAAA1111A1Z1|250.5|Reference";
        QTest::newRow("no state where the country has some") << validRowWith({{3, ""}}) << "India"
                                                             << "Row 2 (Ravi Kumar): State is required"
                                                             << "";
        // Matching ignores case, but the stored text comes from the list, so one state isn't
        // stored in several spellings.
        QTest::newRow("state in another case takes the list's spelling")
            << validRowWith({{3, "tamil NADU"}}) << "India"
            << ""
            << "Dealer|9876543210|Tamil Nadu|07AAAAA1111A1Z1|250.5|Reference";
        QTest::newRow("state not of the country") << validRowWith({{3, "Gotham"}}) << "India"
                                                  << "Row 2 (Ravi Kumar): State 'Gotham' is not a valid state for India"
                                                  << "";
        QTest::newRow("dotted and hyphenated e-mail") << validRowWith({{4, "r.a-v_i@mail.example.co"}}) << "India"
                                                      << ""
                                                      << "Dealer|9876543210|Delhi|07AAAAA1111A1Z1|250.5|Reference";
        QTest::newRow("e-mail ending in five letters") << validRowWith({{4, "ravi@example.museum"}}) << "India"
                                                       << "Row 2 (Ravi Kumar): Invalid email format"
                                                       << "";
        QTest::newRow("14-character GSTIN in India") << validRowWith({{6, "07AAAAA1111A1Z"}}) << "India"
                                                     << "Row 2 (Ravi Kumar): GSTIN must be exactly 15 characters"
                                                     << "";
        QTest::newRow("negative opening balance") << validRowWith({{8, "-5"}}) << "India"
                                                  << "Row 2 (Ravi Kumar): Opening balance must be a non-negative number"
                                                  << "";
        // The comma makes the whole value invalid; it is neither skipped to give 1000 nor taken as
        // the end of the number to give 1.
        QTest::newRow("opening balance with a thousands separator")
            << validRowWith({{8, "1,000"}}) << "India"
            << "Row 2 (Ravi Kumar): Opening balance must be a non-negative number"
            << "";
        // Both columns are optional and have defaults: a balance of 0 and the source Google.
        QTest::newRow("empty opening balance and source") << validRowWith({{8, ""}, {9, ""}}) << "India"
                                                          << ""
                                                          << "Dealer|9876543210|Delhi|07AAAAA1111A1Z1|0|Google";
        QTest::newRow("source without the hyphen") << validRowWith({{9, "SELFFINDOUT"}}) << "India"
                                                   << ""
                                                   << "Dealer|9876543210|Delhi|07AAAAA1111A1Z1|250.5|Self-findout";
        // All the checks run even after one fails, so the user sees every problem of a row at
        // once. The order is that of the columns: 4, 6, 7, 8, 9.
        QTest::newRow("several failures in column order")
            << validRowWith({{4, "ravi@"}, {6, "X"}, {7, "1/5/1990"}, {8, "ten"}, {9, "Facebook"}}) << "India"
            << "Row 2 (Ravi Kumar): Invalid email format, GSTIN must be exactly 15 characters, DOB must be in "
               "YYYY-MM-DD format, Opening balance must be a non-negative number, Source must be: Google, Reference, "
               "or Self-findout"
            << "";
    }

    // A date typed into the sheet's DOB cell reaches the file as the spreadsheet's day number.
    void theDateOfBirth_data()
    {
        QTest::addColumn<QString>("dob");
        // Null and empty differ here: QString() expects a refusal, while "" expects an accepted
        // client without a date of birth.
        QTest::addColumn<QString>("stored"); // null: refused
        QTest::newRow("as text") << "1990-05-01"
                                 << "1990-05-01";
        // Day numbers count from 30 December 1899, which makes 32874 the first of January 1990.
        // The next case is 365 days later, and its zero fraction does no harm.
        QTest::newRow("a date cell") << "32874"
                                     << "1990-01-01";
        QTest::newRow("a date cell written with a fraction") << "33239.0"
                                                             << "1991-01-01";
        QTest::newRow("none") << ""
                              << "";
        // Spreadsheets count a 29 February 1900 that never existed as day 60. Real dates and day
        // numbers agree only from 61, 1 March 1900, so 60 has no date to become.
        QTest::newRow("a day number before March 1900") << "60" << QString();
        // The half stands for noon; such a value is refused, not cut down to its day.
        QTest::newRow("a day number with a time") << "32874.5" << QString();
        QTest::newRow("another order") << "1/5/1990" << QString();
    }

    void theDateOfBirth()
    {
        QFETCH(QString, dob);
        QFETCH(QString, stored);
        const jobs::ClientUploadCheck check =
            jobs::checkClientRows({sheetRow(1, kHeader), sheetRow(2, validRowWith({{7, dob}}))}, contextFor("India"));
        // isNull, not isEmpty: the case without a date expects an empty text and belongs in the
        // other branch.
        if (stored.isNull()) {
            QCOMPARE(check.failures, QStringList{"Row 2 (Ravi Kumar): DOB must be in YYYY-MM-DD format"});
        } else {
            QCOMPARE(check.failures, QStringList());
            QCOMPARE(check.clients.value(0).dob, stored);
        }
    }

    void rowChecks()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, country);
        QFETCH(QString, failure);
        QFETCH(QString, chosen);
        const jobs::ClientUploadCheck check =
            jobs::checkClientRows({sheetRow(1, kHeader), sheetRow(2, row)}, contextFor(country));
        // Holds for refused rows too: hasRows tells whether the sheet had rows, not whether any
        // was accepted.
        QVERIFY(check.hasRows);
        if (failure.isEmpty()) {
            QCOMPARE(check.failures, QStringList());
            QCOMPARE(check.clients.size(), 1);
            QCOMPARE(chosenFields(check.clients.first()), chosen);
        } else {
            // One row gives one text however many checks it fails, and it yields no client, not
            // even a partly filled one.
            QCOMPARE(check.failures, QStringList{failure});
            QVERIFY(check.clients.isEmpty());
        }
    }

    void validRowBecomesANewClient()
    {
        // Kept in a variable because the creation time is compared with it at the end: that time
        // comes from the context, not from the clock. The company also comes from there, since the
        // sheet has no column for it.
        const jobs::ClientUploadContext context = contextFor("India");
        const jobs::ClientUploadCheck check =
            jobs::checkClientRows({sheetRow(1, kHeader), sheetRow(2, kValidRow)}, context);
        QCOMPARE(check.clients.size(), 1);
        const Client& client = check.clients.first();
        QVERIFY(!client.id);
        QCOMPARE(client.companyId, 7);
        QCOMPARE(client.name, QStringLiteral("Ravi Kumar"));
        QCOMPARE(client.email, QStringLiteral("ravi@example.com"));
        QCOMPARE(client.address, QStringLiteral("12 MG Road"));
        QCOMPARE(client.dob, QStringLiteral("1990-05-01"));
        QCOMPARE(client.openingBalance, 250.5);
        QVERIFY(!client.isDeleted);
        QCOMPARE(client.createdAt.moment, context.now.moment);
    }

    // The header is never checked, blank rows count nowhere, and a failed row is named by the spreadsheet's own
    // row number even where the file leaves rows out.
    void rowsOfTheSheet()
    {
        // The first row would fail if it were checked, having no name and an unknown type. Row 3
        // has only spaces and counts as blank. Row 7 has nothing in the ten known columns, but its
        // text in column K makes it a row with data, so its required fields are reported as
        // missing.
        const QList<xlsx::SheetRow> rows = {
            sheetRow(1, {"", "not a type"}),
            sheetRow(2, kValidRow),
            sheetRow(3, {" ", "", "   "}),
            sheetRow(6, validRowWith({{2, "12345"}})),
            sheetRow(7, {QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                         QString(), QString(), "column K"}),
            sheetRow(9, validRowWith({{0, "Asha Rao"}})),
        };
        const jobs::ClientUploadCheck check = jobs::checkClientRows(rows, contextFor("India"));
        QCOMPARE(check.failures,
                 QStringList({"Row 6 (Ravi Kumar): Mobile number must be exactly 10 digits",
                              "Row 7 (): Name is required, Type is required, Mobile is required, State is required"}));
        // Accepted rows keep the order of the sheet, rows 2 and 9 here. Together with failed rows
        // 6 and 7 they are all that is counted; the header and row 3 are in neither number.
        QCOMPARE(check.clients.size(), 2);
        QCOMPARE(check.clients.at(1).name, QStringLiteral("Asha Rao"));
        QCOMPARE(jobs::parsedClientsText(check), QStringLiteral("Successfully Parsed: 2 clients"));
        QCOMPARE(jobs::failedRowsText(check), QStringLiteral("Failed Rows: 2 rows"));
        QCOMPARE(jobs::importQuestionText(check),
                 QStringLiteral("Do you want to insert the 2 valid clients into the database?"));
    }

    void workbookWithoutData()
    {
        // The cell carries its text inline, so the archive needs no shared strings.
        const QByteArray headerOnly = test::zipArchive(
            {{"xl/worksheets/sheet1.xml",
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c></row>"
              "</sheetData></worksheet>"}});
        const jobs::ClientUploadCheck header = await(jobs::checkClientUpload(headerOnly, 7, "India"));
        // A header alone counts as having rows. The result is zero clients and zero failures,
        // which is a different outcome from a sheet without any rows.
        QVERIFY(header.hasRows);
        QCOMPARE(jobs::parsedClientsText(header), QStringLiteral("Successfully Parsed: 0 clients"));
        QCOMPARE(jobs::failedRowsText(header), QStringLiteral("Failed Rows: 0 rows"));
        QCOMPARE(jobs::importQuestionText(header), QStringLiteral("No valid clients found to import."));

        // No first sheet, or one whose cells have no column reference: no rows at all.
        for (const QByteArray& sheet : {QByteArray(), QByteArray("<worksheet><sheetData><row r=\"1\"><c><v>x</v></c>"
                                                                 "</row></sheetData></worksheet>")}) {
            // The workbook entry keeps the archive from being empty when the sheet is left out, so
            // that case is a readable zip file that merely lacks its first sheet.
            QList<std::pair<QString, QByteArray>> entries = {{"xl/workbook.xml", "<workbook/>"}};
            if (!sheet.isEmpty())
                entries.append({"xl/worksheets/sheet1.xml", sheet});
            const jobs::ClientUploadCheck empty = await(jobs::checkClientUpload(test::zipArchive(entries), 7, "India"));
            QVERIFY(!empty.hasRows);
        }
        QCOMPARE(jobs::kNoRowsOfData, QStringLiteral("The uploaded Excel file has no rows of data."));

        // Plain text is not a zip archive. That is reported by an exception, unlike the readable
        // files above, which give a result without rows.
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(jobs::checkClientUpload("Name,Mobile\n", 7, "India")));
    }

    void importStoresOnceAndReportsTheRealCount_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("console");

        QTest::newRow("all stored") << -1 << false << "Imported 3 clients successfully!" << true << "";
        // A partial import counts as a failure in tone but writes nothing to the console; only an
        // exception is logged.
        QTest::newRow("fewer stored") << 2 << false << "Imported 2 of 3 clients" << false << "";
        // The stored value plays no part here, since the fake throws before using it. The thrown
        // text gets the prefix "Exception: " in both the message and the console line.
        QTest::newRow("store failed") << 0 << true << "Failed to import clients: Exception: database is locked" << false
                                      << "Error importing clients: Exception: database is locked";
    }

    void importStoresOnceAndReportsTheRealCount()
    {
        QFETCH(int, stored);
        QFETCH(bool, fails);
        QFETCH(QString, message);
        QFETCH(bool, success);
        QFETCH(QString, console);

        QStringList lines;
        // The sink refers to the local list, so it must not stay installed after this function
        // returns.
        const auto previous = platform::setConsoleSink([&lines](const QString& line) { lines.append(line); });
        const QList<Client> clients = {Client{.name = "A"}, Client{.name = "B"}, Client{.name = "C"}};
        FakeStore store{.stored = stored, .fails = fails};
        // The lambda only starts the task, which holds a pointer to the store and its own list.
        // Awaiting it here finishes the work while both are alive.
        const jobs::ClientImportResult result = await(jobs::importClients(
            clients, [&store](QList<Client> offered) { return storeInto(&store, std::move(offered)); }));
        // Restored before the first comparison, because a failing QCOMPARE returns from the
        // function at once and would skip it.
        platform::setConsoleSink(previous);

        // Exactly one call, also when the store fails: the import doesn't try again, and it offers
        // all three clients together instead of one by one.
        QCOMPARE(store.calls.size(), 1);
        QCOMPARE(store.calls.first().size(), 3);
        QCOMPARE(store.calls.first().at(2).name, QStringLiteral("C"));
        QCOMPARE(result.message, message);
        QCOMPARE(result.tone, success ? ui::Tone::Success : ui::Tone::Failure);
        QCOMPARE(lines, console.isEmpty() ? QStringList() : QStringList{console});
    }
};

LARKMEND_TEST_GUILESS_MAIN(ClientUploadTest)
#include "tst_client_upload.moc"
