#include "data/payment_repository.h"

#include "data/app_database.h"
#include "data/query_parts.h"
#include "data/record_list.h"
#include "platform/app_error.h"

namespace larkmend::data {

namespace {

const QString kPayments = QStringLiteral("payments");

sqlite::QueryOptions companyPayments(qint64 companyId)
{
    sqlite::QueryOptions options;
    options.where = QStringLiteral("company_id = ?");
    options.whereArgs = {companyId};
    options.orderBy = QStringLiteral("created_at DESC");
    return options;
}

} // namespace

QCoro::Task<QList<Payment>> PaymentRepository::listPaymentsPage(qint64 companyId, int offset, QString search) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    if (search.isEmpty()) {
        sqlite::QueryOptions options = companyPayments(companyId);
        options.limit = 10;
        options.offset = offset;
        auto reading = queryRecordList<Payment>(db, kPayments, std::move(options));
        co_return co_await reading;
    }
    const QString pattern = searchPattern(search);
    QVariantList args{companyId, pattern, pattern, pattern, 10, offset};
    auto reading =
        rawQueryRecordList<Payment>(db, kPayments,
                                    QStringLiteral("SELECT p.* FROM payments p\n"
                                                   "LEFT JOIN clients c ON p.client_id = c.id\n"
                                                   "WHERE p.company_id = ?\n"
                                                   "AND (c.name LIKE ? OR p.payment_mode LIKE ? OR p.type LIKE ?)\n"
                                                   "ORDER BY p.created_at DESC\n"
                                                   "LIMIT ? OFFSET ?"),
                                    std::move(args));
    co_return co_await reading;
}

QCoro::Task<qint64> PaymentRepository::countPayments(qint64 companyId, QString search) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM payments WHERE company_id = ?");
    QVariantList args{companyId};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql = QStringLiteral("SELECT COUNT(*) FROM payments p\n"
                             "LEFT JOIN clients c ON p.client_id = c.id\n"
                             "WHERE p.company_id = ?\n"
                             "AND (c.name LIKE ? OR p.payment_mode LIKE ? OR p.type LIKE ?)");
        args << pattern << pattern << pattern;
    }
    auto counting = db.rawQuery(std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await counting;
    co_return firstInteger(rows);
}

QCoro::Task<QList<Payment>> PaymentRepository::listPayments(qint64 companyId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto reading = queryRecordList<Payment>(db, kPayments, companyPayments(companyId));
    co_return co_await reading;
}

QCoro::Task<void> PaymentRepository::updatePaymentDetails(qint64 companyId, qint64 paymentId, QString paymentMode,
                                                          QString date, QString remarks) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::Row details{{QStringLiteral("payment_mode"), paymentMode},
                        {QStringLiteral("date"), date},
                        {QStringLiteral("remarks"), remarks}};
    auto updating = db.update(kPayments, std::move(details), kIdInCompany, {paymentId, companyId});
    co_await updating;
}

QCoro::Task<sqlite::Rows> PaymentRepository::loadPaymentBreakup(qint64 companyId, qint64 paymentId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    QVariantList args{paymentId, companyId};
    auto querying = db.rawQuery(QStringLiteral("SELECT pa.amount_adjusted, inv.invoice_number, inv.date, "
                                               "inv.total_amount\n"
                                               "FROM payment_adjustments pa\n"
                                               "JOIN invoices inv ON pa.invoice_id = inv.id\n"
                                               "WHERE pa.payment_id = ? AND inv.company_id = ?"),
                                std::move(args));
    co_return co_await querying;
}

QCoro::Task<qint64> PaymentRepository::insertPaymentWithAdjustments(Payment payment,
                                                                    QList<PaymentAdjustment> adjustments) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto inserting = db.transaction([payment, adjustments](sqlite::Executor& e) {
        const qint64 paymentId = e.insert(kPayments, payment.toRow());
        for (const PaymentAdjustment& adjustment : adjustments) {
            e.insert(QStringLiteral("payment_adjustments"), adjustment.toRow(paymentId));
            const int raised = e.rawUpdate(
                QStringLiteral("UPDATE invoices SET paid_amount = paid_amount + ? WHERE id = ? AND company_id = ?"),
                {adjustment.amountAdjusted, adjustment.invoiceId, payment.companyId});
            // A bill of another company passes the foreign key; it must not be settled by this payment.
            if (raised == 0)
                throw platform::AppError(
                    QStringLiteral("Bill %1 is not a bill of this company.").arg(adjustment.invoiceId));
        }
        return paymentId;
    });
    co_return co_await inserting;
}

QCoro::Task<void> PaymentRepository::deletePaymentWithReversal(qint64 companyId, qint64 paymentId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto deleting = db.transaction([companyId, paymentId](sqlite::Executor& e) {
        const sqlite::Rows adjustments =
            e.rawQuery(QStringLiteral("SELECT pa.invoice_id, pa.amount_adjusted FROM payment_adjustments pa\n"
                                      "JOIN payments p ON pa.payment_id = p.id\n"
                                      "WHERE pa.payment_id = ? AND p.company_id = ?"),
                       {paymentId, companyId});
        for (const sqlite::Row& adjustment : adjustments) {
            e.rawUpdate(QStringLiteral("UPDATE invoices SET paid_amount = paid_amount - ? WHERE id = ?"),
                        {adjustment.value(QStringLiteral("amount_adjusted")).toDouble(),
                         adjustment.value(QStringLiteral("invoice_id"))});
        }
        // The adjustment rows go with the payment through their foreign key.
        e.remove(kPayments, kIdInCompany, {paymentId, companyId});
    });
    co_await deleting;
}

} // namespace larkmend::data
