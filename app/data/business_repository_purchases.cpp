#include "data/business_repository.h"

#include "data/business_tables.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"
#include "platform/app_error.h"

#include <QStringList>

namespace larkmend::data {

namespace {

// "?, ?, ?" for that many values.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Retires the live rows of the replaced bill; answers the products they held.
QSet<qint64> retireBill(sqlite::Executor& e, CompanyId companyId, const ReplacedPurchaseBill& old)
{
    QString where = QStringLiteral("company_id = ? AND is_deleted = 0 AND ");
    QVariantList args{companyId.value()};
    if (old.rowId) {
        where += QStringLiteral("id = ?");
        args << *old.rowId;
    } else {
        where += QStringLiteral("invoice_no = ? AND seller_name = ?");
        args << old.invoiceNo << old.sellerName;
    }
    sqlite::QueryOptions options = listOptions(where, args);
    options.columns = QStringList{QStringLiteral("product_id")};
    QSet<qint64> products;
    for (const sqlite::Row& row : e.query(kPurchases, options))
        products.insert(row.value(QStringLiteral("product_id")).toLongLong());
    sqlite::Row deleted;
    deleted.insert(kIsDeleted, flagValue(true));
    e.update(kPurchases, deleted, where, args);
    return products;
}

} // namespace

QCoro::Task<SavedPurchaseBill> BusinessRepository::savePurchaseBill(PurchaseBill bill) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto saving = db.transaction([bill](sqlite::Executor& e) {
        SavedPurchaseBill saved;
        // The products first, so a failure leaves no row pointing at a product that was never made.
        QList<qint64> productIds;
        for (const PurchaseBillLine& line : bill.lines) {
            if (line.newProduct) {
                Product product = *line.newProduct;
                product.id.reset();
                product.companyId = bill.companyId.value();
                productIds << e.insert(kProducts, product.toRow());
            } else {
                productIds << line.purchase.productId;
            }
        }
        if (bill.replaces)
            saved.movedProductIds = retireBill(e, bill.companyId, *bill.replaces);
        for (qsizetype i = 0; i < bill.lines.size(); ++i) {
            Purchase purchase = bill.lines.at(i).purchase;
            purchase.id.reset();
            purchase.companyId = bill.companyId.value();
            purchase.productId = productIds.at(i);
            purchase.isDeleted = false;
            e.insert(kPurchases, purchase.toRow());
            saved.movedProductIds.insert(purchase.productId);
        }
        saved.productIds = productIds;
        return saved;
    });
    co_return co_await saving;
}

QCoro::Task<int> BusinessRepository::markPurchasesDeleted(CompanyId companyId, QList<Id<Purchase>> purchaseIds) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto deleting = db.transaction([companyId, purchaseIds](sqlite::Executor& e) {
        QVariantList args{companyId.value()};
        for (const Id<Purchase> id : purchaseIds)
            args << id.value();
        sqlite::Row deleted;
        deleted.insert(kIsDeleted, flagValue(true));
        const int changed = e.update(
            kPurchases, deleted,
            QStringLiteral("company_id = ? AND is_deleted = 0 AND id IN (%1)").arg(placeholders(purchaseIds.size())),
            args);
        // A row of another company, or one deleted meanwhile, would leave the bill half deleted.
        if (changed != purchaseIds.size())
            throw platform::AppError(QStringLiteral("Purchase not found in this company"));
        return changed;
    });
    co_return co_await deleting;
}

} // namespace larkmend::data
