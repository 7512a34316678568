/*
 * Stores a purchase bill as one row per line in the purchases table, and takes rows out of use by
 * flagging them deleted. Saving, replacing and deleting each run in one transaction that yields a
 * result together with a ChangeList, and both go to announceChanges. An edited bill is not updated
 * in place: its old rows are retired and new ones inserted. The three ways of retiring rows share
 * one helper, which differs only in the condition it is given.
 */
#include "data/business_repository.h"

#include "data/business_tables.h"
#include "data/data_change.h"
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

// Marks the purchase rows `where` matches deleted; answers how many, and tells the products they held.
int retirePurchaseRows(sqlite::Executor& e, CompanyId companyId, const QString& where, const QVariantList& args,
                       ChangeList& changes)
{
    // The products are read before the update: a condition with "is_deleted = 0" no longer matches
    // these rows once they are flagged. The set folds several rows of one product into one change.
    sqlite::QueryOptions options = listOptions(where, args);
    options.columns = QStringList{QStringLiteral("product_id")};
    QSet<qint64> products;
    for (const sqlite::Row& row : e.query(kPurchases, options))
        products.insert(row.value(QStringLiteral("product_id")).toLongLong());
    sqlite::Row deleted;
    deleted.insert(kIsDeleted, flagValue(true));
    const int changed = e.update(kPurchases, deleted, where, args);
    changes.addAll(ChangedTable::Purchases, companyId.value(), products);
    changes.addAll(ChangedTable::Stock, companyId.value(), products);
    return changed;
}

// Retires the live rows of the replaced bill.
void retireBill(sqlite::Executor& e, CompanyId companyId, const ReplacedPurchaseBill& old, ChangeList& changes)
{
    // Each piece of the condition is added together with its value, so the placeholders and `args`
    // stay in the same order. With a row id only that row is retired; without one, every live row
    // with that bill number and seller is.
    QString where = QStringLiteral("company_id = ? AND is_deleted = 0 AND ");
    QVariantList args{companyId.value()};
    if (old.rowId) {
        where += QStringLiteral("id = ?");
        args << *old.rowId;
    } else {
        where += QStringLiteral("invoice_no = ? AND seller_name = ?");
        args << old.invoiceNo << old.sellerName;
    }
    retirePurchaseRows(e, companyId, where, args, changes);
}

} // namespace

QCoro::Task<SavedPurchaseBill> BusinessRepository::savePurchaseBill(PurchaseBill bill) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto saving = db.transaction([bill](sqlite::Executor& e) {
        SavedPurchaseBill saved;
        ChangeList changes;
        const qint64 companyId = bill.companyId.value();
        // The products first, so a failure leaves no row pointing at a product that was never made.
        QList<qint64> productIds;
        // `productIds` gets exactly one entry per line, new product or not, because the insert
        // loop below pairs the two lists by index.
        for (const PurchaseBillLine& line : bill.lines) {
            if (line.newProduct) {
                Product product = *line.newProduct;
                product.id.reset();
                product.companyId = bill.companyId.value();
                productIds << e.insert(kProducts, product.toRow());
                changes.addNew(ChangedTable::Products, companyId, productIds.last());
            } else {
                productIds << line.purchase.productId;
            }
        }
        // The old rows go before the new ones are inserted. A corrected bill often keeps its
        // number and seller, so a later retire by these would also match the rows just written.
        if (bill.replaces)
            retireBill(e, bill.companyId, *bill.replaces, changes);
        for (qsizetype i = 0; i < bill.lines.size(); ++i) {
            Purchase purchase = bill.lines.at(i).purchase;
            // Without an id the line becomes a new row, even when it was loaded from a stored
            // purchase.
            purchase.id.reset();
            purchase.companyId = bill.companyId.value();
            purchase.productId = productIds.at(i);
            purchase.isDeleted = false;
            e.insert(kPurchases, purchase.toRow());
            // Purchase changes carry the product's id, not the row's, as in retirePurchaseRows.
            changes.add(ChangedTable::Purchases, companyId, purchase.productId);
            changes.add(ChangedTable::Stock, companyId, purchase.productId);
        }
        saved.productIds = productIds;
        return std::pair(std::move(saved), std::move(changes));
    });
    auto announcing = announceChanges(std::move(saving));
    co_return co_await announcing;
}

QCoro::Task<int> BusinessRepository::markPurchasesDeleted(CompanyId companyId, QList<Id<Purchase>> purchaseIds) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto deleting = db.transaction([companyId, purchaseIds](sqlite::Executor& e) {
        QVariantList args{companyId.value()};
        // The company comes first, then the ids, as in the condition: three ids make "?, ?, ?" and
        // four values. An id given twice matches one row but counts twice, so the check below
        // refuses the list.
        for (const Id<Purchase> id : purchaseIds)
            args << id.value();
        ChangeList changes;
        const int changed = retirePurchaseRows(
            e, companyId,
            QStringLiteral("company_id = ? AND is_deleted = 0 AND id IN (%1)").arg(placeholders(purchaseIds.size())),
            args, changes);
        // A row of another company, or one deleted meanwhile, would leave the bill half deleted.
        if (changed != purchaseIds.size())
            throw platform::AppError(QStringLiteral("Purchase not found in this company"));
        return std::pair(changed, std::move(changes));
    });
    auto announcing = announceChanges(std::move(deleting));
    co_return co_await announcing;
}

QCoro::Task<int> BusinessRepository::retirePurchases(CompanyId companyId, QString where, QVariantList whereArgs) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto deleting = db.transaction([companyId, where, whereArgs](sqlite::Executor& e) {
        ChangeList changes;
        // The condition is used as given, and `companyId` only labels the changes. Callers must
        // therefore name the company, and live rows if wanted, in `where` itself. Matching nothing
        // is no error here and gives 0.
        const int changed = retirePurchaseRows(e, companyId, where, whereArgs, changes);
        return std::pair(changed, std::move(changes));
    });
    auto announcing = announceChanges(std::move(deleting));
    co_return co_await announcing;
}

} // namespace larkmend::data
