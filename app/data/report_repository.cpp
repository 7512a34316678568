#include "data/report_repository.h"

#include "data/repository_queries.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The condition of a date column on a range of days, with its arguments after those given. The first two terms
// are the range of texts the column's index reads; the last keeps exactly the texts that begin with a day of the
// range (every such text sorts from the first day's text up to, not including, the day after the last).
struct DayRange {
    QString condition;
    QVariantList args;
};

DayRange dayRange(const QString& column, QDate first, QDate last, QVariantList args)
{
    const QString from = first.toString(kDayFormat);
    const QString to = last.toString(kDayFormat);
    args << from << last.addDays(1).toString(kDayFormat) << from << to;
    return {QStringLiteral("%1 >= ? AND %1 < ? AND substr(%1, 1, 10) BETWEEN ? AND ?").arg(column), args};
}

} // namespace

PaymentWithClient PaymentWithClient::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("PaymentWithClient"));
    return {.payment = Payment::fromRow(row),
            .clientName = read.optionalText("client_name"),
            .clientLive = read.flag("client_live")};
}

ExpenseWithCategory ExpenseWithCategory::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("ExpenseWithCategory"));
    return {.id = read.requiredInteger("id"),
            .amount = read.requiredReal("amount"),
            .date = read.requiredText("date"),
            .remarks = read.text("remarks"),
            .categoryName = read.optionalText("category_name")};
}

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

ModeTotal ModeTotal::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("ModeTotal"));
    return {.paymentMode = read.optionalText("payment_mode"), .total = read.real("total")};
}

CategoryTotal CategoryTotal::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("CategoryTotal"));
    return {.categoryName = read.optionalText("category_name"), .total = read.real("total")};
}

ReportRepository::ReportRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<PaymentWithClient>> ReportRepository::paymentsWithClient(CompanyId companyId, QDate first,
                                                                           QDate last) const
{
    const DayRange range = dayRange(QStringLiteral("p.date"), first, last, {companyId.value()});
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
    return rawQueryRecords<ExpenseWithCategory>(
        m_database, QStringLiteral("expenses"),
        QStringLiteral("SELECT e.*, c.name AS category_name\n"
                       "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id\n"
                       "WHERE e.company_id = ? AND %1\n"
                       "ORDER BY e.date DESC, e.id DESC")
            .arg(range.condition),
        range.args);
}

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
    return rawQueryRecords<CategoryTotal>(
        m_database, QStringLiteral("expenses"),
        QStringLiteral("SELECT c.name AS category_name, SUM(e.amount) AS total\n"
                       "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id\n"
                       "WHERE e.company_id = ? AND %1\n"
                       "GROUP BY e.category_id ORDER BY category_name")
            .arg(range.condition),
        range.args);
}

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
        e.forEachRow(sql, args, [&texts](const sqlite::Row& row) {
            texts << row.value(QStringLiteral("parts_consumed")).toString();
        });
        return texts;
    });
    co_return co_await reading;
}

} // namespace larkmend::data
