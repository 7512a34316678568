/*
 * Checks that database rows turn into record structs and back without losing or altering values,
 * and that the JSON texts kept in some columns are read and written in an exact form. The record
 * tests are table driven: a _data slot derives input and expected rows from constant sample rows
 * through with and without, and the slot of the same name passes each case to checkRoundTrip. That
 * helper finds the converter by record name and compares the rows as text, or expects an AppError
 * with a given message. Further slots look at single fields, copyWith, and the JSON and product
 * name helpers directly, for what a round trip would hide.
 */
#include "test_registry.h"

#include "data/records.h"
#include "platform/app_error.h"

#include <QtTest>

using namespace larkmend;
using sqlite::Row;

namespace {

// A row as text: its columns in order, each value with its type, so that 1 and 1.0 or "" and NULL differ.
QString describe(const Row& row)
{
    // Only columns present in the row are listed, so a missing column leaves no entry while a NULL
    // one shows as "id=NULL". The tests depend on that difference.
    QStringList columns;
    for (const QString& column : row.columns()) {
        // An invalid QVariant stands for NULL. An integer id 1 gives "id=1(qlonglong)" and a real
        // one "id=1(double)", although toString yields "1" for both.
        const QVariant value = row.value(column);
        // Value and type name go into a single arg call, so a "%2" inside a stored text is not
        // taken for a placeholder.
        columns << column + '=' +
                       (value.isValid() ? QStringLiteral("%1(%2)").arg(value.toString(), value.typeName())
                                        : QStringLiteral("NULL"));
    }
    return columns.join(", ");
}

// Works on its own copy, so the shared sample rows stay as they are. A value written as {} becomes
// an invalid QVariant, that is NULL, and a column the row lacks is added. The comparisons need a
// replaced column to keep its place, because describe follows the column order.
Row with(Row row, std::initializer_list<std::pair<QString, QVariant>> changes)
{
    for (const auto& [column, value] : changes)
        row.insert(column, value);
    return row;
}

// Takes the columns out altogether, which is a different input from setting them to NULL with
// with(). Also works on a copy.
Row without(Row row, const QStringList& columns)
{
    for (const QString& column : columns)
        row.remove(column);
    return row;
}

// An AppError thrown by fromRow passes through to the caller, which is how checkRoundTrip sees a
// refused row. Giving every record type this one signature lets them share a table of function
// pointers.
template<typename Record>
Row roundTrip(const Row& row)
{
    return Record::fromRow(row).toRow();
}

// Test data can carry a record's name but not its type, so the name chooses the instantiation
// here. A new record type needs an entry before its rows can be tested; checkRoundTrip fails on a
// name that is not a key.
const QHash<QString, Row (*)(const Row&)> roundTrips = {
    {"Company", &roundTrip<data::Company>},
    {"User", &roundTrip<data::User>},
    {"Client", &roundTrip<data::Client>},
    {"Vendor", &roundTrip<data::Vendor>},
    {"Equipment", &roundTrip<data::Equipment>},
    {"Problem", &roundTrip<data::Problem>},
    {"Category", &roundTrip<data::Category>},
    {"Location", &roundTrip<data::Location>},
    {"Invoice", &roundTrip<data::Invoice>},
    {"InvoiceItem", &roundTrip<data::InvoiceItem>},
    {"Quotation", &roundTrip<data::Quotation>},
    {"QuotationItem", &roundTrip<data::QuotationItem>},
    {"Payment", &roundTrip<data::Payment>},
    {"Product", &roundTrip<data::Product>},
    {"Purchase", &roundTrip<data::Purchase>},
    {"SalesReturn", &roundTrip<data::SalesReturn>},
    {"SalesReturnItem", &roundTrip<data::SalesReturnItem>},
    {"PurchaseReturn", &roundTrip<data::PurchaseReturn>},
    {"PurchaseReturnItem", &roundTrip<data::PurchaseReturnItem>},
    {"InwardEntry", &roundTrip<data::InwardEntry>},
};

// Must run before the first row is added. The order and types here have to match the values
// streamed by addRow and addFailure, and the names have to match the QFETCH calls in
// checkRoundTrip.
void addRoundTripColumns()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<Row>("input");
    QTest::addColumn<Row>("output");
    QTest::addColumn<QString>("error");
}

// The empty error text marks a case that must succeed and whose written row is compared with
// output.
void addRow(const char* name, const QString& record, const Row& input, const Row& output)
{
    QTest::newRow(name) << record << input << output << QString();
}

// The error must not be empty, since checkRoundTrip would then treat the case as a success and
// compare with the empty output row. That row is only a filler for the column.
void addFailure(const char* name, const QString& record, const Row& input, const QString& error)
{
    QTest::newRow(name) << record << input << Row() << error;
}

// Reads the input row as the record and writes it back: the written row shows every field as read.
void checkRoundTrip()
{
    QFETCH(QString, record);
    QFETCH(Row, input);
    QFETCH(Row, output);
    QFETCH(QString, error);
    // An unknown record name gives a null pointer, which the next check reports instead of calling
    // it.
    const auto convert = roundTrips.value(record);
    QVERIFY(convert);
    if (error.isEmpty()) {
        // Comparing the texts makes order, type and NULL count, and a mismatch prints both rows in
        // full.
        QCOMPARE(describe(convert(input)), describe(output));
        return;
    }
    // Only AppError is expected. Another kind of exception is not caught here and does not count
    // as a refusal.
    try {
        convert(input);
        // Reached only when the conversion threw nothing, so a row that should be refused but is
        // accepted fails the test.
        QFAIL("the row was read");
    } catch (const platform::AppError& e) {
        QCOMPARE(e.message(), error);
    }
}

// Values of like columns differ, such as 41 and 7 for the two counters or "ti", "to", "tp" and
// "tb" for the terms, so that two swapped fields show up. The six fractional digits of created_at
// must survive the round trip.
const Row companyRow{{"id", 1LL},
                     {"name", "Sharma Repairs"},
                     {"username", "owner"},
                     {"password", "salt$hash"},
                     {"is_default", 1LL},
                     {"created_at", "2024-05-17T14:03:22.123456"},
                     {"country", "Nepal"},
                     {"address", "12 MG Road"},
                     {"email", "shop@example.in"},
                     {"mobile", "9876543210"},
                     {"state", "Karnataka"},
                     {"gstin", "29ABCDE1234F1Z5"},
                     {"upi_id", "shop@upi"},
                     {"website", "example.in"},
                     {"logo_base64", "TG9nbw=="},
                     {"signature_base64", "data:image/png;base64,U2ln"},
                     {"job_id_style", "JOB-"},
                     {"job_id_start", 41LL},
                     {"billing_id_style", "INV-"},
                     {"billing_id_start", 7LL},
                     {"google_review_link", "https://g.page/r"},
                     {"terms_inward", "ti"},
                     {"terms_outward", "to"},
                     {"terms_payment", "tp"},
                     {"terms_bill", "tb"}};

// permissions is already in the compact form the writer produces; with spaces in it the unchanged
// row would not come back equal.
const Row userRow{{"id", 3LL},
                  {"company_id", 1LL},
                  {"full_name", "Ravi Kumar"},
                  {"mobile", "9000000001"},
                  {"email", "ravi@example.in"},
                  {"username", "ravi"},
                  {"password", "salt$hash"},
                  {"role", "Front Desk"},
                  {"permissions", R"(["dashboard","clients"])"},
                  {"created_at", "2024-05-17T14:03:22.123"}};

// The trailing Z of created_at has to be kept, which the other sample rows, having no zone, do not
// test. dob is a plain text, and the empty gstin must not turn into NULL.
const Row clientRow{{"id", 5LL},
                    {"company_id", 1LL},
                    {"type", "Dealer"},
                    {"name", "Asha"},
                    {"address", "Pune"},
                    {"state", "Maharashtra"},
                    {"email", "a@example.in"},
                    {"mobile", "9"},
                    {"gstin", ""},
                    {"dob", "1990-01-31"},
                    {"opening_balance", 250.5},
                    {"source", "Google"},
                    {"is_deleted", 0LL},
                    {"created_at", "2024-05-17T14:03:22.123Z"}};

// is_deleted is 1, so the default of 0 is visible when the column is left out.
const Row vendorRow{{"id", 2LL},
                    {"company_id", 1LL},
                    {"name", "Parts Hub"},
                    {"mobile", "9"},
                    {"email", "p@example.in"},
                    {"gstin", "27X"},
                    {"address", "Pune"},
                    {"state", "Maharashtra"},
                    {"opening_balance", 1000.0},
                    {"created_at", "2024-05-17T14:03:22.123"},
                    {"is_deleted", 1LL}};

// Serves Equipment, Problem, Category and Location alike, which share these four columns.
const Row masterRow{{"id", 4LL}, {"company_id", 1LL}, {"name", "Laptop"}, {"is_deleted", 1LL}};

// is_draft is 1 and the amounts are not zero, so a default put in their place is noticed. The date
// has three fractional digits, the form in which dates are written back.
const Row invoiceRow{{"id", 9LL},
                     {"company_id", 1LL},
                     {"client_id", 5LL},
                     {"invoice_number", "INV-2024-8"},
                     {"total_amount", 1180.0},
                     {"paid_amount", 500.0},
                     {"date", "2024-05-17T00:00:00.000"},
                     {"job_id", "JOB-42"},
                     {"inward_id", 42LL},
                     {"is_deleted", 0LL},
                     {"is_draft", 1LL},
                     {"discount_percentage", 5.0},
                     {"tax_percentage", 18.0},
                     {"delivery_charge", 50.0}};

const Row invoiceItemRow{
    {"id", 11LL},          {"invoice_id", 9LL},      {"product_id", 3LL},          {"quantity", 2LL},
    {"unit_price", 450.0}, {"gst_percentage", 18.0}, {"consumed_input_gst", 12.5}, {"serial_no", "SN-1"}};

// is_deleted, discount_percentage and delivery_charge already equal their defaults. Only is_billed
// changes when flags and reals are missing.
const Row quotationRow{{"id", 6LL},
                       {"company_id", 1LL},
                       {"client_id", 5LL},
                       {"quotation_number", "QTN-2024-3"},
                       {"total_amount", 990.0},
                       {"date", "2024-05-17T10:15:00.000"},
                       {"is_deleted", 0LL},
                       {"is_billed", 1LL},
                       {"discount_percentage", 0.0},
                       {"tax_percentage", 18.0},
                       {"delivery_charge", 0.0}};

const Row quotationItemRow{{"id", 12LL},          {"quotation_id", 6LL},    {"product_id", 3LL}, {"quantity", 1LL},
                           {"unit_price", 990.0}, {"gst_percentage", 18.0}, {"serial_no", ""}};

// date is an ordinary text here and keeps its day/month form; the same text in a date-time column
// such as the company's created_at is refused.
const Row paymentRow{{"id", 8LL},
                     {"company_id", 1LL},
                     {"client_id", 5LL},
                     {"amount", 750.0},
                     {"payment_mode", "UPI (₹500.0), Cash (₹250.0)"},
                     {"date", "17/05/2024"},
                     {"remarks", ""},
                     {"type", "Partial Adjustment"},
                     {"created_at", "2024-05-17T14:03:22.123456"}};

// Has no stock column, as a product's stock is not among the columns toRow writes.
const Row productRow{{"id", 3LL},          {"company_id", 1LL},     {"category_id", 2LL},
                     {"location_id", 7LL}, {"name", "Screen 15.6"}, {"description", "LED"},
                     {"price", 4500.0},    {"hsn_code", "8528"},    {"min_qty_alert", 2LL}};

const Row purchaseRow{{"id", 13LL},
                      {"company_id", 1LL},
                      {"product_id", 3LL},
                      {"quantity", 5LL},
                      {"unit_price", 3000.0},
                      {"gst_percentage", 18.0},
                      {"consumed_input_gst", 540.0},
                      {"date", "2024-05-17T00:00:00.000"},
                      {"seller_name", "Parts Hub"},
                      {"invoice_no", "PH-77"},
                      {"serial_no", "SN-9"},
                      {"is_deleted", 0LL}};

const Row salesReturnRow{{"id", 14LL},
                         {"company_id", 1LL},
                         {"client_id", 5LL},
                         {"invoice_id", 9LL},
                         {"return_date", "2024-05-18T09:00:00.000"},
                         {"total_refund", 450.0},
                         {"remarks", "damaged"}};

const Row salesReturnItemRow{{"id", 15LL},      {"sales_return_id", 14LL}, {"product_id", 3LL},
                             {"quantity", 1LL}, {"refund_amount", 450.0},  {"gst_deducted", 81.0}};

const Row purchaseReturnRow{{"id", 16LL},
                            {"company_id", 1LL},
                            {"vendor_id", 2LL},
                            {"purchase_id", 13LL},
                            {"return_date", "2024-05-18T09:00:00.000"},
                            {"total_refund", 3000.0},
                            {"remarks", ""}};

const Row purchaseReturnItemRow{{"id", 17LL},      {"purchase_return_id", 16LL}, {"product_id", 3LL},
                                {"quantity", 1LL}, {"refund_amount", 3000.0},    {"gst_reversed", 540.0}};

// The JSON columns are compared as the exact texts stored. All 32 columns are filled in, so the
// case that removes the id can show that the count stays the same.
const Row inwardEntryRow{{"id", 42LL},
                         {"company_id", 1LL},
                         {"client_id", 5LL},
                         {"job_id", "JOB-42"},
                         {"equipment", "Laptop"},
                         {"product_name_model", "Dell | Inspiron 15"},
                         {"serial_no_imei", "SN-42"},
                         {"received_on", "2024-05-17"},
                         {"part_no", ""},
                         {"problems", R"(["No Display"])"},
                         {"problem_description", "Blank screen"},
                         {"remarks", "Scratches"},
                         {"receiving_components", R"({"Adapter":"Yes"})"},
                         {"status", "Received"},
                         {"created_at", "2024-05-17T14:03:22.123456"},
                         {"job_status", "Repaired"},
                         {"job_status_date", "2024-05-19"},
                         {"engg_returned_on", "2024-05-20"},
                         {"amount_by_engg", 800.0},
                         {"outwarded_on", "2024-05-21"},
                         {"final_bill_amount", 1200.0},
                         {"action_taken", "Panel replaced"},
                         {"is_outwarded", 1LL},
                         {"delivery_status", "Delivered"},
                         {"person_name_to_deliver", "Asha"},
                         {"courier_name", ""},
                         {"courier_docket_no", ""},
                         {"is_return_case", 0LL},
                         {"parts_consumed", R"([{"part":"Screen","qty":1,"price":450.0,"isBillable":true}])"},
                         {"estimate_details", R"({"amount":"1200","remarks":""})"},
                         {"images", R"(["https://example.in/a.jpg"])"},
                         {"assigned_to", 3LL}};

// The columns a job may hold as NULL. received_on and status are left out because NULL there is an
// error.
const QStringList inwardColumnsWithDefaults{
    "job_status",      "job_status_date",        "engg_returned_on", "amount_by_engg",
    "outwarded_on",    "final_bill_amount",      "action_taken",     "is_outwarded",
    "delivery_status", "person_name_to_deliver", "courier_name",     "courier_docket_no",
    "is_return_case",  "parts_consumed",         "estimate_details", "images",
    "assigned_to"};

} // namespace

// Qt Test runs every private slot as a test, except that a slot ending in _data supplies the rows
// for the slot named before the suffix, which then runs once for each row.
class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Covers the company with its users, clients, vendors and simple name lists. Case names start
    // with the record because all share one table.
    void companyRecords_data()
    {
        addRoundTripColumns();
        addRow("company: every column", "Company", companyRow, companyRow);
        // NULL country becomes "India" and NULL counters become 1, a date alone becomes midnight
        // with milliseconds, and missing texts become empty. The flag 2 is written as 0 because
        // only 1 counts as true. A missing id stays missing instead of being written as NULL.
        addRow("company: defaults, date alone, other integers are false", "Company",
               without(with(companyRow, {{"country", {}},
                                         {"job_id_start", {}},
                                         {"billing_id_start", {}},
                                         {"created_at", "2024-03-05"},
                                         {"is_default", 2LL}}),
                       {"id", "address", "terms_bill"}),
               without(with(companyRow, {{"country", "India"},
                                         {"job_id_start", 1LL},
                                         {"billing_id_start", 1LL},
                                         {"created_at", "2024-03-05T00:00:00.000"},
                                         {"is_default", 0LL},
                                         {"address", ""},
                                         {"terms_bill", ""}}),
                       {"id"}));
        // The flag accepts any integer, even 2, but has no default for NULL.
        addFailure("company: is_default null", "Company", with(companyRow, {{"is_default", {}}}),
                   "Cannot read Company: is_default must be an integer");
        // A missing required column is reported with the same message as one of the wrong kind.
        addFailure("company: name missing", "Company", without(companyRow, {"name"}),
                   "Cannot read Company: name must be a text");
        // A date-time must be in ISO form. Day/month text is refused, not guessed at.
        addFailure("company: created_at unreadable", "Company", with(companyRow, {{"created_at", "17/05/2024"}}),
                   "Cannot read Company: created_at must be a date-time text");
        // The default of 1 applies to NULL only. The text "41" is refused rather than converted or
        // replaced by the default.
        addFailure("company: counter of another kind", "Company", with(companyRow, {{"job_id_start", "41"}}),
                   "Cannot read Company: job_id_start must be an integer");

        addRow("user: every column", "User", userRow, userRow);
        // A NULL role becomes "Technician", while the three missing texts become empty. The id is
        // in both rows because this case does not remove it.
        addRow("user: defaults", "User", without(with(userRow, {{"role", {}}}), {"full_name", "mobile", "email"}),
               with(userRow, {{"role", "Technician"}, {"full_name", ""}, {"mobile", ""}, {"email", ""}}));
        // Permissions never make the reading fail. The plain word all is accepted as a list of
        // one, a JSON list of texts is kept, and everything else gives the empty list. One wrong
        // element discards the whole list: ["all",1] gives [] and not ["all"], so no permission is
        // granted from a damaged value.
        const struct {
            const char* name;
            QVariant stored;
            const char* written;
        } permissions[] = {
            {"user: plain all", "all", R"(["all"])"},
            {"user: spaced JSON list", R"([ "dashboard" , "clients" ])", R"(["dashboard","clients"])"},
            {"user: empty list", "[]", "[]"},
            {"user: plain text", "dashboard", "[]"},
            {"user: JSON object", R"({"all":true})", "[]"},
            {"user: JSON text", R"("all")", "[]"},
            {"user: element not a text", R"(["all",1])", "[]"},
            {"user: permissions null", QVariant(), "[]"},
            {"user: permissions not text", 1LL, "[]"},
        };
        // Only the permissions column changes, so a difference in the result comes from that
        // column.
        for (const auto& [name, stored, written] : permissions)
            addRow(name, "User", with(userRow, {{"permissions", stored}}), with(userRow, {{"permissions", written}}));
        addFailure("user: username null", "User", with(userRow, {{"username", {}}}),
                   "Cannot read User: username must be a text");

        addRow("client: every column", "Client", clientRow, clientRow);
        // An integer in a real column is accepted and written back as a real, 250 to 250.0. The
        // flag 1 shows that true is kept, as the sample row only has 0.
        addRow("client: new, integer balance, flag 1", "Client",
               without(with(clientRow, {{"opening_balance", 250LL}, {"is_deleted", 1LL}}), {"id"}),
               without(with(clientRow, {{"opening_balance", 250.0}, {"is_deleted", 1LL}}), {"id"}));
        // Client texts such as dob have no default for NULL, unlike the vendor's state below.
        addFailure("client: dob null", "Client", with(clientRow, {{"dob", {}}}),
                   "Cannot read Client: dob must be a text");
        // For a client this flag is required, whereas a vendor without it is read as not deleted.
        addFailure("client: is_deleted null", "Client", with(clientRow, {{"is_deleted", {}}}),
                   "Cannot read Client: is_deleted must be an integer");
        // Integers widen to reals, but a text holding digits is not parsed.
        addFailure("client: balance as text", "Client", with(clientRow, {{"opening_balance", "250"}}),
                   "Cannot read Client: opening_balance must be a number");
        // The widening does not work the other way: 1.0 is refused for an integer column although
        // it is a whole number.
        addFailure("client: real company id", "Client", with(clientRow, {{"company_id", 1.0}}),
                   "Cannot read Client: company_id must be an integer");

        addRow("vendor: every column", "Vendor", vendorRow, vendorRow);
        // NULL and missing are treated alike: state is NULL and mobile is missing, and both come
        // back as empty text. The flag goes from 1 to 0 since it is missing.
        addRow("vendor: defaults", "Vendor",
               without(with(vendorRow, {{"state", {}}, {"opening_balance", {}}}), {"mobile", "is_deleted"}),
               with(vendorRow, {{"state", ""}, {"opening_balance", 0.0}, {"mobile", ""}, {"is_deleted", 0LL}}));
        // The vendor's flag is true only for the integer 1. The text "1" is neither converted nor
        // refused but read as false.
        addRow("vendor: flag as text is false", "Vendor", with(vendorRow, {{"is_deleted", "1"}}),
               with(vendorRow, {{"is_deleted", 0LL}}));

        addRow("equipment: every column", "Equipment", masterRow, masterRow);
        // A missing flag is written out as 0, but a missing id stays out of the row.
        addRow("problem: new, flag absent", "Problem", without(masterRow, {"id", "is_deleted"}),
               without(with(masterRow, {{"is_deleted", 0LL}}), {"id"}));
        // As with the company flag, an integer other than 1 is normalised to 0 on writing.
        addRow("category: flag 2 is false", "Category", with(masterRow, {{"is_deleted", 2LL}}),
               with(masterRow, {{"is_deleted", 0LL}}));
        addFailure("location: name null", "Location", with(masterRow, {{"name", {}}}),
                   "Cannot read Location: name must be a text");
    }

    // The check macros return only from checkRoundTrip, not from this slot, so statements placed
    // after the call would still run once a check has failed.
    void companyRecords() { checkRoundTrip(); }

    // Covers invoices, quotations and payments with their items. The records differ in how a
    // missing id or link is written, so those cases must not be merged.
    void billingRecords_data()
    {
        addRoundTripColumns();
        addRow("invoice: every column", "Invoice", invoiceRow, invoiceRow);
        // The date with a space and no seconds is read as 10:15 and written as
        // "2024-05-17T10:15:00.000". Missing job_id and inward_id are written as NULL, so that the
        // links are stored as cleared, while the missing id is not written at all. The missing
        // is_deleted needs no change in the expected row because the sample already has 0.
        addRow("invoice: new, defaults, integer total, lenient date", "Invoice",
               without(with(invoiceRow, {{"total_amount", 1180LL},
                                         {"paid_amount", {}},
                                         {"discount_percentage", {}},
                                         {"tax_percentage", {}},
                                         {"delivery_charge", {}},
                                         {"is_draft", {}},
                                         {"date", "2024-05-17 10:15"}}),
                       {"id", "job_id", "inward_id", "is_deleted"}),
               without(with(invoiceRow, {{"total_amount", 1180.0},
                                         {"paid_amount", 0.0},
                                         {"discount_percentage", 0.0},
                                         {"tax_percentage", 0.0},
                                         {"delivery_charge", 0.0},
                                         {"is_draft", 0LL},
                                         {"date", "2024-05-17T10:15:00.000"},
                                         {"job_id", {}},
                                         {"inward_id", {}}}),
                       {"id"}));
        // Empty text and NULL are two different states of job_id, and both must survive unchanged.
        addRow("invoice: empty job number is not none", "Invoice", with(invoiceRow, {{"job_id", ""}}),
               with(invoiceRow, {{"job_id", ""}}));
        addFailure("invoice: number null", "Invoice", with(invoiceRow, {{"invoice_number", {}}}),
                   "Cannot read Invoice: invoice_number must be a text");
        // A missing date is refused and gets no default such as the current time.
        addFailure("invoice: date missing", "Invoice", without(invoiceRow, {"date"}),
                   "Cannot read Invoice: date must be a date-time text");

        addRow("invoice item: every column", "InvoiceItem", invoiceItemRow, invoiceItemRow);
        // Even the text serial_no has a default here, so NULL comes back as "".
        addRow("invoice item: defaults", "InvoiceItem",
               with(invoiceItemRow, {{"gst_percentage", {}}, {"consumed_input_gst", {}}, {"serial_no", {}}}),
               with(invoiceItemRow, {{"gst_percentage", 0.0}, {"consumed_input_gst", 0.0}, {"serial_no", ""}}));
        // A fractional quantity is refused, neither cut to 2 nor rounded to 3.
        addFailure("invoice item: fractional quantity", "InvoiceItem", with(invoiceItemRow, {{"quantity", 2.5}}),
                   "Cannot read InvoiceItem: quantity must be an integer");

        addRow("quotation: every column", "Quotation", quotationRow, quotationRow);
        // Four columns are missing, yet only is_billed differs from the sample, where the other
        // three are already 0.
        addRow("quotation: flags and reals absent", "Quotation",
               without(quotationRow, {"is_deleted", "is_billed", "discount_percentage", "delivery_charge"}),
               with(quotationRow, {{"is_billed", 0LL}}));
        // The extra column is ignored on reading and not written back, so the value 5.0 must be
        // absent from the result. An unknown column alone does not make the reading fail.
        addRow("quotation item: consumed input GST is left to the table", "QuotationItem",
               with(quotationItemRow, {{"consumed_input_gst", 5.0}, {"gst_percentage", {}}}),
               with(quotationItemRow, {{"gst_percentage", 0.0}}));
        // unit_price is required, in contrast to gst_percentage, which falls back to 0.0 in the
        // case above.
        addFailure("quotation item: unit price missing", "QuotationItem", without(quotationItemRow, {"unit_price"}),
                   "Cannot read QuotationItem: unit_price must be a number");

        addRow("payment: texts kept as stored", "Payment", paymentRow, paymentRow);
        // Unlike an invoice or a client, a payment without an id is written with an id column
        // holding NULL.
        addRow("payment: new carries a null id, amount defaults", "Payment",
               without(with(paymentRow, {{"amount", {}}}), {"id"}), with(paymentRow, {{"id", {}}, {"amount", 0.0}}));
        // 750 is written as 750.0, which is the amount in the sample, so the unchanged row is the
        // expected one.
        addRow("payment: integer amount", "Payment", with(paymentRow, {{"amount", 750LL}}), paymentRow);
        // The sample has empty remarks and is accepted; only NULL is refused.
        addFailure("payment: remarks null", "Payment", with(paymentRow, {{"remarks", {}}}),
                   "Cannot read Payment: remarks must be a text");
    }

    void billingRecords() { checkRoundTrip(); }

    // Covers products, purchases and the two kinds of return.
    void stockRecords_data()
    {
        addRoundTripColumns();
        addRow("product: every column", "Product", productRow, productRow);
        // category_id is NULL and location_id missing, and both are written as NULL rather than 0,
        // which would look like a real link. The integer price 4500 becomes 4500.0 as in the
        // sample, so it is not listed among the expected changes.
        addRow("product: links cleared, defaults", "Product",
               without(with(productRow, {{"category_id", {}}, {"price", 4500LL}, {"min_qty_alert", {}}}),
                       {"location_id", "description", "hsn_code"}),
               with(productRow, {{"category_id", {}},
                                 {"location_id", {}},
                                 {"description", ""},
                                 {"hsn_code", ""},
                                 {"min_qty_alert", 0LL}}));
        addFailure("product: name null", "Product", with(productRow, {{"name", {}}}),
                   "Cannot read Product: name must be a text");

        addRow("purchase: every column", "Purchase", purchaseRow, purchaseRow);
        // The space form with seconds is accepted too: "2024-05-17 10:15:30" is written with a T
        // and ".000". The remaining NULL columns take zero or empty text.
        addRow("purchase: defaults, date with a space", "Purchase",
               with(purchaseRow, {{"gst_percentage", {}},
                                  {"consumed_input_gst", {}},
                                  {"seller_name", {}},
                                  {"invoice_no", {}},
                                  {"serial_no", {}},
                                  {"is_deleted", {}},
                                  {"date", "2024-05-17 10:15:30"}}),
               with(purchaseRow, {{"gst_percentage", 0.0},
                                  {"consumed_input_gst", 0.0},
                                  {"seller_name", ""},
                                  {"invoice_no", ""},
                                  {"serial_no", ""},
                                  {"is_deleted", 0LL},
                                  {"date", "2024-05-17T10:15:30.000"}}));
        // quantity has no default, since 0 would silently record a purchase of nothing.
        addFailure("purchase: quantity null", "Purchase", with(purchaseRow, {{"quantity", {}}}),
                   "Cannot read Purchase: quantity must be an integer");

        addRow("sales return: every column", "SalesReturn", salesReturnRow, salesReturnRow);
        // A return need not refer to an invoice: the missing link is written as NULL. The integer
        // refund 450 becomes the sample's 450.0.
        addRow("sales return: no bill, integer refund", "SalesReturn",
               without(with(salesReturnRow, {{"total_refund", 450LL}, {"remarks", {}}}), {"invoice_id"}),
               with(salesReturnRow, {{"invoice_id", {}}, {"remarks", ""}}));
        addRow("sales return item: GST absent", "SalesReturnItem", with(salesReturnItemRow, {{"gst_deducted", {}}}),
               with(salesReturnItemRow, {{"gst_deducted", 0.0}}));
        // Of the two amounts in an item only the GST may be missing; the refund itself is
        // required.
        addFailure("sales return item: refund null", "SalesReturnItem",
                   with(salesReturnItemRow, {{"refund_amount", {}}}),
                   "Cannot read SalesReturnItem: refund_amount must be a number");

        addRow("purchase return: every column", "PurchaseReturn", purchaseReturnRow, purchaseReturnRow);
        // purchase_id may be NULL and stays so, whereas vendor_id in the next case is required.
        addRow("purchase return: no purchase", "PurchaseReturn", with(purchaseReturnRow, {{"purchase_id", {}}}),
               with(purchaseReturnRow, {{"purchase_id", {}}}));
        addFailure("purchase return: vendor missing", "PurchaseReturn", without(purchaseReturnRow, {"vendor_id"}),
                   "Cannot read PurchaseReturn: vendor_id must be an integer");
        addRow("purchase return item: GST absent", "PurchaseReturnItem",
               without(purchaseReturnItemRow, {"gst_reversed"}), with(purchaseReturnItemRow, {{"gst_reversed", 0.0}}));
    }

    void stockRecords() { checkRoundTrip(); }

    // Rows for jobs, a record with its own rules for flags and for the id.
    void inwardEntries_data()
    {
        addRoundTripColumns();
        addRow("every column", "InwardEntry", inwardEntryRow, inwardEntryRow);
        // A copy of the full row in which each listed column is set to NULL but not removed, so
        // the reader meets the columns with no value in them.
        Row nulls = inwardEntryRow;
        for (const QString& column : inwardColumnsWithDefaults)
            nulls.insert(column, QVariant());
        // Texts come back empty, reals as 0.0 and flags as 0, while assigned_to stays NULL because
        // no one is assigned. The JSON columns come back as "" and not as "[]" or "{}", for the
        // record does not put an empty JSON value in their place.
        addRow("columns with defaults null", "InwardEntry", nulls,
               with(inwardEntryRow, {{"job_status", ""},
                                     {"job_status_date", ""},
                                     {"engg_returned_on", ""},
                                     {"amount_by_engg", 0.0},
                                     {"outwarded_on", ""},
                                     {"final_bill_amount", 0.0},
                                     {"action_taken", ""},
                                     {"is_outwarded", 0LL},
                                     {"delivery_status", ""},
                                     {"person_name_to_deliver", ""},
                                     {"courier_name", ""},
                                     {"courier_docket_no", ""},
                                     {"is_return_case", 0LL},
                                     {"parts_consumed", ""},
                                     {"estimate_details", ""},
                                     {"images", ""},
                                     {"assigned_to", {}}}));
        // A new job is written with every column, the id being NULL, as with payments.
        addRow("new job: all 32 columns, id null", "InwardEntry", without(inwardEntryRow, {"id"}),
               with(inwardEntryRow, {{"id", {}}}));
        // The job keeps is_outwarded as the integer it read, so 2 stays 2 where the flags of a
        // company or category would become 0. The integer 800 becomes 800.0, as in the sample.
        addRow("flags stay integers, empty texts read", "InwardEntry",
               with(inwardEntryRow, {{"is_outwarded", 2LL}, {"received_on", ""}, {"amount_by_engg", 800LL}}),
               with(inwardEntryRow, {{"is_outwarded", 2LL}, {"received_on", ""}}));
        // Empty text is accepted for received_on in the case above, but NULL is not.
        addFailure("received_on null", "InwardEntry", with(inwardEntryRow, {{"received_on", {}}}),
                   "Cannot read InwardEntry: received_on must be a text");
        addFailure("status null", "InwardEntry", with(inwardEntryRow, {{"status", {}}}),
                   "Cannot read InwardEntry: status must be a text");
    }

    void inwardEntries() { checkRoundTrip(); }

    // Looks at the struct itself, because a round trip could succeed even if a field held the
    // value in an unexpected form.
    void fieldsAsRead()
    {
        // The plain word must already be a one-element list in the struct, so callers need not
        // treat it as a special case.
        QCOMPARE(data::User::fromRow(with(userRow, {{"permissions", "all"}})).permissions, QStringList{"all"});
        const data::Client read = data::Client::fromRow(clientRow);
        // The Z makes the moment UTC; the same clock time read as local would be a different
        // instant in most zones.
        QCOMPARE(read.createdAt.moment, QDateTime(QDate(2024, 5, 17), QTime(14, 3, 22, 123), Qt::UTC));
        const data::InwardEntry job = data::InwardEntry::fromRow(inwardEntryRow);
        // Of the fraction .123456 the moment holds 123 milliseconds, and the remaining 456
        // microseconds are kept apart, since QDateTime stops at milliseconds. Without them the
        // text could not be written back exactly.
        QCOMPARE(job.createdAt.microsecond, 456);
        // A text without a zone is taken as local time, in contrast to the client's above.
        QCOMPARE(job.createdAt.moment.timeSpec(), Qt::LocalTime);
        // The row has no stock column and is still accepted; the field is then 0.
        QCOMPARE(data::Product::fromRow(productRow).stock, 0);
        // A missing job number is an empty optional, not an empty text.
        QCOMPARE(data::Invoice::fromRow(without(invoiceRow, {"job_id"})).jobId, std::nullopt);
    }

    // Each argument is optional, and one that is not given must keep the value of the original.
    void companyCopyWithReplacesOnlyTheGivenCounters()
    {
        const data::Company original = data::Company::fromRow(companyRow);
        const data::Company billed = original.copyWith({.billingIdStart = 8});
        QCOMPARE(billed.billingIdStart, 8);
        // Setting the counter back from 8 to 7 must give the original row again, which proves that
        // no other column changed, the job counter 41 included.
        QCOMPARE(describe(with(billed.toRow(), {{"billing_id_start", 7LL}})), describe(companyRow));
        // Both counters given at once must not get mixed up, hence two different values.
        const data::Company both = original.copyWith({.jobIdStart = 42, .billingIdStart = 9});
        QCOMPARE(describe(both.toRow()),
                 describe(with(companyRow, {{"job_id_start", 42LL}, {"billing_id_start", 9LL}})));
    }

    // The adjustment does not hold the id of its payment, so toRow takes it as an argument: 8
    // lands in payment_id and 9, the invoice, in invoice_id. The row's own id is written as NULL.
    void paymentAdjustmentRowNamesTheStoredPayment()
    {
        const data::PaymentAdjustment adjustment{.invoiceId = 9, .amountAdjusted = 350.0};
        QCOMPARE(describe(adjustment.toRow(8)),
                 describe(Row{{"id", {}}, {"payment_id", 8LL}, {"invoice_id", 9LL}, {"amount_adjusted", 350.0}}));
    }

    // Letter case is ignored but spaces are not trimmed, so "Billed " with a trailing space does
    // not count. An empty status is not billed either.
    void jobIsBilledInAnyCase()
    {
        for (const char* status : {"Billed", "billed", "BILLED"})
            QVERIFY(data::InwardEntry{.status = status}.isBilled());
        for (const char* status : {"Received", "", "Billed "})
            QVERIFY(!data::InwardEntry{.status = status}.isBilled());
    }

    // The texts are compared character for character, so spacing, member order, escapes and the
    // form of numbers are all part of the stored format. A change in any of them fails here even
    // if the JSON means the same.
    void jsonColumnsAreWrittenExactly()
    {
        QCOMPARE(data::writeJsonList({}), "[]");
        QCOMPARE(data::writeJsonList({"No Display", "Dead – ₹"}), R"(["No Display","Dead – ₹"])");
        // Each backslash is doubled as JSON requires, while the forward slash is left unescaped.
        // The path mixes both on purpose to show the two rules side by side.
        QCOMPARE(data::writeJsonList({R"(D:\Larkmend\LarkmendImages/camera_1715935402123.jpg)"}),
                 R"(["D:\\Larkmend\\LarkmendImages/camera_1715935402123.jpg"])");

        QCOMPARE(data::writeReceivingComponents({}), "{}");
        // RAM stays before Adapter: components keep the order given. QJsonObject sorts its keys
        // and would put Adapter first. Quotes inside a value are escaped.
        QCOMPARE(data::writeReceivingComponents({{"RAM", "8 GB \"DDR4\""}, {"Adapter", "Yes"}}),
                 "{\"RAM\":\"8 GB \\\"DDR4\\\"\",\"Adapter\":\"Yes\"}");

        QCOMPARE(data::writePartsConsumed({}), "[]");
        // Prices always show a fraction, so 1200 is written as 1200.0, and 99.5 stays as it is. A
        // part without a name is still written. The raw literals below join into one text with no
        // line breaks.
        QCOMPARE(data::writePartsConsumed({{"Screen", 1, 450.0, true}, {"", 2, 99.5, false}, {"Fan", 3, 1200, true}}),
                 R"([{"part":"Screen","qty":1,"price":450.0,"isBillable":true},)"
                 R"({"part":"","qty":2,"price":99.5,"isBillable":false},)"
                 R"({"part":"Fan","qty":3,"price":1200.0,"isBillable":true}])");

        // Both members are written even when empty, unlike the other writers, which give an empty
        // list or object.
        QCOMPARE(data::writeEstimateDetails({}), R"({"amount":"","remarks":""})");
        QCOMPARE(data::writeEstimateDetails({"1200", "पैनल"}), R"({"amount":"1200","remarks":"पैनल"})");
    }

    // Each stored text is read and written again: the result shows what the reader made of it.
    void jsonColumnsAreReadLeniently_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("rewritten");

        // Spaces in the stored text are accepted and disappear on writing.
        QTest::newRow("list: spaced") << "list"
                                      << R"([ "a" , "b" ])"
                                      << R"(["a","b"])";
        // A column that was never filled in reads as an empty list, not as an error.
        QTest::newRow("list: empty text") << "list"
                                          << ""
                                          << "[]";
        QTest::newRow("list: not JSON") << "list"
                                        << "[a"
                                        << "[]";
        // As with permissions, one element that is not a text empties the whole list; "a" is not
        // rescued.
        QTest::newRow("list: element not a text") << "list"
                                                  << R"(["a",1])"
                                                  << "[]";
        QTest::newRow("list: object") << "list"
                                      << R"({"a":"b"})"
                                      << "[]";

        // RAM, Adapter, Zip is not alphabetical, so a reader or writer that sorted the keys would
        // be caught.
        QTest::newRow("components: order kept") << "components"
                                                << R"({"RAM":"8 GB","Adapter":"Yes","Zip":"x"})"
                                                << R"({"RAM":"8 GB","Adapter":"Yes","Zip":"x"})";
        // Values that are not texts are converted instead of dropped: true gives "true", 2 gives
        // "2" and null gives the empty text. The keys all remain.
        QTest::newRow("components: other values as text") << "components"
                                                          << R"({"Bag":true,"Cover":null,"Mouse":2})"
                                                          << R"({"Bag":"true","Cover":"","Mouse":"2"})";
        QTest::newRow("components: empty text") << "components"
                                                << ""
                                                << "{}";
        QTest::newRow("components: list") << "components"
                                          << R"(["RAM"])"
                                          << "{}";

        // A missing price becomes 0.0 and a missing isBillable becomes true, so a part counts as
        // billable unless it says otherwise.
        QTest::newRow("parts: missing members") << "parts"
                                                << R"([{"part":"Fan","qty":2}])"
                                                << R"([{"part":"Fan","qty":2,"price":0.0,"isBillable":true}])";
        // Members are found by name whatever their order, and come back in the fixed order with
        // 450 as 450.0.
        QTest::newRow("parts: member order and integer price")
            << "parts"
            << R"([{"isBillable":false,"price":450,"qty":1,"part":"Screen"}])"
            << R"([{"part":"Screen","qty":1,"price":450.0,"isBillable":false}])";
        // A member of the wrong kind takes its default and is not converted: qty "2" gives 1 and
        // price "9" gives 0.0. An isBillable of 0 gives true, not false, because it is a number
        // and not a boolean. A qty of 2.5 also gives 1.
        QTest::newRow("parts: members of other kinds")
            << "parts"
            << R"([{"qty":"2","price":"9","isBillable":0},{"qty":2.5}])"
            << R"([{"part":"","qty":1,"price":0.0,"isBillable":true},{"part":"","qty":1,"price":0.0,"isBillable":true}])";
        // Unlike a plain list, a wrong entry costs only itself: 5 and "x" are dropped and Fan is
        // kept, with qty 1 by default.
        QTest::newRow("parts: entries not objects skipped")
            << "parts"
            << R"([5,"x",{"part":"Fan"}])"
            << R"([{"part":"Fan","qty":1,"price":0.0,"isBillable":true}])";
        // A single part outside a list is not taken as a list of one.
        QTest::newRow("parts: object") << "parts"
                                       << R"({"part":"Fan"})"
                                       << "[]";
        QTest::newRow("parts: empty text") << "parts"
                                           << ""
                                           << "[]";

        QTest::newRow("estimate: member order") << "estimate"
                                                << R"({"remarks":"ok","amount":"1200"})"
                                                << R"({"amount":"1200","remarks":"ok"})";
        // A numeric amount is turned into text, 1200.5 to "1200.5", because the estimate holds its
        // amount as text. The missing remarks become empty.
        QTest::newRow("estimate: number amount") << "estimate"
                                                 << R"({"amount":1200.5})"
                                                 << R"({"amount":"1200.5","remarks":""})";
        // Reading an empty text gives an estimate with empty fields, which is then written with
        // both members.
        QTest::newRow("estimate: empty text") << "estimate"
                                              << ""
                                              << R"({"amount":"","remarks":""})";
    }

    void jsonColumnsAreReadLeniently()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, rewritten);
        // Pairs each reader with its writer. The lambdas capture nothing, so they convert to plain
        // function pointers. Every name used in the column field of the data table must be a key
        // here, because value() returns a null pointer for an unknown one.
        const QHash<QString, QString (*)(const QString&)> rewrites = {
            {"list", [](const QString& text) { return data::writeJsonList(data::readJsonList(text)); }},
            {"components",
             [](const QString& text) { return data::writeReceivingComponents(data::readReceivingComponents(text)); }},
            {"parts", [](const QString& text) { return data::writePartsConsumed(data::readPartsConsumed(text)); }},
            {"estimate",
             [](const QString& text) { return data::writeEstimateDetails(data::readEstimateDetails(text)); }},
        };
        QCOMPARE(rewrites.value(column)(stored), rewritten);
    }

    // stored has two uses: it is the text expected from joining name and model, and the input for
    // splitting. The read values are separate columns since they need not equal what was joined.
    void productNameAndModel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readName");
        QTest::addColumn<QString>("readModel");

        // Outer spaces go when joining, so they do not come back; the space within "Inspiron 15"
        // stays.
        QTest::newRow("trimmed") << "  Dell "
                                 << " Inspiron 15 "
                                 << "Dell | Inspiron 15"
                                 << "Dell"
                                 << "Inspiron 15";
        // The separator is written even without a model, so the stored text ends in a space that
        // must be kept.
        QTest::newRow("no model") << "HP"
                                  << ""
                                  << "HP | "
                                  << "HP"
                                  << "";
        QTest::newRow("neither") << ""
                                 << ""
                                 << " | "
                                 << ""
                                 << "";
        // Joining does not escape the separator. Splitting "A | B | C" takes the first two pieces,
        // so the model reads as B and C is lost; a name holding " | " does not survive the round
        // trip.
        QTest::newRow("separator in the name") << "A | B"
                                               << "C"
                                               << "A | B | C"
                                               << "A"
                                               << "B";
    }

    void productNameAndModel()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, stored);
        QFETCH(QString, readName);
        QFETCH(QString, readModel);
        QCOMPARE(data::joinProductNameModel({name, model}), stored);
        // The extra parentheses keep the comma inside the braces from being read as a separator
        // between macro arguments.
        QCOMPARE(data::splitProductNameModel(stored), (data::ProductNameModel{readName, readModel}));
        // A text without a separator is all name, with an empty model. This does not depend on the
        // table row and simply runs again with each.
        QCOMPARE(data::splitProductNameModel("Lenovo"), (data::ProductNameModel{"Lenovo", ""}));
    }
};

// The moc file has to be included after the class, because a Q_OBJECT class defined in a source
// file has no header from which its meta-object code would be built.
LARKMEND_TEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
