/*
 * Stores and reads sales and purchase returns, each a header row with item rows linked to it. The
 * public methods mostly pick a ReturnTables constant and hand over to one of the shared templates,
 * so both kinds follow the same steps. A write does its header and items in one transaction and
 * collects a ChangeList there, naming the return and the products whose stock it moves; the
 * changes are announced from the transaction's result. No statement here writes stock itself.
 * Reads are bound to the company, directly or through the header.
 */
#include "data/returns_repository.h"

#include "data/data_change.h"
#include "data/repository_queries.h"

namespace larkmend::data {

namespace {

// Sales and purchase returns are written alike: a header table and an item table linked by one column.
struct ReturnTables {
    QString returns;
    QString items;
    // The column of the item table that holds the header's id.
    QString link;
    // How an error message names the record, as in "Sales return 12 does not exist in this
    // company."
    QString record;
    ChangedTable changed;
};

const ReturnTables kSalesReturns{QStringLiteral("sales_returns"), QStringLiteral("sales_return_items"),
                                 QStringLiteral("sales_return_id"), QStringLiteral("Sales return"),
                                 ChangedTable::SalesReturns};
const ReturnTables kPurchaseReturns{QStringLiteral("purchase_returns"), QStringLiteral("purchase_return_items"),
                                    QStringLiteral("purchase_return_id"), QStringLiteral("Purchase return"),
                                    ChangedTable::PurchaseReturns};

const QString kOfCompany = QStringLiteral("company_id = ?");
// Returns of one date come newest stored first, so a list and a row written into it agree on the order.
const QString kNewestFirst = QStringLiteral("return_date DESC, id DESC");

// The condition reaches the company through the header table: for sales returns it reads
// sales_return_id = ? AND sales_return_id IN (SELECT id FROM sales_returns WHERE company_id = ?).
// An id of another company therefore gives an empty list, the same as a return without lines.
template<typename Item>
QCoro::Task<QList<Item>> listItems(AppDatabase& appDatabase, const ReturnTables& tables, CompanyId companyId,
                                   qint64 returnId)
{
    const QString where =
        QStringLiteral("%1 = ? AND %1 IN (SELECT id FROM %2 WHERE company_id = ?)").arg(tables.link, tables.returns);
    return queryRecords<Item>(appDatabase, tables.items, listOptions(where, {returnId, companyId.value()}));
}

template<typename Return, typename Item>
QCoro::Task<qint64> insertReturn(AppDatabase& appDatabase, ReturnTables tables, Return header, QList<Item> items)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    // Header and items are written in one transaction, so a failing item leaves no header behind
    // without its lines.
    auto inserting = db.transaction([tables, header, items](sqlite::Executor& e) {
        // The header goes first, because its new id is what the item rows are linked to.
        const qint64 returnId = e.insert(tables.returns, header.toRow());
        insertLinkedRows(e, tables.items, tables.link, returnId, items);
        ChangeList changes;
        changes.addNew(tables.changed, header.companyId, returnId);
        // One stock change for each different product, however many lines name it.
        changes.addAll(ChangedTable::Stock, header.companyId, productsOf(items));
        return std::pair(returnId, std::move(changes));
    });
    auto announcing = announceChanges(std::move(inserting));
    co_return co_await announcing;
}

// An edited return is rewritten in place, whatever id the edited record carries: its note keeps its number.
template<typename Return, typename Item>
QCoro::Task<qint64> replaceReturn(AppDatabase& appDatabase, ReturnTables tables, qint64 returnId, Return header,
                                  QList<Item> items)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto replacing = db.transaction([tables, returnId, header, items](sqlite::Executor& e) {
        sqlite::Row row = header.toRow();
        // The row must not carry an id into the UPDATE: a different one would renumber the header,
        // while the lines below are linked to returnId.
        row.remove(QStringLiteral("id"));
        // Has to come before the items are touched. It throws when the company holds no such
        // return, and the deletion below is by return id alone, with no company in its condition.
        updateOwnedRow(e, tables.returns, row, header.companyId, returnId, tables.record);
        // The stock of the products on the return before and after moves.
        QSet<qint64> moved = productsOnLines(e, tables.items, tables.link, returnId);
        // The old products must be read before their lines are deleted. With products 7 and 9
        // before and 9 and 12 after, all of 7, 9 and 12 are announced; 7 is no longer on the
        // return, yet its stock changes.
        moved.unite(productsOf(items));
        // Old and new lines are not matched with each other: all old ones go and the given list is
        // written whole. An empty list leaves the return without lines.
        e.remove(tables.items, tables.link + QStringLiteral(" = ?"), {returnId});
        insertLinkedRows(e, tables.items, tables.link, returnId, items);
        ChangeList changes(tables.changed, header.companyId, returnId);
        changes.addAll(ChangedTable::Stock, header.companyId, moved);
        return std::pair(returnId, std::move(changes));
    });
    auto announcing = announceChanges(std::move(replacing));
    co_return co_await announcing;
}

QCoro::Task<void> removeReturn(AppDatabase& appDatabase, ReturnTables tables, CompanyId companyId, qint64 returnId)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto removing = db.transaction([tables, companyId, returnId](sqlite::Executor& e) {
        ChangeList changes;
        // A return the company does not hold is no error here, unlike in replaceReturn: nothing is
        // deleted and the change list stays empty. The check also guards the deletion of the
        // items, which names only the return id.
        if (!companyHoldsRow(e, tables.returns, companyId, returnId))
            return changes;
        changes.add(tables.changed, companyId.value(), returnId);
        // Read while the item rows still exist; after the deletion below the set would be empty.
        changes.addAll(ChangedTable::Stock, companyId.value(), productsOnLines(e, tables.items, tables.link, returnId));
        e.remove(tables.items, tables.link + QStringLiteral(" = ?"), {returnId});
        e.remove(tables.returns, kIdInCompany, {returnId, companyId.value()});
        return changes;
    });
    // The inner await finishes the transaction first, so a failed removal throws before anything
    // is announced.
    auto announcing = DataChanges::instance().announce(co_await removing);
    co_await announcing;
}

// The statement must name its columns product_id and quantity and give one row for each product,
// since a second row would replace the first rather than add to it. A product with no returned
// lines is missing from the hash, not stored as 0.
QCoro::Task<QHash<qint64, qint64>> quantitiesByProduct(AppDatabase& appDatabase, QString sql, QVariantList args)
{
    auto reading = rawQueryRows(appDatabase, std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await reading;
    QHash<qint64, qint64> quantities;
    for (const sqlite::Row& row : rows)
        quantities.insert(row.value(QStringLiteral("product_id")).toLongLong(),
                          row.value(QStringLiteral("quantity")).toLongLong());
    co_return quantities;
}

} // namespace

ReturnsRepository::ReturnsRepository(AppDatabase& database)
    : m_database(database)
{
}

// Reads the company's returns without a limit, so it goes to the background lane; the paged list
// below keeps the default screen lane.
QCoro::Task<QList<SalesReturn>> ReturnsRepository::listSalesReturns(CompanyId companyId) const
{
    return queryRecords<SalesReturn>(m_database, kSalesReturns.returns,
                                     listOptions(kOfCompany, {companyId.value()}, kNewestFirst),
                                     sqlite::Lane::Background);
}

QCoro::Task<QList<PurchaseReturn>> ReturnsRepository::listPurchaseReturns(CompanyId companyId) const
{
    return queryRecords<PurchaseReturn>(m_database, kPurchaseReturns.returns,
                                        listOptions(kOfCompany, {companyId.value()}, kNewestFirst),
                                        sqlite::Lane::Background);
}

// None stands both for an id that does not exist and for one of another company. A row that does
// not convert fails here, while the lists leave it out.
QCoro::Task<std::optional<SalesReturn>> ReturnsRepository::getSalesReturn(CompanyId companyId,
                                                                          Id<SalesReturn> salesReturnId) const
{
    return queryFirstRecord<SalesReturn>(m_database, kSalesReturns.returns,
                                         listOptions(kIdInCompany, {salesReturnId.value(), companyId.value()}));
}

QCoro::Task<std::optional<PurchaseReturn>>
ReturnsRepository::getPurchaseReturn(CompanyId companyId, Id<PurchaseReturn> purchaseReturnId) const
{
    return queryFirstRecord<PurchaseReturn>(m_database, kPurchaseReturns.returns,
                                            listOptions(kIdInCompany, {purchaseReturnId.value(), companyId.value()}));
}

QCoro::Task<QList<SalesReturnItem>> ReturnsRepository::listSalesReturnItems(CompanyId companyId,
                                                                            Id<SalesReturn> salesReturnId) const
{
    return listItems<SalesReturnItem>(m_database, kSalesReturns, companyId, salesReturnId.value());
}

QCoro::Task<QList<PurchaseReturnItem>>
ReturnsRepository::listPurchaseReturnItems(CompanyId companyId, Id<PurchaseReturn> purchaseReturnId) const
{
    return listItems<PurchaseReturnItem>(m_database, kPurchaseReturns, companyId, purchaseReturnId.value());
}

QCoro::Task<QList<SalesReturn>> ReturnsRepository::listSalesReturnsPage(CompanyId companyId, int offset,
                                                                        QString search) const
{
    // Without a search the text condition is left out altogether. The pattern %% would not do the
    // same: it matches no null, so a return with neither a client name nor remarks would vanish
    // from the list. A search of spaces only is not empty and is looked for as typed.
    if (search.isEmpty())
        return queryRecords<SalesReturn>(
            m_database, kSalesReturns.returns,
            pageOptions(listOptions(kOfCompany, {companyId.value()}, kNewestFirst), offset));
    const QString pattern = searchPattern(search);
    // The LEFT JOIN keeps a return whose client row is missing, so that it can still be found by
    // its remarks. Only sr.* is selected, which keeps the client's columns, such as its own id,
    // out of the record. The order repeats kNewestFirst, with the id settling returns of one date,
    // so that searched and unsearched pages are cut alike.
    return rawQueryRecords<SalesReturn>(
        m_database, kSalesReturns.returns,
        QStringLiteral("SELECT sr.* FROM sales_returns sr\n"
                       "LEFT JOIN clients c ON sr.client_id = c.id\n"
                       "WHERE sr.company_id = ?\n"
                       "AND (c.name LIKE ? ESCAPE '\\' OR sr.remarks LIKE ? ESCAPE '\\')\n"
                       "ORDER BY sr.return_date DESC, sr.id DESC\n"
                       "LIMIT ? OFFSET ?"),
        {companyId.value(), pattern, pattern, kPageSize, offset});
}

// Join and conditions must stay the same as in listSalesReturnsPage, or the count and the pages
// disagree. With 23 matches, the pages start at offsets 0, 10 and 20.
QCoro::Task<qint64> ReturnsRepository::countSalesReturns(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(m_database, QStringLiteral("SELECT COUNT(*) FROM sales_returns WHERE company_id = ?"),
                          {companyId.value()});
    const QString pattern = searchPattern(search);
    return queryCount(m_database,
                      QStringLiteral("SELECT COUNT(*) FROM sales_returns sr\n"
                                     "LEFT JOIN clients c ON sr.client_id = c.id\n"
                                     "WHERE sr.company_id = ?\n"
                                     "AND (c.name LIKE ? ESCAPE '\\' OR sr.remarks LIKE ? ESCAPE '\\')"),
                      {companyId.value(), pattern, pattern});
}

QCoro::Task<QList<PurchaseReturn>> ReturnsRepository::listPurchaseReturnsPage(CompanyId companyId, int offset,
                                                                              QString search) const
{
    if (search.isEmpty())
        return queryRecords<PurchaseReturn>(
            m_database, kPurchaseReturns.returns,
            pageOptions(listOptions(kOfCompany, {companyId.value()}, kNewestFirst), offset));
    const QString pattern = searchPattern(search);
    // Works as the sales search does, with the vendor's name in place of the client's; a return
    // whose vendor row is missing is still found by its remarks.
    return rawQueryRecords<PurchaseReturn>(
        m_database, kPurchaseReturns.returns,
        QStringLiteral("SELECT pr.* FROM purchase_returns pr\n"
                       "LEFT JOIN vendors v ON pr.vendor_id = v.id\n"
                       "WHERE pr.company_id = ?\n"
                       "AND (v.name LIKE ? ESCAPE '\\' OR pr.remarks LIKE ? ESCAPE '\\')\n"
                       "ORDER BY pr.return_date DESC, pr.id DESC\n"
                       "LIMIT ? OFFSET ?"),
        {companyId.value(), pattern, pattern, kPageSize, offset});
}

// Must count exactly what listPurchaseReturnsPage lists, so a change to either condition belongs
// in both.
QCoro::Task<qint64> ReturnsRepository::countPurchaseReturns(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(m_database, QStringLiteral("SELECT COUNT(*) FROM purchase_returns WHERE company_id = ?"),
                          {companyId.value()});
    const QString pattern = searchPattern(search);
    return queryCount(m_database,
                      QStringLiteral("SELECT COUNT(*) FROM purchase_returns pr\n"
                                     "LEFT JOIN vendors v ON pr.vendor_id = v.id\n"
                                     "WHERE pr.company_id = ?\n"
                                     "AND (v.name LIKE ? ESCAPE '\\' OR pr.remarks LIKE ? ESCAPE '\\')"),
                      {companyId.value(), pattern, pattern});
}

// Sums the returned quantity of each product over the bill's returns, leaving out the one given as
// except. If two returns took back 2 and 1 of product 7, the result is 3; with the second as
// except it is 2. Without an exception, -1 is bound instead of null, because a comparison with
// null is never true and would drop every return.
QCoro::Task<QHash<qint64, qint64>> ReturnsRepository::salesReturnedOfBill(CompanyId companyId, Id<Invoice> invoiceId,
                                                                          std::optional<qint64> except) const
{
    return quantitiesByProduct(
        m_database,
        QStringLiteral("SELECT i.product_id, SUM(i.quantity) AS quantity\n"
                       "FROM sales_return_items i JOIN sales_returns r ON i.sales_return_id = r.id\n"
                       "WHERE r.company_id = ? AND r.invoice_id = ? AND r.id != ?\n"
                       "GROUP BY i.product_id"),
        {companyId.value(), invoiceId.value(), except.value_or(-1)});
}

QCoro::Task<QHash<qint64, qint64>> ReturnsRepository::purchaseReturnedOfBill(CompanyId companyId,
                                                                             QList<qint64> purchaseIds,
                                                                             std::optional<qint64> except) const
{
    // With no rows to look for, a statement that yields nothing gives an empty hash through the
    // same path as the real one.
    if (purchaseIds.isEmpty())
        return quantitiesByProduct(m_database, QStringLiteral("SELECT NULL AS product_id, 0 AS quantity WHERE 0"), {});
    QStringList marks;
    // The order follows the question marks in the statement: company, exception, then the ids
    // inside IN. For ids 4, 5 and 6 the marks become ?,?,? and the arguments are company,
    // exception, 4, 5, 6.
    QVariantList args{companyId.value(), except.value_or(-1)};
    for (const qint64 id : purchaseIds) {
        marks.append(QStringLiteral("?"));
        args.append(id);
    }
    // EXISTS only asks whether the bill matches. Joining its rows instead would repeat each return
    // line for every matching row: on a bill of three rows, a returned quantity of 2 would sum to
    // 6. Seller and invoice number are compared with =, so a null in either one matches nothing.
    return quantitiesByProduct(
        m_database,
        // A return names one purchases row, which an edit of the bill retires for new rows: the returns are those
        // of any row of the bill (seller and invoice number), retired or live.
        QStringLiteral("SELECT i.product_id, SUM(i.quantity) AS quantity\n"
                       "FROM purchase_return_items i JOIN purchase_returns r ON i.purchase_return_id = r.id\n"
                       "JOIN purchases named ON named.id = r.purchase_id AND named.company_id = r.company_id\n"
                       "WHERE r.company_id = ? AND r.id != ? AND EXISTS (SELECT 1 FROM purchases bill\n"
                       "  WHERE bill.id IN (%1) AND bill.company_id = named.company_id\n"
                       "  AND bill.seller_name = named.seller_name AND bill.invoice_no = named.invoice_no)\n"
                       "GROUP BY i.product_id")
            .arg(marks.join(QLatin1Char(','))),
        std::move(args));
}

QCoro::Task<qint64> ReturnsRepository::insertSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items) const
{
    return insertReturn(m_database, kSalesReturns, std::move(salesReturn), std::move(items));
}

// The company comes from salesReturn.companyId and the row from salesReturnId. When the two do not
// belong together the task fails with an AppError and the old lines stay; otherwise it gives back
// the same id.
QCoro::Task<qint64> ReturnsRepository::updateSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                                         QList<SalesReturnItem> items) const
{
    return replaceReturn(m_database, kSalesReturns, salesReturnId.value(), std::move(salesReturn), std::move(items));
}

// Finishes without an error even when the company has no such return, so removing one twice does
// no harm.
QCoro::Task<void> ReturnsRepository::removeSalesReturn(CompanyId companyId, Id<SalesReturn> salesReturnId) const
{
    return removeReturn(m_database, kSalesReturns, companyId, salesReturnId.value());
}

QCoro::Task<qint64> ReturnsRepository::insertPurchaseReturn(PurchaseReturn purchaseReturn,
                                                            QList<PurchaseReturnItem> items) const
{
    return insertReturn(m_database, kPurchaseReturns, std::move(purchaseReturn), std::move(items));
}

// As for sales, items is the complete new set of lines, not a list of changes: a line left out of
// it is gone afterwards.
QCoro::Task<qint64> ReturnsRepository::updatePurchaseReturn(Id<PurchaseReturn> purchaseReturnId,
                                                            PurchaseReturn purchaseReturn,
                                                            QList<PurchaseReturnItem> items) const
{
    return replaceReturn(m_database, kPurchaseReturns, purchaseReturnId.value(), std::move(purchaseReturn),
                         std::move(items));
}

// Takes the lines away together with the header, and names their products as stock changes.
QCoro::Task<void> ReturnsRepository::removePurchaseReturn(CompanyId companyId,
                                                          Id<PurchaseReturn> purchaseReturnId) const
{
    return removeReturn(m_database, kPurchaseReturns, companyId, purchaseReturnId.value());
}

} // namespace larkmend::data
