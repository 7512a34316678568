/*
 * Builds the SQL for the business reports and GST figures of one company and turns the rows into
 * records. The reads limited to a period first pass their dates through dayRange, which pairs a
 * condition with its arguments, company id first, so each statement must place its company test
 * before that condition. Simple lists go straight to rawQueryRecords, while reads that need
 * several statements or custom gathering await the database and run one job on its worker. The
 * fromRow methods rely on the column aliases chosen in these statements, so an alias and its
 * reader have to change together.
 */
#include "data/report_repository.h"

#include "data/input_gst_allocation.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"

#include <QHash>

namespace larkmend::data {

// Appends four values to the arguments passed in, in the order of the condition's question marks.
// For 1 to 30 April 2024 and company 7 the result is 7, 2024-04-01, 2024-05-01, 2024-04-01,
// 2024-04-30. The column name is pasted into the SQL as it stands, so it has to come from code and
// carry the alias its statement uses.
DayRange dayRange(const QString& column, QDate first, QDate last, QVariantList args)
{
    // This text form sorts in date order, which is what lets the conditions compare dates as
    // strings.
    const QString dayFormat = QStringLiteral("yyyy-MM-dd");
    const QString from = first.toString(dayFormat);
    const QString to = last.toString(dayFormat);
    // The upper bound is the day after the last one, exclusive, because a stored 2024-04-30 with a
    // time behind it sorts after the bare 2024-04-30 but before 2024-05-01.
    args << from << last.addDays(1).toString(dayFormat) << from << to;
    // The first two tests leave the column bare, so an index on it can serve them. The substr test
    // then holds the first ten characters to the days themselves: a text such as 2024-04-31 sorts
    // before 2024-05-01 and is turned away only here.
    return {QStringLiteral("%1 >= ? AND %1 < ? AND substr(%1, 1, 10) BETWEEN ? AND ?").arg(column), args};
}

namespace {

// The repair job a bill `i` is linked to, as the bill's documents find it: by its id when the bill has one, else by
// its job number.
const QString kLinkedJobSql =
    QStringLiteral("CASE\n"
                   "  WHEN i.inward_id IS NOT NULL THEN\n"
                   "    (SELECT e.id FROM inward_entries e WHERE e.id = i.inward_id AND e.company_id = i.company_id)\n"
                   "  WHEN i.job_id IS NOT NULL AND i.job_id != '' THEN\n"
                   "    (SELECT e.id FROM inward_entries e WHERE e.company_id = i.company_id AND e.job_id = i.job_id\n"
                   "     ORDER BY e.created_at DESC LIMIT 1)\n"
                   "  END");

// The company's final bills `i` of a range.
QString finalBillsCondition(const QString& rangeCondition)
{
    // The company's question mark comes before those of the range, matching the argument order of
    // dayRange. The alias i is fixed, so a statement using this condition must name its invoices
    // row i.
    return QStringLiteral("i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 AND ") + rangeCondition;
}

// The final bills of a range, with the client as the client lists offer it (a live client of the bill's company)
// and the linked repair job.
QString gstBillsSql(const QString& rangeCondition)
{
    // Both joins are left joins, so a bill without a live client or a linked job still appears,
    // with client_found or job_found null. The client tests stand in the ON clause for that
    // reason: in the WHERE clause they would drop the bill. A bill whose inward_id finds no job
    // gets none, without a second try by job number.
    return QStringLiteral(
               "SELECT i.*, c.id AS client_found, c.name AS client_name, c.gstin AS client_gstin,\n"
               "  c.state AS client_state, j.id AS job_found, j.final_bill_amount AS job_amount\n"
               "FROM invoices i\n"
               "LEFT JOIN clients c ON c.id = i.client_id AND c.company_id = i.company_id AND c.is_deleted = 0\n"
               "LEFT JOIN inward_entries j ON j.id = %1\n"
               "WHERE %2\n"
               "ORDER BY i.date DESC, i.id DESC")
        .arg(kLinkedJobSql, finalBillsCondition(rangeCondition));
}

// The item rows of the same bills, in one statement.
QString gstBillItemsSql(const QString& rangeCondition)
{
    // Uses the same condition as the bills' statement, so the same arguments fit both. Ordering by
    // ii.id last gives each bill its items in id order when they are appended one by one.
    return QStringLiteral("SELECT ii.* FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id\n"
                          "WHERE %1\n"
                          "ORDER BY i.date DESC, i.id DESC, ii.id")
        .arg(finalBillsCondition(rangeCondition));
}

// Reads the bills first and their items second, then files each item under its bill. Two
// statements serve the whole range, however many bills it holds, instead of one item query per
// bill.
QList<BillForGst> readBillsForGst(sqlite::Executor& e, const DayRange& range)
{
    QList<BillForGst> bills =
        readRecords<BillForGst>(e, gstBillsSql(range.condition), range.args, QStringLiteral("invoices"));
    // Maps a bill's id to its position in the list. Positions are enough because the list neither
    // grows nor changes order after this point.
    QHash<qint64, qsizetype> billAt;
    billAt.reserve(bills.size());
    for (qsizetype i = 0; i < bills.size(); ++i)
        billAt.insert(bills.at(i).invoice.id.value_or(0), i);
    // Nothing here catches a failed item conversion, so such a failure is not turned into a bill
    // that silently lacks one of its items.
    e.forEachRow(gstBillItemsSql(range.condition), range.args, [&bills, &billAt](const sqlite::Row& row) {
        const InvoiceItem item = InvoiceItem::fromRow(row);
        const auto at = billAt.constFind(item.invoiceId);
        // An item whose bill did not make it into the list has nowhere to go and is passed over.
        if (at != billAt.constEnd())
            bills[*at].items.push_back(item);
    });
    return bills;
}

// The live purchases rows of a range, newest first.
QString livePurchasesSql(const QString& rangeCondition)
{
    // The company's question mark precedes the range, as dayRange orders its arguments. The id
    // breaks ties between purchases of the same date, which keeps the order stable.
    return QStringLiteral("SELECT * FROM purchases WHERE company_id = ? AND is_deleted = 0 AND %1\n"
                          "ORDER BY date DESC, id DESC")
        .arg(rangeCondition);
}

// The taxable value of a range's sales per rate, from the same rules as gstBreakdown: the item rows, the linked jobs'
// service charges and the delivery charges (counted when they come to a paisa, as the invoice prints them).
QString salesByRateSql(const QString& rangeCondition)
{
    // This condition goes into three SELECTs, so the caller must bind the range's arguments three
    // times over.
    const QString bills = finalBillsCondition(rangeCondition);
    // UNION ALL matters: a plain UNION would merge equal rows, and two items of 100 at 18 percent
    // would count as 100 instead of 200. A job's charge takes the bill's own tax percentage, null
    // counting as 0, and delivery goes under rate 0 without the bill's discount. A delivery charge
    // of 0.004 rounds to 0 paise and is left out, while 0.01 gives 1 and counts.
    return QStringLiteral("SELECT rate, SUM(taxable) AS taxable_value FROM (\n"
                          "  SELECT %1 AS rate, %2 AS taxable\n"
                          "  FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id WHERE %3\n"
                          "  UNION ALL\n"
                          "  SELECT COALESCE(i.tax_percentage, 0), %4\n"
                          "  FROM invoices i JOIN inward_entries j ON j.id = %5 WHERE %3\n"
                          "  UNION ALL\n"
                          "  SELECT 0, i.delivery_charge FROM invoices i\n"
                          "  WHERE %3 AND ROUND(COALESCE(i.delivery_charge, 0) * 100) > 0)\n"
                          "GROUP BY rate ORDER BY rate")
        .arg(effectiveGstRateSql(QStringLiteral("ii"), QStringLiteral("i")),
             taxableValueSql(QStringLiteral("ii.quantity * ii.unit_price"), QStringLiteral("i.discount_percentage")),
             bills, taxableValueSql(QStringLiteral("j.final_bill_amount"), QStringLiteral("i.discount_percentage")),
             kLinkedJobSql);
}

} // namespace

// Takes the payment from the p.* columns and the rest from aliases. Here client_live is null when
// no client row joined, which is why it is read as a plain flag and not as a required one.
PaymentWithClient PaymentWithClient::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("PaymentWithClient"));
    return {.payment = Payment::fromRow(row),
            .clientName = read.optionalText("client_name"),
            .clientLive = read.flag("client_live")};
}

// A row lacking its id, amount or date fails to convert, while a missing category is ordinary and
// leaves the name unset.
ExpenseWithCategory ExpenseWithCategory::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("ExpenseWithCategory"));
    return {.id = read.requiredInteger("id"),
            .amount = read.requiredReal("amount"),
            .date = read.requiredText("date"),
            .remarks = read.text("remarks"),
            .categoryName = read.optionalText("category_name")};
}

// Only the client id is required. The amounts come from the statement as already summed and
// subtracted, so nothing is computed here.
ClientOutstandingRow ClientOutstandingRow::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("ClientOutstandingRow"));
    return {.clientId = read.requiredInteger("client_id"),
            .clientName = read.text("client_name"),
            .mobileNo = read.text("mobile_no"),
            .totalInvoiced = read.real("total_invoiced"),
            .totalPaid = read.real("total_paid"),
            .pendingAmount = read.real("pending_amount")};
}

// SQL groups null payment modes together, so payments without a mode arrive as one row whose mode
// is unset.
ModeTotal ModeTotal::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("ModeTotal"));
    return {.paymentMode = read.optionalText("payment_mode"), .total = read.real("total")};
}

// The name is unset for expenses whose category is null or no longer found.
CategoryTotal CategoryTotal::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("CategoryTotal"));
    return {.categoryName = read.optionalText("category_name"), .total = read.real("total")};
}

// Leaves the items empty; readBillsForGst fills them from its second statement.
BillForGst BillForGst::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("BillForGst"));
    // The joined id, not the name, tells whether a client was found. A found client with a null
    // name gives an empty text, and no client gives an unset name, so callers can tell the two
    // apart. The job amount follows the same rule through job_found.
    const std::optional<qint64> clientFound = read.optionalInteger("client_found");
    return {.invoice = Invoice::fromRow(row),
            .clientName = clientFound ? read.optionalText("client_name").value_or(QString()) : std::optional<QString>(),
            .clientGstin = read.text("client_gstin"),
            .clientState = read.text("client_state"),
            .jobAmount =
                read.optionalInteger("job_found") ? std::optional<double>(read.real("job_amount")) : std::nullopt};
}

// Serves both the sales and the purchases totals, so both statements must name their columns rate
// and taxable_value.
RateTaxable RateTaxable::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("RateTaxable"));
    return {.rate = read.real("rate"), .taxableValue = read.real("taxable_value")};
}

// As with the bills, an unset name means that no live client of the company was joined, and an
// empty one that the client has no name stored.
SalesReturnWithClient SalesReturnWithClient::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("SalesReturnWithClient"));
    return {.salesReturn = SalesReturn::fromRow(row),
            .clientName = read.optionalInteger("client_found") ? read.optionalText("client_name").value_or(QString())
                                                               : std::optional<QString>(),
            .clientGstin = read.text("client_gstin")};
}

// Reads sales and purchase return lines alike: their statements give the differently named tax
// columns, gst_deducted and gst_reversed, the one alias gst.
ReturnLineForGst ReturnLineForGst::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("ReturnLineForGst"));
    // Null has to be told from 0 here, since 0 is a real rate. A source at 0 percent yields 0, and
    // a line whose source gives no rate yields an unset one.
    const bool sourceFound = !row.value(QStringLiteral("source_rate")).isNull();
    return {.quantity = read.integer("quantity", 0),
            .refundAmount = read.real("refund_amount"),
            .gst = read.real("gst"),
            .sourceRate = sourceFound ? std::optional<double>(read.real("source_rate")) : std::nullopt};
}

// Each record is one product in one month, the month being a text such as 2024-04.
SuppressedItcRow SuppressedItcRow::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("SuppressedItcRow"));
    return {.month = read.text("month"),
            .productName = read.text("product_name"),
            .quantity = read.integer("total_qty_sold_non_gst", 0),
            .itcAccumulated = read.real("total_itc_accumulated")};
}

ReportRepository::ReportRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<PaymentWithClient>> ReportRepository::paymentsWithClient(CompanyId companyId, QDate first,
                                                                           QDate last) const
{
    // The column carries the alias p because the statement joins clients, and a bare name could be
    // ambiguous there.
    const DayRange range = dayRange(QStringLiteral("p.date"), first, last, {companyId.value()});
    // The join tests neither the client's company nor its deletion, so a deleted client's name
    // still comes through, and client_live tells the caller which kind it is. Creation time and
    // then id settle the order within one date.
    return rawQueryRecords<PaymentWithClient>(
        m_database, QStringLiteral("payments"),
        QStringLiteral("SELECT p.*, c.name AS client_name,\n"
                       "  (c.company_id = p.company_id AND c.is_deleted = 0) AS client_live\n"
                       "FROM payments p LEFT JOIN clients c ON c.id = p.client_id\n"
                       "WHERE p.company_id = ? AND %1\n"
                       "ORDER BY p.date DESC, p.created_at DESC, p.id DESC")
            .arg(range.condition),
        range.args);
}

QCoro::Task<QList<ExpenseWithCategory>> ReportRepository::expensesWithCategory(CompanyId companyId, QDate first,
                                                                               QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("e.date"), first, last, {companyId.value()});
    // The left join keeps expenses without a category in the list. The category's name is aliased
    // so that it cannot be mistaken for a column of the expense itself.
    return rawQueryRecords<ExpenseWithCategory>(
        m_database, QStringLiteral("expenses"),
        QStringLiteral("SELECT e.*, c.name AS category_name\n"
                       "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id\n"
                       "WHERE e.company_id = ? AND %1\n"
                       "ORDER BY e.date DESC, e.id DESC")
            .arg(range.condition),
        range.args);
}

// Balances are netted per client, not per bill. Bills of 500 and 300 with 600 and 0 paid give 800
// invoiced, 600 paid and 200 pending. A client who has paid in full or more is left out.
QCoro::Task<QList<ClientOutstandingRow>> ReportRepository::clientOutstandingRows(CompanyId companyId) const
{
    // The bills are summed per client first, through the bills' own index, then matched with the live clients.
    const QString sql =
        QStringLiteral("SELECT c.id AS client_id, c.name AS client_name, c.mobile AS mobile_no,\n"
                       "  b.total_invoiced, b.total_paid, b.total_invoiced - b.total_paid AS pending_amount\n"
                       "FROM (SELECT client_id, SUM(total_amount) AS total_invoiced, SUM(paid_amount) AS total_paid\n"
                       "      FROM invoices WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0\n"
                       "      GROUP BY client_id) b\n"
                       "JOIN clients c ON c.id = b.client_id\n"
                       "WHERE c.company_id = ? AND c.is_deleted = 0\n"
                       // Compared in whole paise, as a bill's balance is.
                       "  AND ROUND(b.total_invoiced * 100) > ROUND(b.total_paid * 100)\n"
                       "ORDER BY pending_amount DESC, c.name, c.id");
    // The company id is bound twice, first for the bills in the inner query and then for the
    // clients outside it.
    return rawQueryRecords<ClientOutstandingRow>(m_database, QStringLiteral("clients"), sql,
                                                 {companyId.value(), companyId.value()});
}

QCoro::Task<QList<ModeTotal>> ReportRepository::paymentTotalsByMode(CompanyId companyId, QDate first, QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("date"), first, last, {companyId.value()});
    return rawQueryRecords<ModeTotal>(m_database, QStringLiteral("payments"),
                                      QStringLiteral("SELECT payment_mode, SUM(amount) AS total\n"
                                                     "FROM payments WHERE company_id = ? AND %1\n"
                                                     "GROUP BY payment_mode ORDER BY payment_mode")
                                          .arg(range.condition),
                                      range.args);
}

QCoro::Task<QList<CategoryTotal>> ReportRepository::expenseTotalsByCategory(CompanyId companyId, QDate first,
                                                                            QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("e.date"), first, last, {companyId.value()});
    // Grouping goes by category id, so two categories sharing a name stay two rows. Expenses with
    // a null category share one group, whose null name SQLite sorts first.
    return rawQueryRecords<CategoryTotal>(
        m_database, QStringLiteral("expenses"),
        QStringLiteral("SELECT c.name AS category_name, SUM(e.amount) AS total\n"
                       "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id\n"
                       "WHERE e.company_id = ? AND %1\n"
                       "GROUP BY e.category_id ORDER BY category_name")
            .arg(range.condition),
        range.args);
}

// Returns the stored texts unparsed, one for each job created in the range that has any, and in no
// promised order. Reading their content is left to the caller.
QCoro::Task<QStringList> ReportRepository::partsConsumedJson(CompanyId companyId, QDate first, QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("created_at"), first, last, {companyId.value()});
    const QString sql =
        QStringLiteral("SELECT parts_consumed FROM inward_entries\n"
                       "WHERE company_id = ? AND %1 AND parts_consumed IS NOT NULL AND parts_consumed != ''")
            .arg(range.condition);
    const sqlite::Database db = co_await m_database.getDatabase();
    // A year of a busy shop's jobs: the texts are gathered on the worker, as they are stepped through.
    auto reading = db.run([sql, args = range.args](sqlite::Executor& e) {
        QStringList texts;
        // The texts are gathered by reference while the rows are stepped through, so the list must
        // be returned only after this call has ended.
        e.forEachRow(sql, args, [&texts](const sqlite::Row& row) {
            texts << row.value(QStringLiteral("parts_consumed")).toString();
        });
        return texts;
    });
    co_return co_await reading;
}

QCoro::Task<QList<BillForGst>> ReportRepository::billsForGst(CompanyId companyId, QDate first, QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("i.date"), first, last, {companyId.value()});
    const sqlite::Database db = co_await m_database.getDatabase();
    // The range is captured by value because the job runs on the worker. Both statements of
    // readBillsForGst belong to this one job.
    auto reading = db.run([range](sqlite::Executor& e) { return readBillsForGst(e, range); });
    co_return co_await reading;
}

QCoro::Task<QList<SalesReturnWithClient>> ReportRepository::salesReturnsWithClient(CompanyId companyId, QDate first,
                                                                                   QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("r.return_date"), first, last, {companyId.value()});
    // The client's company and deletion are tested in the ON clause, so a return whose client was
    // deleted stays in the list with its client columns null.
    return rawQueryRecords<SalesReturnWithClient>(
        m_database, QStringLiteral("sales_returns"),
        QStringLiteral(
            "SELECT r.*, c.id AS client_found, c.name AS client_name, c.gstin AS client_gstin\n"
            "FROM sales_returns r\n"
            "LEFT JOIN clients c ON c.id = r.client_id AND c.company_id = r.company_id AND c.is_deleted = 0\n"
            "WHERE r.company_id = ? AND %1\n"
            "ORDER BY r.return_date DESC, r.id DESC")
            .arg(range.condition),
        range.args);
}

QCoro::Task<QList<Purchase>> ReportRepository::purchasesInRange(CompanyId companyId, QDate first, QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("date"), first, last, {companyId.value()});
    return rawQueryRecords<Purchase>(m_database, QStringLiteral("purchases"), livePurchasesSql(range.condition),
                                     range.args);
}

// Gathers the four inputs of a period's GST figures in one job: sales and purchases already summed
// per rate by SQL, and the return lines one by one, each with the rate of its source.
QCoro::Task<GstPeriodData> ReportRepository::gstPeriodData(CompanyId companyId, QDate first, QDate last) const
{
    const QVariantList company{companyId.value()};
    const DayRange bills = dayRange(QStringLiteral("i.date"), first, last, company);
    const DayRange purchases = dayRange(QStringLiteral("date"), first, last, company);
    // One range serves both kinds of return, so both statements have to give their returns table
    // the alias r.
    const DayRange returns = dayRange(QStringLiteral("r.return_date"), first, last, company);
    // A sales return line takes the rate of the bill's first item row of its product, else of the bill's first row.
    const QString sourceItemRate =
        QStringLiteral("(SELECT %1 FROM invoice_items ii JOIN invoices inv ON inv.id = ii.invoice_id\n"
                       "     WHERE ii.invoice_id = r.invoice_id%2 ORDER BY ii.id LIMIT 1)")
            .arg(effectiveGstRateSql(QStringLiteral("ii"), QStringLiteral("inv")));
    // COALESCE tries the product's own row first. On a bill with product 7 at 18 percent and then
    // product 9 at 5, a returned 9 takes 5, and a product not on the bill takes 18 from the first
    // row. A bill without item rows leaves the rate null.
    const QString salesReturnLines =
        QStringLiteral("SELECT l.quantity, l.refund_amount, l.gst_deducted AS gst,\n"
                       "  COALESCE(%1,\n  %2) AS source_rate\n"
                       "FROM sales_returns r JOIN sales_return_items l ON l.sales_return_id = r.id\n"
                       "WHERE r.company_id = ? AND %3\n"
                       "ORDER BY r.return_date DESC, r.id DESC, l.id")
            .arg(sourceItemRate.arg(QStringLiteral(" AND ii.product_id = l.product_id")), sourceItemRate.arg(QString()),
                 returns.condition);
    // A purchase return line takes the rate of its return's purchases row, deleted or not.
    const QString purchaseReturnLines =
        QStringLiteral("SELECT l.quantity, l.refund_amount, l.gst_reversed AS gst, p.gst_percentage AS source_rate\n"
                       "FROM purchase_returns r JOIN purchase_return_items l ON l.purchase_return_id = r.id\n"
                       "LEFT JOIN purchases p ON p.id = r.purchase_id\n"
                       "WHERE r.company_id = ? AND %1\n"
                       "ORDER BY r.return_date DESC, r.id DESC, l.id")
            .arg(returns.condition);
    // The taxable value is unit price times quantity, summed per stored rate. Deleted purchases
    // are left out here, unlike in the rate lookup for purchase returns.
    const QString purchasesByRate =
        QStringLiteral("SELECT gst_percentage AS rate, SUM(unit_price * quantity) AS taxable_value FROM purchases\n"
                       "WHERE company_id = ? AND is_deleted = 0 AND %1\n"
                       "GROUP BY gst_percentage ORDER BY gst_percentage")
            .arg(purchases.condition);
    const QString sales = salesByRateSql(bills.condition);
    // The three parts of the sales each take the range's arguments.
    const QVariantList salesArgs = bills.args + bills.args + bills.args;
    const sqlite::Database db = co_await m_database.getDatabase();
    // Everything is captured by copy, since the job runs on the worker. The braces evaluate their
    // members in order, so the four statements run one after another.
    auto reading = db.run([=](sqlite::Executor& e) {
        return GstPeriodData{
            .sales = readRecords<RateTaxable>(e, sales, salesArgs, QStringLiteral("invoice_items")),
            .salesReturnLines =
                readRecords<ReturnLineForGst>(e, salesReturnLines, returns.args, QStringLiteral("sales_return_items")),
            .purchases = readRecords<RateTaxable>(e, purchasesByRate, purchases.args, QStringLiteral("purchases")),
            .purchaseReturnLines = readRecords<ReturnLineForGst>(e, purchaseReturnLines, returns.args,
                                                                 QStringLiteral("purchase_return_items")),
        };
    });
    co_return co_await reading;
}

// Covers the company's whole history, with no date range. It picks items of final bills stored at
// 0 percent GST that still consumed input GST, and sums quantity and tax per product and month.
QCoro::Task<QList<SuppressedItcRow>> ReportRepository::suppressedItcRows(CompanyId companyId) const
{
    // Grouping by product id as well as month keeps products of the same name apart. The inner
    // join to products leaves out items that have no product row.
    return rawQueryRecords<SuppressedItcRow>(
        m_database, QStringLiteral("invoice_items"),
        QStringLiteral("SELECT strftime('%Y-%m', i.date) AS month, p.name AS product_name,\n"
                       "  SUM(ii.quantity) AS total_qty_sold_non_gst,\n"
                       "  SUM(ii.consumed_input_gst) AS total_itc_accumulated\n"
                       "FROM invoice_items ii\n"
                       "JOIN invoices i ON i.id = ii.invoice_id\n"
                       "JOIN products p ON p.id = ii.product_id\n"
                       "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0\n"
                       "  AND ii.gst_percentage = 0 AND ii.consumed_input_gst > 0\n"
                       "GROUP BY month, p.id\n"
                       "ORDER BY month DESC, p.name ASC, p.id"),
        {companyId.value()});
}

} // namespace larkmend::data
