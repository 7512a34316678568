// Stock of products: its computation, the opening-stock row and the removal of a product.
#include "data/business_repository.h"

#include "data/business_tables.h"
#include "data/data_change.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"
#include "platform/app_error.h"

#include <QDateTime>
#include <QSet>

namespace larkmend::data {

namespace {

// The opening-stock row of a product is the purchases row with this number and seller.
const QString kOpeningInvoiceNo = QStringLiteral("OP-STOCK");
// Lookups, removal and the reference count below match both texts exactly, so changing either one
// would turn the opening rows already stored into ordinary purchases that block the deletion of
// their product.
const QString kOpeningSeller = QStringLiteral("Opening Stock");

// The first row's value read as a whole number: the fraction dropped, 0 when there is no row or it is null.
qint64 wholeNumber(const sqlite::Rows& rows, const QString& column)
{
    // The cast drops the fraction toward zero, so 7.9 reads as 7 and -7.9 as -7.
    return rows.isEmpty() ? 0 : qint64(rows.first().value(column).toDouble());
}

// The statement has to name its sum "total", as the value is looked up by that name. SUM over no
// rows is null, which comes out as 0.
qint64 summedQuantity(sqlite::Executor& e, const QString& sql, const QVariantList& args)
{
    return wholeNumber(e.rawQuery(sql, args), QStringLiteral("total"));
}

// Runs four sums one after the other and nets them. Opening stock needs no term of its own, since
// its row lies in purchases and is part of the first sum. Each sum loses its fraction before the
// netting: 2.5 bought and 0.5 sold give 2 - 0 = 2.
qint64 productStock(sqlite::Executor& e, CompanyId companyId, qint64 productId)
{
    const QVariantList args{companyId.value(), productId};
    const qint64 purchased = summedQuantity(
        e,
        QStringLiteral(
            "SELECT SUM(quantity) as total FROM purchases WHERE company_id = ? AND product_id = ? AND is_deleted = 0"),
        args);
    // Bill lines are matched to the company through their bill, and the same join leaves out the
    // lines of deleted bills and of drafts, which take nothing from stock.
    const qint64 sold =
        summedQuantity(e,
                       QStringLiteral("SELECT SUM(ii.quantity) as total FROM invoice_items ii\n"
                                      "JOIN invoices i ON i.id = ii.invoice_id\n"
                                      "WHERE i.company_id = ? AND ii.product_id = ? AND i.is_deleted = 0 AND "
                                      "i.is_draft = 0"),
                       args);
    // Both kinds of return are counted without a deleted or draft condition: every stored return
    // of the company moves stock.
    const qint64 returnedByClients =
        summedQuantity(e,
                       QStringLiteral("SELECT SUM(sri.quantity) as total FROM sales_return_items sri\n"
                                      "JOIN sales_returns sr ON sr.id = sri.sales_return_id\n"
                                      "WHERE sr.company_id = ? AND sri.product_id = ?"),
                       args);
    const qint64 returnedToVendors =
        summedQuantity(e,
                       QStringLiteral("SELECT SUM(pri.quantity) as total FROM purchase_return_items pri\n"
                                      "JOIN purchase_returns pr ON pr.id = pri.purchase_return_id\n"
                                      "WHERE pr.company_id = ? AND pri.product_id = ?"),
                       args);
    // With 10 bought, 2 returned by clients, 1 returned to vendors and 4 sold, this is 10 + 2 - 1
    // - 4 = 7. Nothing holds it at zero, so selling more than was bought gives a negative stock.
    return purchased + returnedByClients - returnedToVendors - sold;
}

// The four sums of productStock per product, each over the company's rows in one statement. The scans are forced:
// walking the product_id indexes row by row costs several times a plain scan of the whole table. The rows are
// summed here rather than grouped by SQLite, whose sort of a shop's hundreds of thousands of bill lines took
// three times the scan; a product with a quantity that is not an integer (or sums beyond 64 bits) is summed by
// SQLite after all, so every sum reads as productStock reads it.
QHash<qint64, ProductMovements> allProductMovements(sqlite::Executor& e, CompanyId companyId)
{
    // One of the four sums: the member it fills, the scan over all products and the fallback for a
    // single one. The pointer to member lets one loop serve all four.
    struct Movement {
        qint64 ProductMovements::*sum;
        QString rows;     // product_id, quantity
        QString sumOfOne; // SUM(quantity) AS total of one product
    };
    // The two statements of an entry must keep the same conditions, and those of productStock, or
    // a product's figure would depend on which path summed it. Each fallback binds the company
    // first and the product second.
    const QList<Movement> movements{
        {&ProductMovements::purchased,
         QStringLiteral(
             "SELECT product_id, quantity FROM purchases NOT INDEXED WHERE company_id = ? AND is_deleted = 0"),
         QStringLiteral("SELECT SUM(quantity) as total FROM purchases WHERE company_id = ? AND is_deleted = 0 AND "
                        "product_id = ?")},
        {&ProductMovements::sold,
         // The bills that count are read from the index of the company's bills alone, not looked up line by line
         // in the bills' own wide rows.
         QStringLiteral("SELECT product_id, quantity FROM invoice_items NOT INDEXED\n"
                        "WHERE invoice_id IN (SELECT id FROM invoices\n"
                        "  WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0)"),
         QStringLiteral(
             "SELECT SUM(ii.quantity) as total FROM invoice_items ii JOIN invoices i ON i.id = ii.invoice_id\n"
             "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 AND ii.product_id = ?")},
        {&ProductMovements::returnedByClients,
         QStringLiteral("SELECT sri.product_id, sri.quantity FROM sales_return_items sri NOT INDEXED\n"
                        "CROSS JOIN sales_returns sr ON sr.id = sri.sales_return_id WHERE sr.company_id = ?"),
         QStringLiteral("SELECT SUM(sri.quantity) as total FROM sales_return_items sri\n"
                        "JOIN sales_returns sr ON sr.id = sri.sales_return_id WHERE sr.company_id = ? AND "
                        "sri.product_id = ?")},
        {&ProductMovements::returnedToVendors,
         QStringLiteral("SELECT pri.product_id, pri.quantity FROM purchase_return_items pri NOT INDEXED\n"
                        "CROSS JOIN purchase_returns pr ON pr.id = pri.purchase_return_id WHERE pr.company_id = ?"),
         QStringLiteral("SELECT SUM(pri.quantity) as total FROM purchase_return_items pri\n"
                        "JOIN purchase_returns pr ON pr.id = pri.purchase_return_id WHERE pr.company_id = ? AND "
                        "pri.product_id = ?")},
    };
    // Holds just the products that some scan met; one without any counted row has no entry at all.
    QHash<qint64, ProductMovements> movedProducts;
    for (const Movement& movement : movements) {
        QHash<qint64, qint64> sums;
        QSet<qint64> irregular;
        e.forEachRow(movement.rows, {companyId.value()}, [&sums, &irregular](const sqlite::Row& row) {
            const qint64 productId = row.values()[0].toLongLong();
            const QVariant& quantity = row.values()[1];
            // The entry is made before the null check, so a product whose quantities are all null
            // still appears, with a sum of 0.
            qint64& sum = sums[productId];
            if (quantity.isNull())
                return;
            // The type is tested first, so a quantity that is no integer is never added. On
            // overflow the builtin stores a wrapped value in the sum. Either way the sum is now
            // wrong, and further rows may go on adding to it, because the fallback below replaces
            // it whole.
            if (quantity.typeId() != QMetaType::LongLong || __builtin_add_overflow(sum, quantity.toLongLong(), &sum))
                irregular.insert(productId);
        });
        // Runs once the scan is over and overwrites the partial sums. Two rows of 1.5 show the
        // need: SQLite adds them to 3.0, which reads as 3, whereas dropping each fraction first
        // would give 2.
        for (const qint64 productId : std::as_const(irregular))
            sums[productId] = summedQuantity(e, movement.sumOfOne, {companyId.value(), productId});
        // Looking the product up creates its entry on first sight, and only this movement's member
        // is set. A product that was sold but never bought thus keeps the default in its other
        // sums.
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            movedProducts[it.key()].*movement.sum = it.value();
    }
    return movedProducts;
}

// Tells the changes to the product's purchases and stock.
void writeOpeningStock(sqlite::Executor& e, CompanyId companyId, qint64 productId, qint64 quantity, ChangeList& changes)
{
    // A product of another company is left alone without an error, and no change is reported for
    // it.
    if (!companyHoldsRow(e, kProducts, companyId, productId))
        return;
    // Stock has no row written here: it is computed from purchases among others, so a change to
    // the opening row is a change to both.
    changes.add(ChangedTable::Purchases, companyId.value(), productId);
    changes.add(ChangedTable::Stock, companyId.value(), productId);
    // Live rows sort before retired ones, and older before newer. The first row is therefore the
    // live one if there is any, else the oldest retired one.
    sqlite::QueryOptions options = listOptions(
        QStringLiteral("company_id = ? AND product_id = ? AND invoice_no = ? AND seller_name = ?"),
        {companyId.value(), productId, kOpeningInvoiceNo, kOpeningSeller}, QStringLiteral("is_deleted ASC, id ASC"));
    options.columns = QStringList{QStringLiteral("id")};
    const sqlite::Rows rows = e.query(kPurchases, options);
    if (rows.isEmpty()) {
        // With no row to retire, a quantity of zero or less leaves the table as it is.
        if (quantity > 0)
            e.insert(kPurchases,
                     BusinessRepository::openingStockPurchase(companyId, Id<Product>(productId), quantity).toRow());
        return;
    }
    // A retired row is revived rather than doubled, so the product keeps one opening-stock row with its first date.
    sqlite::Row values;
    // Only the flag is written, so the retired row keeps its old quantity and the sums skip it by
    // the flag. Setting 5, then 0, then 8 inserts a row of 5, flags it deleted, and then makes the
    // same row live again with 8.
    if (quantity < 1) {
        values.insert(kIsDeleted, flagValue(true));
    } else {
        values.insert(QStringLiteral("quantity"), quantity);
        values.insert(kIsDeleted, flagValue(false));
    }
    // The update goes by id, so it touches just the row chosen above, and columns absent from the
    // values, the date among them, stay as they were.
    e.update(kPurchases, values, QStringLiteral("id = ?"), {rows.first().value(QStringLiteral("id"))});
}

// What still names the product, in words; its own opening-stock rows do not count.
QStringList productReferences(sqlite::Executor& e, qint64 productId)
{
    // One table to ask: the word for it in the error message, the counting statement and that
    // statement's own arguments.
    struct Reference {
        QString what;
        QString sql;
        QVariantList args;
    };
    const QVariantList product{productId};
    // IS NOT also holds for a null number or seller, where <> would yield null and leave the
    // purchase uncounted. A purchase that shares only one of the two opening marks counts as well.
    // None of the statements looks at is_deleted, so a purchase that is merely flagged deleted
    // still keeps its product.
    const QList<Reference> references{
        {QStringLiteral("purchases"),
         QStringLiteral("SELECT COUNT(*) FROM purchases WHERE product_id = ? AND (invoice_no IS NOT ? OR "
                        "seller_name IS NOT ?)"),
         {productId, kOpeningInvoiceNo, kOpeningSeller}},
        {QStringLiteral("bills"), QStringLiteral("SELECT COUNT(*) FROM invoice_items WHERE product_id = ?"), product},
        {QStringLiteral("quotations"), QStringLiteral("SELECT COUNT(*) FROM quotation_items WHERE product_id = ?"),
         product},
        {QStringLiteral("sales returns"),
         QStringLiteral("SELECT COUNT(*) FROM sales_return_items WHERE product_id = ?"), product},
        {QStringLiteral("purchase returns"),
         QStringLiteral("SELECT COUNT(*) FROM purchase_return_items WHERE product_id = ?"), product},
        {QStringLiteral("input-GST allocations"),
         QStringLiteral("SELECT COUNT(*) FROM sales_allocations WHERE product_id = ?"), product},
    };
    QStringList found;
    // Each table is named at most once, however many rows it has, and in the order of the list
    // above.
    for (const Reference& reference : references) {
        if (firstInteger(e.rawQuery(reference.sql, reference.args)) > 0)
            found << reference.what;
    }
    return found;
}

// The foreign keys would take every row that names the product along, bill lines included, so a product that
// anything names stays.
void deleteUnreferencedProduct(sqlite::Executor& e, CompanyId companyId, qint64 productId, ChangeList& changes)
{
    if (!companyHoldsRow(e, kProducts, companyId, productId))
        return;
    const QStringList references = productReferences(e, productId);
    // Thrown before the first removal. A product on bills and quotations gives "The product cannot
    // be deleted: bills, quotations still refer to it."
    if (!references.isEmpty())
        throw platform::AppError(QStringLiteral("The product cannot be deleted: %1 still refer to it.")
                                     .arg(references.join(QStringLiteral(", "))));
    // Takes the retired opening rows along with the live one, as the condition does not ask for
    // is_deleted.
    e.remove(kPurchases, QStringLiteral("product_id = ? AND invoice_no = ? AND seller_name = ?"),
             {productId, kOpeningInvoiceNo, kOpeningSeller});
    // The arguments follow the order of the condition: the id first, then the company.
    e.remove(kProducts, kIdInCompany, {productId, companyId.value()});
    changes.add(ChangedTable::Products, companyId.value(), productId);
    changes.add(ChangedTable::Purchases, companyId.value(), productId);
}

} // namespace

// Builds the row in memory and stores nothing. It carries the two marks by which the opening row
// is found again, and the current local time as its date.
Purchase BusinessRepository::openingStockPurchase(CompanyId companyId, Id<Product> productId, qint64 quantity)
{
    return Purchase{
        .companyId = companyId.value(),
        .productId = productId.value(),
        .quantity = quantity,
        .date = DateTime{QDateTime::currentDateTime()},
        .sellerName = kOpeningSeller,
        .invoiceNo = kOpeningInvoiceNo,
    };
}

// The four sums are read within one job on the database, and the job copies the ids it needs into
// its closure.
QCoro::Task<qint64> BusinessRepository::getProductStock(CompanyId companyId, Id<Product> product) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto computing = db.run([companyId, productId = product.value()](sqlite::Executor& e) {
        return productStock(e, companyId, productId);
    });
    co_return co_await computing;
}

// Asks for each product separately, four statements apiece, which suits a short list. Every
// product asked for gets an entry, 0 if it never moved, and a repeated id is computed again and
// lands on the same key.
QCoro::Task<QHash<qint64, qint64>> BusinessRepository::getStockOfProducts(CompanyId companyId,
                                                                          QList<Id<Product>> products) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto computing = db.run([companyId, products](sqlite::Executor& e) {
        QHash<qint64, qint64> stock;
        for (const Id<Product> product : products)
            stock.insert(product.value(), productStock(e, companyId, product.value()));
        return stock;
    });
    co_return co_await computing;
}

// Scans whole tables once instead of asking product by product. Unlike getStockOfProducts, it
// gives no entry to a product without counted rows, so a missing key has to be read as no
// movement.
QCoro::Task<QHash<qint64, qint64>> BusinessRepository::getAllProductStock(CompanyId companyId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto computing = db.run([companyId](sqlite::Executor& e) {
        QHash<qint64, qint64> stock;
        const QHash<qint64, ProductMovements> movedProducts = allProductMovements(e, companyId);
        for (auto it = movedProducts.cbegin(); it != movedProducts.cend(); ++it)
            stock.insert(it.key(), it->stock());
        return stock;
    });
    co_return co_await computing;
}

// Hands out the four sums unnetted, for callers that need more than the difference; the same
// products are missing as in getAllProductStock.
QCoro::Task<QHash<qint64, ProductMovements>> BusinessRepository::getAllProductMovements(CompanyId companyId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto computing = db.run([companyId](sqlite::Executor& e) { return allProductMovements(e, companyId); });
    co_return co_await computing;
}

// Reads the quantity of the live opening row. A retired row is passed over although it still holds
// its last quantity, so the answer is then 0.
QCoro::Task<qint64> BusinessRepository::getOpeningStock(CompanyId companyId, Id<Product> product) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::QueryOptions options = listOptions(
        QStringLiteral("product_id = ? AND invoice_no = ? AND seller_name = ? AND is_deleted = 0 AND company_id = ?"),
        {product.value(), kOpeningInvoiceNo, kOpeningSeller, companyId.value()});
    auto querying = db.query(kPurchases, std::move(options));
    const sqlite::Rows rows = co_await querying;
    co_return wholeNumber(rows, QStringLiteral("quantity"));
}

// A quantity below 1 retires the opening row, and any other inserts, revives or rewrites it;
// writeOpeningStock decides which.
QCoro::Task<void> BusinessRepository::setOpeningStock(CompanyId companyId, Id<Product> product, qint64 quantity) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto writing = db.transaction([companyId, productId = product.value(), quantity](sqlite::Executor& e) {
        ChangeList changes;
        writeOpeningStock(e, companyId, productId, quantity, changes);
        return changes;
    });
    // The transaction is awaited before anything is announced, so followers that read again find
    // the new rows. If it throws, no change is announced.
    auto announcing = DataChanges::instance().announce(co_await writing);
    co_await announcing;
}

// The product and its opening stock are written in one transaction, so a failure in the second
// does not leave a product without its stock.
QCoro::Task<qint64> BusinessRepository::insertProductWithOpeningStock(Product product, qint64 openingStock) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto inserting = db.transaction([product, openingStock](sqlite::Executor& e) {
        sqlite::Row row = product.toRow();
        // Without the id column the insert gives the product a fresh id, whatever id the caller's
        // record carried.
        row.remove(QStringLiteral("id"));
        const qint64 productId = e.insert(kProducts, row);
        ChangeList changes;
        changes.addNew(ChangedTable::Products, product.companyId, productId);
        // The ownership check inside writeOpeningStock passes because the product was inserted
        // just before in this same transaction. Without opening stock, only the new product is
        // reported.
        if (openingStock > 0)
            writeOpeningStock(e, product.companyId, productId, openingStock, changes);
        // The new id leaves the transaction together with its changes, as the caller needs the one
        // and the followers the other.
        return std::pair(productId, std::move(changes));
    });
    auto announcing = announceChanges(std::move(inserting));
    co_return co_await announcing;
}

// The reference check and the removals share one transaction, so no bill can start naming the
// product between them. A refusal reaches the caller as the thrown AppError, and nothing is
// announced.
QCoro::Task<void> BusinessRepository::hardDeleteProduct(CompanyId companyId, Id<Product> product) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto deleting = db.transaction([companyId, productId = product.value()](sqlite::Executor& e) {
        ChangeList changes;
        deleteUnreferencedProduct(e, companyId, productId, changes);
        return changes;
    });
    auto announcing = DataChanges::instance().announce(co_await deleting);
    co_await announcing;
}

} // namespace larkmend::data
