/*
 * Reads a company's payments, its clients' dues and account sums, and keeps each bill's paid
 * amount in step with the adjustments that settle it. Lists and counts use a plain company filter
 * without a search text, and with one a LIKE query that also has an indexed form. Recording a
 * payment and deleting it mirror each other: one transaction raises paid_amount by each
 * adjustment, the other lowers it by the stored amounts. Both collect the touched rows in a
 * ChangeList, announced only once the transaction has been awaited.
 */
#include "data/payment_repository.h"

#include "data/data_change.h"
#include "data/repository_queries.h"
#include "platform/app_error.h"

#include <utility>

namespace larkmend::data {

namespace {

const QString kPayments = QStringLiteral("payments");
// A payment search: client's name, mode or type; through the search index, its rows are read first.
const QString kPaymentSearch = QStringLiteral(
    "LEFT JOIN clients c ON p.client_id = c.id\n"
    "WHERE p.company_id = ?\n"
    "AND (c.name LIKE ? ESCAPE '\\' OR p.payment_mode LIKE ? ESCAPE '\\' OR p.type LIKE ? ESCAPE '\\')\n");
// CROSS JOIN keeps SQLite from reordering the two tables, so the index matches drive the lookup of
// payments. The MATCH placeholder stands ahead of those in kPaymentSearch, while the argument
// lists passed below begin at the company id and do not contain it.
const QString kIndexedPayments =
    QStringLiteral("FROM search.payment_terms s\n"
                   "CROSS JOIN payments p ON p.id = s.rowid AND s.payment_terms MATCH ?\n");

sqlite::QueryOptions companyPayments(CompanyId companyId)
{
    return listOptions(QStringLiteral("company_id = ?"), {companyId.value()}, QStringLiteral("created_at DESC"));
}

} // namespace

PaymentRepository::PaymentRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<Payment>> PaymentRepository::listPaymentsPage(CompanyId companyId, int offset, QString search) const
{
    if (search.isEmpty())
        return queryRecords<Payment>(m_database, kPayments, pageOptions(companyPayments(companyId), offset));
    // One pattern is bound three times, for the client's name, the mode and the type. As clients
    // is LEFT JOINed, a payment whose client row is missing can still be found by its mode or
    // type.
    const QString pattern = searchPattern(search);
    const QString order = QStringLiteral("ORDER BY p.created_at DESC\n"
                                         "LIMIT ? OFFSET ?");
    // The arguments follow the placeholders in text order: company, three patterns, then limit and
    // offset. A condition added to kPaymentSearch needs its value in the same place here and in
    // countPayments.
    return searchRecords<Payment>(m_database, kPayments, QStringLiteral("payment_terms"), search,
                                  QStringLiteral("SELECT p.* FROM payments p\n") + kPaymentSearch + order,
                                  QStringLiteral("SELECT p.* ") + kIndexedPayments + kPaymentSearch + order,
                                  {companyId.value(), pattern, pattern, pattern, kPageSize, offset});
}

QCoro::Task<qint64> PaymentRepository::countPayments(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(m_database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE company_id = ?"),
                          {companyId.value()});
    // The count shares kPaymentSearch with the page query, so the total covers exactly the rows
    // the pages can show; a filter changed in only one of them would make the page count wrong.
    const QString pattern = searchPattern(search);
    return searchCount(m_database, QStringLiteral("payment_terms"), search,
                       QStringLiteral("SELECT COUNT(*) FROM payments p\n") + kPaymentSearch,
                       QStringLiteral("SELECT COUNT(*) ") + kIndexedPayments + kPaymentSearch,
                       {companyId.value(), pattern, pattern, pattern});
}

QCoro::Task<std::optional<Payment>> PaymentRepository::findPayment(CompanyId companyId, Id<Payment> paymentId) const
{
    // kIdInCompany takes the record's id first and the company second, the reverse of the
    // hand-written conditions in this class.
    return queryFirstRecord<Payment>(m_database, kPayments,
                                     listOptions(kIdInCompany, {paymentId.value(), companyId.value()}));
}

QCoro::Task<std::optional<Client>> PaymentRepository::findPayer(CompanyId companyId, Id<Client> clientId) const
{
    return queryFirstRecord<Client>(m_database, QStringLiteral("clients"),
                                    listOptions(kIdInCompany, {clientId.value(), companyId.value()}));
}

QCoro::Task<int> PaymentRepository::updatePaymentDetails(CompanyId companyId, Id<Payment> paymentId,
                                                         QString paymentMode, QString date, QString remarks) const
{
    // Only these three columns are written. Amount and client stay as recorded, so the adjustments
    // and the bills' paid amounts need no correction after an edit.
    sqlite::Row details{{QStringLiteral("payment_mode"), paymentMode},
                        {QStringLiteral("date"), date},
                        {QStringLiteral("remarks"), remarks}};
    return requireRowChanged(announceWritten(updateRows(m_database, kPayments, std::move(details), kIdInCompany,
                                                        {paymentId.value(), companyId.value()}),
                                             ChangedTable::Payments, companyId.value(), paymentId.value()),
                             QStringLiteral("Payment"));
}

QCoro::Task<sqlite::Rows> PaymentRepository::loadPaymentBreakup(CompanyId companyId, Id<Payment> paymentId) const
{
    // The company is checked on the bill, not on the payment. A payment without adjustments gives
    // no rows, and an adjustment whose bill belongs to another company drops out through the join.
    return rawQueryRows(m_database,
                        QStringLiteral("SELECT pa.amount_adjusted, inv.invoice_number, inv.date, "
                                       "inv.total_amount\n"
                                       "FROM payment_adjustments pa\n"
                                       "JOIN invoices inv ON pa.invoice_id = inv.id\n"
                                       "WHERE pa.payment_id = ? AND inv.company_id = ?"),
                        {paymentId.value(), companyId.value()});
}

QCoro::Task<ClientDues> PaymentRepository::loadClientDues(CompanyId companyId, Id<Client> clientId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    // Both statements name the company first and the client second, so they share one argument
    // list; it is captured by value and does not hang on the coroutine's parameters.
    auto reading = db.run([args = QVariantList{companyId.value(), clientId.value()}](sqlite::Executor& e) {
        ClientDues dues;
        dues.openingBalance = firstReal(
            e.rawQuery(QStringLiteral("SELECT opening_balance FROM clients WHERE company_id = ? AND id = ?"), args));
        // Rounding to paise keeps tiny floating-point remainders from showing as dues: with a
        // total of 500.0, a paid amount of 499.999 counts as 50000 paise and the bill is left out,
        // while 499.99 gives 49999 and it is listed. The oldest bill comes first, the id settling
        // equal dates.
        const sqlite::Rows bills =
            e.rawQuery(QStringLiteral("SELECT id, invoice_number, date, total_amount, paid_amount FROM invoices\n"
                                      "WHERE company_id = ? AND client_id = ? AND is_deleted = 0 AND is_draft = 0\n"
                                      // Compared in whole paise, as the bill list's status is.
                                      "AND ROUND(total_amount * 100) > ROUND(paid_amount * 100)\n"
                                      "ORDER BY date, id"),
                       args);
        for (const sqlite::Row& bill : bills)
            dues.bills.append({.invoiceId = bill.value(QStringLiteral("id")).toLongLong(),
                               .invoiceNumber = bill.value(QStringLiteral("invoice_number")).toString(),
                               .date = bill.value(QStringLiteral("date")).toString(),
                               .totalAmount = bill.value(QStringLiteral("total_amount")).toDouble(),
                               .paidAmount = bill.value(QStringLiteral("paid_amount")).toDouble()});
        return dues;
    });
    co_return co_await reading;
}

QCoro::Task<ClientAccountSums> PaymentRepository::sumClientAccount(CompanyId companyId, Id<Client> clientId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto reading = db.run([args = QVariantList{companyId.value(), clientId.value()}](sqlite::Executor& e) {
        // Deleted and draft bills are left out of the billed sum; payments and returns are summed
        // without such a filter. Over no rows SUM gives one row holding NULL, so firstReal's
        // answer for NULL decides that field. The opening balance is not part of these sums.
        return ClientAccountSums{
            .billed = firstReal(e.rawQuery(QStringLiteral("SELECT SUM(total_amount) FROM invoices\n"
                                                          "WHERE company_id = ? AND client_id = ? AND is_deleted = 0 "
                                                          "AND is_draft = 0"),
                                           args)),
            .paid = firstReal(e.rawQuery(
                QStringLiteral("SELECT SUM(amount) FROM payments WHERE company_id = ? AND client_id = ?"), args)),
            .refunded = firstReal(e.rawQuery(
                QStringLiteral("SELECT SUM(total_refund) FROM sales_returns WHERE company_id = ? AND client_id = ?"),
                args)),
        };
    });
    co_return co_await reading;
}

QCoro::Task<QList<Client>> PaymentRepository::listPayers(CompanyId companyId) const
{
    // The IN subquery yields each client once however many payments they made, where a join would
    // repeat them.
    return rawQueryRecords<Client>(m_database, QStringLiteral("clients"),
                                   QStringLiteral("SELECT * FROM clients WHERE company_id = ? AND id IN "
                                                  "(SELECT client_id FROM payments WHERE company_id = ?)"),
                                   {companyId.value(), companyId.value()});
}

QCoro::Task<qint64> PaymentRepository::insertPaymentWithAdjustments(Payment payment,
                                                                    QList<PaymentAdjustment> adjustments) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto inserting = db.transaction([payment, adjustments](sqlite::Executor& e) {
        // The payment goes in first because each adjustment row stores its new id.
        const qint64 paymentId = e.insert(kPayments, payment.toRow());
        ChangeList changes;
        changes.addNew(ChangedTable::Payments, payment.companyId, paymentId);
        for (const PaymentAdjustment& adjustment : adjustments) {
            e.insert(QStringLiteral("payment_adjustments"), adjustment.toRow(paymentId));
            // The sum is added inside SQL to whatever the bill holds at that moment, so no earlier
            // read can go stale: a bill with 200 paid and an adjustment of 300 ends at 500. The
            // returned row count is what reveals a bill outside the company.
            const int raised = e.rawUpdate(
                QStringLiteral("UPDATE invoices SET paid_amount = paid_amount + ? WHERE id = ? AND company_id = ?"),
                {adjustment.amountAdjusted, adjustment.invoiceId, payment.companyId});
            // A bill of another company passes the foreign key; it must not be settled by this payment.
            if (raised == 0)
                throw platform::AppError(
                    QStringLiteral("Bill %1 is not a bill of this company.").arg(adjustment.invoiceId));
            changes.add(ChangedTable::Invoices, payment.companyId, adjustment.invoiceId);
        }
        return std::pair(paymentId, changes);
    });
    // A throw in the callback surfaces here, before the announcement, so listeners hear nothing of
    // a payment that was not recorded.
    const auto [paymentId, changes] = co_await inserting;
    auto announcing = DataChanges::instance().announce(changes);
    co_await announcing;
    co_return paymentId;
}

QCoro::Task<void> PaymentRepository::deletePaymentWithReversal(CompanyId companyId, Id<Payment> paymentId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto deleting = db.transaction([company = companyId.value(), payment = paymentId.value()](sqlite::Executor& e) {
        ChangeList changes;
        changes.add(ChangedTable::Payments, company, payment);
        // The adjustments have to be read before the payment is removed, since they disappear with
        // it. The join on payments checks the company, so for another company's payment the list
        // is empty, no bill is touched and the remove below finds no row.
        const sqlite::Rows adjustments =
            e.rawQuery(QStringLiteral("SELECT pa.invoice_id, pa.amount_adjusted FROM payment_adjustments pa\n"
                                      "JOIN payments p ON pa.payment_id = p.id\n"
                                      "WHERE pa.payment_id = ? AND p.company_id = ?"),
                       {payment, company});
        for (const sqlite::Row& adjustment : adjustments) {
            // Takes back what insertPaymentWithAdjustments added: 500 paid with an adjustment of
            // 300 returns to 200. The stored adjustment is used, not the payment's amount, because
            // one payment may be spread over several bills.
            e.rawUpdate(
                QStringLiteral("UPDATE invoices SET paid_amount = paid_amount - ? WHERE id = ? AND company_id = ?"),
                {adjustment.value(QStringLiteral("amount_adjusted")).toDouble(),
                 adjustment.value(QStringLiteral("invoice_id")), company});
            changes.add(ChangedTable::Invoices, company, adjustment.value(QStringLiteral("invoice_id")).toLongLong());
        }
        // The adjustment rows go with the payment through their foreign key. A payment already gone (deleted
        // meanwhile, or of another company) fails the delete rather than passing for done.
        if (e.remove(kPayments, kIdInCompany, {payment, company}) == 0)
            throw platform::AppError(QStringLiteral("Payment not found in this company"));
        return changes;
    });
    // The delete is awaited before announce is called, so the change list exists only if the
    // transaction succeeded.
    auto announcing = DataChanges::instance().announce(co_await deleting);
    co_await announcing;
}

} // namespace larkmend::data
