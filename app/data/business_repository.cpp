/*
 * Runs the company-scoped SQL for the master lists, products, purchases, quotations and bills, and
 * announces what its writes change. A read builds a condition with positional arguments and hands
 * it to a query helper, which gives back typed records, a count or raw rows to sum up. A write
 * goes through a row helper or a transaction, and its task is then tied to an announcement naming
 * the table, company and row. Bill searches build two statements from one set of conditions and
 * share one argument list. The repository's own state is one database reference, so calls depend
 * on each other through stored rows alone.
 */
#include "data/business_repository.h"

#include "data/business_tables.h"
#include "data/data_change.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"
#include "platform/app_error.h"

namespace larkmend::data {

namespace {

// These names go to the query and write helpers as their table argument. The hand-written SELECTs
// below spell the table names out again, so renaming a table means changing both places.
const QString kEquipments = QStringLiteral("equipments");
const QString kProblems = QStringLiteral("problems");
const QString kCategories = QStringLiteral("categories");
const QString kLocations = QStringLiteral("locations");
const QString kQuotations = QStringLiteral("quotations");
const QString kQuotationItems = QStringLiteral("quotation_items");

// Callers extend these conditions by appending " AND ...". The company is the first placeholder,
// so its id has to stay first in the argument list, with the values of appended conditions after
// it.
const QString kLiveOfCompany = QStringLiteral("company_id = ? AND is_deleted = 0");
const QString kBillsOfCompany = QStringLiteral("company_id = ? AND is_deleted = 0 AND is_draft = 0");
const QString kByName = QStringLiteral("name ASC");
const QString kBillTerms = QStringLiteral("bill_terms");
// A bill search: number, client's name or job number (arguments: the company, then the LIKE argument three times).
const QString kBillSearch = QStringLiteral(
    "LEFT JOIN clients c ON i.client_id = c.id\n"
    "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0\n"
    "AND (i.invoice_number LIKE ? ESCAPE '\\' OR c.name LIKE ? ESCAPE '\\' OR i.job_id LIKE ? ESCAPE '\\')\n");

// A statement over the bills a search finds, in the two forms of search_index.h: `select` names what it reads of
// the bills `i`, `rest` follows the conditions. The indexed form reads the rows the search index finds first.
struct BillSearch {
    // Takes the company, the pattern three times, then whatever placeholders `rest` brings.
    QString like;
    // Has one placeholder more than `like`: the MATCH text, ahead of the company. billSearchArgs
    // does not supply it; callers hand the search text to the search helpers separately.
    QString indexed;
};

// The parts are joined as they stand, so `select` must end in a space or line break: "SELECT i.* "
// becomes "SELECT i.* FROM invoices i". `rest` needs no leading space, because the shared
// conditions end in a line break.
BillSearch billSearch(const QString& select, const QString& rest = {})
{
    // Both forms end in the same conditions, so a row the index finds still has to pass the
    // company, flag and LIKE tests. SQLite does not reorder the tables of a CROSS JOIN, which
    // keeps the index as the outer loop and fetches bills by row id instead of scanning them.
    return {select + QStringLiteral("FROM invoices i\n") + kBillSearch + rest,
            select +
                QStringLiteral("FROM search.bill_terms s\n"
                               "CROSS JOIN invoices i ON i.id = s.rowid AND s.bill_terms MATCH ?\n") +
                kBillSearch + rest};
}

// The order follows the placeholders of kBillSearch. A caller whose `rest` has placeholders of its
// own appends their values at the end, as listInvoicesPage does for its limit and offset.
QVariantList billSearchArgs(CompanyId companyId, const QString& search)
{
    const QString pattern = searchPattern(search);
    return {companyId.value(), pattern, pattern, pattern};
}

// Rows of one date come newest stored first, so a list and a row written into it agree on the order.
const QString kNewestFirst = QStringLiteral("date DESC, id DESC");

// A quotation number names one live quotation of a company: another live quotation with the same number (the
// quotation itself aside) refuses the write.
void refuseTakenQuotationNumber(sqlite::Executor& e, const Quotation& quotation)
{
    // A new quotation has no id yet and compares against 0, which excludes no row because SQLite
    // numbers rows from 1. An edited quotation excludes itself, so saving it with its number
    // unchanged passes. Deleted quotations are left out, so their numbers can be used again.
    const sqlite::Rows taken = e.rawQuery(QStringLiteral("SELECT id FROM quotations\n"
                                                         "WHERE company_id = ? AND is_deleted = 0\n"
                                                         "AND quotation_number = ? AND id != ? LIMIT 1"),
                                          {quotation.companyId, quotation.quotationNumber, quotation.id.value_or(0)});
    // Both callers run this check inside their transaction and ahead of their first write, so a
    // refusal leaves before any row has been touched.
    if (!taken.isEmpty())
        throw platform::AppError(
            QStringLiteral("Quotation number %1 is already used by another quotation.").arg(quotation.quotationNumber));
}

// The record type decides how rows are read and `table` where they come from, so each caller has
// to pass a matching pair. This is a plain function handing on the query's task, not a coroutine
// with a frame of its own.
template<typename Entry>
QCoro::Task<QList<Entry>> listMasters(AppDatabase& appDatabase, const QString& table, CompanyId companyId)
{
    return queryRecords<Entry>(appDatabase, table, listOptions(kLiveOfCompany, {companyId.value()}, kByName));
}

// A master's writes tell their one row.
template<typename Kind>
QCoro::Task<qint64> insertMaster(AppDatabase& appDatabase, const QString& table, ChangedTable changed,
                                 const MasterEntry<Kind>& entry)
{
    // The insert's task goes into announceAdded unawaited, so the caller awaits one task that
    // covers both the write and its announcement and yields the new id.
    return announceAdded(insertRow(appDatabase, table, entry.toRow()), changed, entry.companyId);
}

template<typename Kind>
QCoro::Task<int> updateMaster(AppDatabase& appDatabase, const QString& table, ChangedTable changed,
                              const MasterEntry<Kind>& entry)
{
    // The optional id goes to the update as it is, along with the record name. The -1 for a
    // missing id is used in the announcement's arguments alone and never reaches the write.
    return announceWritten(
        updateCompanyRow(appDatabase, table, entry.toRow(), entry.companyId, entry.id, QLatin1String(Kind::recordName)),
        changed, entry.companyId, entry.id.value_or(-1));
}

QCoro::Task<int> markMasterDeleted(AppDatabase& appDatabase, const QString& table, ChangedTable changed,
                                   CompanyId companyId, qint64 id)
{
    // Deleting a master sets its flag and keeps the row. listMasters leaves it out from then on,
    // while the row can still be found by its id.
    return announceWritten(setCompanyRowFlag(appDatabase, table, kIsDeleted, companyId, id), changed, companyId.value(),
                           id);
}

} // namespace

// Keeps a reference, not a copy, so the database must outlive the repository and the tasks it has
// started.
BusinessRepository::BusinessRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<Equipment>> BusinessRepository::listEquipments(CompanyId companyId) const
{
    return listMasters<Equipment>(m_database, kEquipments, companyId);
}

QCoro::Task<QList<Problem>> BusinessRepository::listProblems(CompanyId companyId) const
{
    return listMasters<Problem>(m_database, kProblems, companyId);
}

QCoro::Task<QList<Category>> BusinessRepository::listCategories(CompanyId companyId) const
{
    return listMasters<Category>(m_database, kCategories, companyId);
}

QCoro::Task<QList<Location>> BusinessRepository::listLocations(CompanyId companyId) const
{
    return listMasters<Location>(m_database, kLocations, companyId);
}

QCoro::Task<QList<Product>> BusinessRepository::listProducts(CompanyId companyId) const
{
    // The condition names the company alone, without the is_deleted test of the masters, since
    // products are removed outright instead of being flagged.
    return queryRecords<Product>(m_database, kProducts,
                                 listOptions(QStringLiteral("company_id = ?"), {companyId.value()}, kByName),
                                 sqlite::Lane::Background);
}

QCoro::Task<QList<Purchase>> BusinessRepository::listPurchases(CompanyId companyId) const
{
    return queryRecords<Purchase>(m_database, kPurchases,
                                  listOptions(kLiveOfCompany, {companyId.value()}, kNewestFirst),
                                  sqlite::Lane::Background);
}

QCoro::Task<QList<Quotation>> BusinessRepository::listQuotations(CompanyId companyId) const
{
    return queryRecords<Quotation>(m_database, kQuotations,
                                   listOptions(kLiveOfCompany, {companyId.value()}, kNewestFirst));
}

QCoro::Task<QList<Quotation>> BusinessRepository::listOpenQuotations(CompanyId companyId) const
{
    // The added condition has no placeholder, so the argument list stays the company alone.
    // markQuotationBilled is what takes a quotation out of this list.
    return queryRecords<Quotation>(
        m_database, kQuotations,
        listOptions(kLiveOfCompany + QStringLiteral(" AND is_billed = 0"), {companyId.value()}, kNewestFirst));
}

QCoro::Task<QList<Invoice>> BusinessRepository::listClientBills(CompanyId companyId, qint64 clientId) const
{
    // The client's placeholder comes after the one inside kBillsOfCompany, hence company first and
    // client second.
    return queryRecords<Invoice>(m_database, kInvoices,
                                 listOptions(kBillsOfCompany + QStringLiteral(" AND client_id = ?"),
                                             {companyId.value(), clientId}, kNewestFirst));
}

QCoro::Task<QList<Invoice>> BusinessRepository::loadDraftBills(CompanyId companyId) const
{
    // Written out because kBillsOfCompany demands is_draft = 0, which would contradict the draft
    // condition and match nothing.
    return queryRecords<Invoice>(m_database, kInvoices,
                                 listOptions(QStringLiteral("company_id = ? AND is_deleted = 0 AND is_draft = 1"),
                                             {companyId.value()}, kNewestFirst));
}

QCoro::Task<std::optional<Invoice>> BusinessRepository::getInvoice(CompanyId companyId, Id<Invoice> invoiceId) const
{
    // kIdInCompany takes the row id first and the company second, the reverse of the list
    // conditions. Both are integers, so swapping them would raise no error and would look up the
    // wrong row.
    return queryFirstRecord<Invoice>(m_database, kInvoices,
                                     listOptions(kIdInCompany, {invoiceId.value(), companyId.value()}));
}

QCoro::Task<std::optional<Quotation>> BusinessRepository::getQuotation(CompanyId companyId,
                                                                       Id<Quotation> quotationId) const
{
    return queryFirstRecord<Quotation>(m_database, kQuotations,
                                       listOptions(kIdInCompany, {quotationId.value(), companyId.value()}));
}

QCoro::Task<QList<Purchase>> BusinessRepository::listPurchasesOfProducts(CompanyId companyId,
                                                                         QList<Id<Product>> products) const
{
    // One placeholder is made per product and the ids follow the company in the same order. For
    // company 3 and products 4 and 9 the condition ends in "IN (?,?)" and the arguments are 3, 4,
    // 9. With no products it ends in "IN ()", which SQLite accepts and which matches no row.
    QVariantList args{companyId.value()};
    QStringList marks;
    for (const Id<Product> product : products) {
        args << product.value();
        marks << QStringLiteral("?");
    }
    return queryRecords<Purchase>(
        m_database, kPurchases,
        listOptions(kLiveOfCompany + QStringLiteral(" AND product_id IN (%1)").arg(marks.join(QLatin1Char(','))), args,
                    kNewestFirst));
}

QCoro::Task<QList<InvoiceItem>> BusinessRepository::listInvoiceItems(CompanyId companyId, Id<Invoice> invoiceId) const
{
    // The company is checked through the bill the items belong to: a bill id of another company
    // fails the subquery and gives an empty list, not an error.
    return queryRecords<InvoiceItem>(
        m_database, kInvoiceItems,
        listOptions(QStringLiteral("invoice_id = ? AND invoice_id IN (SELECT id FROM invoices WHERE company_id = ?)"),
                    {invoiceId.value(), companyId.value()}));
}

QCoro::Task<QList<QuotationItem>> BusinessRepository::listQuotationItems(CompanyId companyId,
                                                                         Id<Quotation> quotationId) const
{
    // The owning company is tested on the quotation here too, so the quotation id is bound first
    // and the company second.
    return queryRecords<QuotationItem>(
        m_database, kQuotationItems,
        listOptions(
            QStringLiteral("quotation_id = ? AND quotation_id IN (SELECT id FROM quotations WHERE company_id = ?)"),
            {quotationId.value(), companyId.value()}));
}

QCoro::Task<QList<Invoice>> BusinessRepository::listInvoicesPage(CompanyId companyId, int offset, QString search) const
{
    // Without a search no client name is needed, so the page is read from the bills alone, with
    // the same conditions and order as the searched page.
    if (search.isEmpty())
        return queryRecords<Invoice>(
            m_database, kInvoices,
            pageOptions(listOptions(kBillsOfCompany, {companyId.value()}, kNewestFirst), offset));
    // The columns carry the `i.` prefix because the joined clients table has an id too. The id as
    // second sort key matters for paging: bills of one date would otherwise have no fixed order
    // and could show up on two pages or on none.
    const BillSearch page = billSearch(QStringLiteral("SELECT i.* "), QStringLiteral("ORDER BY i.date DESC, i.id DESC\n"
                                                                                     "LIMIT ? OFFSET ?"));
    // The page size and offset come last because `rest` puts LIMIT and OFFSET after the search
    // conditions. With pages of 10, offset 20 skips the first 20 matches and returns the 21st to
    // the 30th.
    return searchRecords<Invoice>(m_database, kInvoices, kBillTerms, search, page.like, page.indexed,
                                  billSearchArgs(companyId, search) + QVariantList{kPageSize, offset});
}

// Has to count the rows listInvoicesPage lists, so a change to the conditions of one method
// belongs in the other as well. The indexed count has its own text, but keeps the placeholder
// order of MATCH, company and three patterns, which lets it share billSearchArgs.
QCoro::Task<qint64> BusinessRepository::countInvoices(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(
            m_database,
            QStringLiteral("SELECT COUNT(*) FROM invoices WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0"),
            {companyId.value()});
    // The index carries what the count needs, so it reads no bill row.
    return searchCount(m_database, kBillTerms, search, billSearch(QStringLiteral("SELECT COUNT(*) ")).like,
                       QStringLiteral("SELECT COUNT(*) FROM search.bill_terms s\n"
                                      "WHERE s.bill_terms MATCH ? AND s.company_id = ? AND s.listed = 1\n"
                                      "AND (s.invoice_number LIKE ? ESCAPE '\\' OR s.client_name LIKE ? ESCAPE '\\' OR "
                                      "s.job_id LIKE ? ESCAPE '\\')"),
                       billSearchArgs(companyId, search));
}

QCoro::Task<InvoiceSummary> BusinessRepository::summarizeInvoices(CompanyId companyId, QString search) const
{
    // Both sums in one pass; over the whole list they read the index of the bills' amounts alone.
    const QString sums = QStringLiteral("SELECT COALESCE(SUM(i.total_amount), 0) AS billed, "
                                        "COALESCE(SUM(i.paid_amount), 0) AS paid ");
    // Built for an empty search as well, though just the searching branch below uses it.
    const BillSearch found = billSearch(sums);
    // Only the chosen branch starts a query. Both name their columns `billed` and `paid`, so the
    // code after the await need not know which one ran.
    auto reading = search.isEmpty() ? rawQueryRows(m_database,
                                                   sums + QStringLiteral("FROM invoices i\n"
                                                                         "WHERE i.company_id = ? AND i.is_deleted = 0 "
                                                                         "AND i.is_draft = 0"),
                                                   {companyId.value()})
                                    : searchQueryRows(m_database, kBillTerms, search, found.like, found.indexed,
                                                      billSearchArgs(companyId, search));
    const sqlite::Rows rows = co_await reading;
    InvoiceSummary summary;
    // A sum without GROUP BY gives one row even when no bill matches; SUM is NULL then and
    // COALESCE turns it into 0. If no row comes back at all, the summary keeps its initial zeros.
    if (!rows.isEmpty()) {
        summary.billed = rows.first().value(QStringLiteral("billed")).toDouble();
        summary.paid = rows.first().value(QStringLiteral("paid")).toDouble();
    }
    co_return summary;
}

QCoro::Task<QHash<qint64, QString>> BusinessRepository::listClientNames(CompanyId companyId,
                                                                        QList<qint64> clientIds) const
{
    QHash<qint64, QString> names;
    // With no ids there is nothing to look up, so the answer is an empty hash and the database is
    // not asked.
    if (clientIds.isEmpty())
        co_return names;
    QVariantList args{companyId.value()};
    QStringList marks;
    // std::as_const keeps the loop from detaching, and so copying, the implicitly shared list.
    for (const qint64 id : std::as_const(clientIds)) {
        args << id;
        marks << QStringLiteral("?");
    }
    auto reading = rawQueryRows(
        m_database,
        QStringLiteral("SELECT id, name FROM clients WHERE company_id = ? AND id IN (%1)").arg(marks.join(u',')), args);
    const sqlite::Rows rows = co_await reading;
    // Ids that match no client of this company are absent from the hash, so callers must expect a
    // missing key. An id given twice still yields one entry, as IN returns its row once.
    for (const sqlite::Row& row : rows)
        names.insert(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("name")).toString());
    co_return names;
}

QCoro::Task<QList<Quotation>> BusinessRepository::listQuotationsPage(CompanyId companyId, int offset,
                                                                     QString search) const
{
    // Without a search the clients join is left out, since the client's name serves the search
    // condition and nothing else.
    if (search.isEmpty())
        return queryRecords<Quotation>(
            m_database, kQuotations,
            pageOptions(listOptions(kLiveOfCompany, {companyId.value()}, kNewestFirst), offset));
    const QString pattern = searchPattern(search);
    // The LEFT JOIN keeps quotations whose client row is missing: the name is NULL and cannot
    // match, but the quotation number still can. The pattern is bound twice, once per column,
    // before the page size and offset.
    return rawQueryRecords<Quotation>(
        m_database, kQuotations,
        QStringLiteral("SELECT q.* FROM quotations q\n"
                       "LEFT JOIN clients c ON q.client_id = c.id\n"
                       "WHERE q.company_id = ? AND q.is_deleted = 0\n"
                       "AND (q.quotation_number LIKE ? ESCAPE '\\' OR c.name LIKE ? ESCAPE '\\')\n"
                       "ORDER BY q.date DESC, q.id DESC\n"
                       "LIMIT ? OFFSET ?"),
        {companyId.value(), pattern, pattern, kPageSize, offset});
}

// Uses the conditions of listQuotationsPage without its order and limit, so the count is the full
// number of rows its pages run through. Keep the two in step.
QCoro::Task<qint64> BusinessRepository::countQuotations(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(m_database,
                          QStringLiteral("SELECT COUNT(*) FROM quotations WHERE company_id = ? AND is_deleted = 0"),
                          {companyId.value()});
    const QString pattern = searchPattern(search);
    return queryCount(m_database,
                      QStringLiteral("SELECT COUNT(*) FROM quotations q\n"
                                     "LEFT JOIN clients c ON q.client_id = c.id\n"
                                     "WHERE q.company_id = ? AND q.is_deleted = 0\n"
                                     "AND (q.quotation_number LIKE ? ESCAPE '\\' OR c.name LIKE ? ESCAPE '\\')"),
                      {companyId.value(), pattern, pattern});
}

// Announces the product alone. Opening stock is a purchases row and is not written here.
QCoro::Task<qint64> BusinessRepository::insertProduct(Product product) const
{
    const qint64 companyId = product.companyId;
    return announceAdded(insertRow(m_database, kProducts, product.toRow()), ChangedTable::Products, companyId);
}

QCoro::Task<int> BusinessRepository::updateProductRecord(Product product) const
{
    const qint64 companyId = product.companyId;
    // The update receives the optional id itself; -1 fills the announcement's argument when there
    // is none.
    const qint64 productId = product.id.value_or(-1);
    return announceWritten(updateCompanyRow(m_database, kProducts, product.toRow(), product.companyId, product.id,
                                            QStringLiteral("Product")),
                           ChangedTable::Products, companyId, productId);
}

QCoro::Task<qint64> BusinessRepository::insertPurchase(Purchase purchase) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    // The lambda holds its own copy of the purchase, so it does not depend on this coroutine's
    // variables while the transaction runs. It returns the new id together with the changes to
    // announce, so an insert that throws produces no changes.
    auto inserting = db.transaction([purchase](sqlite::Executor& e) {
        const qint64 purchaseId = e.insert(kPurchases, purchase.toRow());
        ChangeList changes(ChangedTable::Purchases, purchase.companyId, purchase.productId);
        // A product's stock is computed from its purchases, so a new purchase moves the stock as
        // well, and views of either have to hear of it.
        changes.add(ChangedTable::Stock, purchase.companyId, purchase.productId);
        return std::pair(purchaseId, std::move(changes));
    });
    // A QCoro task can be moved but not copied, so the transaction's task is handed over here and
    // `inserting` must not be used afterwards.
    auto announcing = announceChanges(std::move(inserting));
    co_return co_await announcing;
}

QCoro::Task<int> BusinessRepository::markPurchaseDeleted(CompanyId companyId, Id<Purchase> purchaseId) const
{
    // The id comes before the company, as kIdInCompany expects. retirePurchases also gets the
    // company separately, because it treats the condition as plain text with arguments.
    return retirePurchases(companyId, kIdInCompany, {purchaseId.value(), companyId.value()});
}

QCoro::Task<int> BusinessRepository::markPurchaseBillDeleted(CompanyId companyId, QString invoiceNo,
                                                             QString sellerName) const
{
    // One purchase bill is several rows sharing a number and a seller, so the result can be above
    // 1. Two sellers may use the same number, which is why the seller is part of the match.
    return retirePurchases(companyId, QStringLiteral("company_id = ? AND invoice_no = ? AND seller_name = ?"),
                           {companyId.value(), invoiceNo, sellerName});
}

QCoro::Task<qint64> BusinessRepository::insertQuotation(Quotation quotation, QList<QuotationItem> items) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    // The number check, the quotation and its items share one transaction, so a failure at any
    // step stores none of them. The items come last because each needs the id that the insert
    // gives the quotation.
    auto inserting = db.transaction([quotation, items](sqlite::Executor& e) {
        refuseTakenQuotationNumber(e, quotation);
        const qint64 quotationId = e.insert(kQuotations, quotation.toRow());
        insertLinkedRows(e, kQuotationItems, QStringLiteral("quotation_id"), quotationId, items);
        return quotationId;
    });
    auto announcing = announceAdded(std::move(inserting), ChangedTable::Quotations, quotation.companyId);
    co_return co_await announcing;
}

QCoro::Task<void> BusinessRepository::updateQuotation(Quotation quotation, QList<QuotationItem> items) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto updating = db.transaction([quotation, items](sqlite::Executor& e) {
        const QString record = QStringLiteral("Quotation");
        // Comes before the writes: the statements below need a stored id, and the announcement at
        // the end dereferences `quotation.id` without testing it.
        const qint64 quotationId = requireId(quotation.id, record);
        refuseTakenQuotationNumber(e, quotation);
        // Only a bill marks a quotation billed; rewriting it never reopens it.
        Quotation stored = quotation;
        // Read inside the transaction, so the mark cannot change between this read and the update
        // that writes the row.
        const sqlite::Rows billed =
            e.rawQuery(QStringLiteral("SELECT is_billed FROM quotations WHERE id = ? AND company_id = ?"),
                       {quotationId, quotation.companyId});
        // The mark can be gained but not lost: stored 1 with an incoming false stays billed, and
        // stored 0 with an incoming true becomes billed. When the company has no such row, the
        // incoming value is left as it is.
        if (!billed.isEmpty())
            stored.isBilled = stored.isBilled || billed.first().value(QStringLiteral("is_billed")).toInt() == 1;
        // Runs before the items are touched, because this step is given the company, while the
        // removal below goes by quotation id alone.
        updateOwnedRow(e, kQuotations, stored.toRow(), quotation.companyId, quotationId, record);
        // The old items are cleared and the given list inserted whole, so an item left out of
        // `items` is gone, and an empty list leaves the quotation without items.
        e.remove(kQuotationItems, QStringLiteral("quotation_id = ?"), {quotationId});
        insertLinkedRows(e, kQuotationItems, QStringLiteral("quotation_id"), quotationId, items);
    });
    // Awaited before the announcement is built: if the transaction throws, the coroutine leaves
    // here and nothing is announced.
    co_await updating;
    auto announcing =
        DataChanges::instance().announce(ChangeList(ChangedTable::Quotations, quotation.companyId, *quotation.id));
    co_await announcing;
}

QCoro::Task<int> BusinessRepository::markQuotationBilled(CompanyId companyId, Id<Quotation> quotationId) const
{
    // Sets the flag without touching the quotation's other columns or its items. updateQuotation
    // keeps the mark in later edits.
    return announceWritten(
        setCompanyRowFlag(m_database, kQuotations, QStringLiteral("is_billed"), companyId, quotationId.value()),
        ChangedTable::Quotations, companyId.value(), quotationId.value());
}

QCoro::Task<QuotationSummary> BusinessRepository::summarizeQuotations(CompanyId companyId, QString search) const
{
    // The whole list needs no client: the join comes with a search text only.
    const QString sums =
        QStringLiteral("SELECT COUNT(*) AS count, COALESCE(SUM(q.total_amount), 0) AS total FROM quotations q\n");
    // The client conditions sit in the join, not in WHERE, so a quotation with a deleted client
    // stays in the result with a NULL name, which COALESCE reads as 'Unknown'. Searching "unk"
    // therefore finds it. instr takes the search text literally, so % and _ are ordinary
    // characters here and the raw text is bound, not a LIKE pattern.
    auto reading =
        search.isEmpty()
            ? rawQueryRows(m_database, sums + QStringLiteral("WHERE q.company_id = ? AND q.is_deleted = 0"),
                           {companyId.value()})
            : rawQueryRows(
                  m_database,
                  sums + QStringLiteral("LEFT JOIN clients c ON c.id = q.client_id AND c.company_id = q.company_id AND "
                                        "c.is_deleted = 0\n"
                                        "WHERE q.company_id = ? AND q.is_deleted = 0\n"
                                        "AND (instr(lower(q.quotation_number), lower(?)) > 0\n"
                                        "OR instr(lower(COALESCE(c.name, 'Unknown')), lower(?)) > 0)"),
                  {companyId.value(), search, search});
    const sqlite::Rows rows = co_await reading;
    QuotationSummary summary;
    // The aggregate gives one row even when nothing matches, with a count of 0 and a total of 0
    // through COALESCE.
    if (!rows.isEmpty()) {
        summary.count = rows.first().value(QStringLiteral("count")).toLongLong();
        summary.totalValue = rows.first().value(QStringLiteral("total")).toDouble();
    }
    co_return summary;
}

QCoro::Task<QStringList> BusinessRepository::listQuotationNumbers(CompanyId companyId, QString prefix) const
{
    // Comparing the leading characters avoids LIKE, where % or _ in a prefix would act as
    // wildcards and letter case would be ignored. For the prefix "QT-" the bound length is 3, and
    // "QT-12" matches while "qt-12" does not.
    auto reading = rawQueryRows(m_database,
                                QStringLiteral("SELECT quotation_number FROM quotations\n"
                                               "WHERE company_id = ? AND substr(quotation_number, 1, ?) = ?"),
                                {companyId.value(), prefix.size(), prefix});
    const sqlite::Rows rows = co_await reading;
    QStringList numbers;
    numbers.reserve(rows.size());
    for (const sqlite::Row& row : rows)
        numbers.append(row.value(QStringLiteral("quotation_number")).toString());
    co_return numbers;
}

QCoro::Task<int> BusinessRepository::softDeleteQuotation(CompanyId companyId, Id<Quotation> quotationId) const
{
    // Just the flag is set; the items stay in their table. The number becomes free for another
    // live quotation, since refuseTakenQuotationNumber skips deleted ones.
    return announceWritten(setCompanyRowFlag(m_database, kQuotations, kIsDeleted, companyId, quotationId.value()),
                           ChangedTable::Quotations, companyId.value(), quotationId.value());
}

QCoro::Task<qint64> BusinessRepository::insertEquipment(Equipment entry) const
{
    // The template's kind is deduced from the entry, but the table name and the ChangedTable value
    // are separate arguments. They must name the same table, or listeners would be told of the
    // wrong list.
    return insertMaster(m_database, kEquipments, ChangedTable::Equipments, entry);
}

QCoro::Task<int> BusinessRepository::updateEquipmentRecord(Equipment entry) const
{
    return updateMaster(m_database, kEquipments, ChangedTable::Equipments, entry);
}

QCoro::Task<int> BusinessRepository::markEquipmentDeleted(CompanyId companyId, Id<Equipment> id) const
{
    // Id<Equipment> keeps callers from passing another record's id. The type is dropped here
    // because markMasterDeleted takes a plain number for any master table.
    return markMasterDeleted(m_database, kEquipments, ChangedTable::Equipments, companyId, id.value());
}

QCoro::Task<qint64> BusinessRepository::insertProblem(Problem entry) const
{
    return insertMaster(m_database, kProblems, ChangedTable::Problems, entry);
}

QCoro::Task<int> BusinessRepository::updateProblemRecord(Problem entry) const
{
    return updateMaster(m_database, kProblems, ChangedTable::Problems, entry);
}

QCoro::Task<int> BusinessRepository::markProblemDeleted(CompanyId companyId, Id<Problem> id) const
{
    return markMasterDeleted(m_database, kProblems, ChangedTable::Problems, companyId, id.value());
}

QCoro::Task<qint64> BusinessRepository::insertCategory(Category entry) const
{
    return insertMaster(m_database, kCategories, ChangedTable::Categories, entry);
}

QCoro::Task<int> BusinessRepository::updateCategoryRecord(Category entry) const
{
    // The whole row is rewritten from the entry, so callers should pass a complete one and not
    // just the new name.
    return updateMaster(m_database, kCategories, ChangedTable::Categories, entry);
}

QCoro::Task<int> BusinessRepository::markCategoryDeleted(CompanyId companyId, Id<Category> id) const
{
    return markMasterDeleted(m_database, kCategories, ChangedTable::Categories, companyId, id.value());
}

QCoro::Task<qint64> BusinessRepository::insertLocation(Location entry) const
{
    return insertMaster(m_database, kLocations, ChangedTable::Locations, entry);
}

QCoro::Task<int> BusinessRepository::markLocationDeleted(CompanyId companyId, Id<Location> id) const
{
    // Flags the row like the other masters; listLocations stops returning it once the flag is set.
    return markMasterDeleted(m_database, kLocations, ChangedTable::Locations, companyId, id.value());
}

} // namespace larkmend::data
