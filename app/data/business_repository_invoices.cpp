// Bills: their transactions with the input-GST allocation, and their soft delete.
#include "data/business_repository.h"

#include "data/business_tables.h"
#include "data/data_change.h"
#include "data/input_gst_allocation.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"
#include "platform/app_error.h"

#include <QDateTime>

namespace larkmend::data {

namespace {

const QString kInvoiceLink = QStringLiteral("invoice_id");
const QString kSalesAllocations = QStringLiteral("sales_allocations");
const QString kInvoiceRecord = QStringLiteral("Invoice");

// Reads the company's taxed purchases of the line's product, oldest first, with what bills have drawn from them
// (allocations written earlier in this transaction, for earlier lines of the same bill, count as drawn), and
// records the draws of the line against the bill; returns the input GST of what was drawn.
double allocateLineInputGst(sqlite::Executor& e, CompanyId companyId, qint64 invoiceId, const InvoiceItem& item,
                            const QString& createdAt)
{
    const sqlite::Rows rows = e.rawQuery(
        QStringLiteral("SELECT p.id, p.quantity, p.unit_price, p.gst_percentage,\n"
                       "IFNULL((SELECT SUM(sa.qty_allocated) FROM sales_allocations sa WHERE sa.purchase_id = p.id), "
                       "0) as allocated\n"
                       "FROM purchases p\n"
                       "WHERE p.company_id = ? AND p.product_id = ? AND p.is_deleted = 0 AND p.gst_percentage > 0\n"
                       "ORDER BY p.date ASC"),
        {companyId.value(), item.productId});
    QList<TaxedPurchase> purchases;
    for (const sqlite::Row& row : rows) {
        const RowReader read(row, QStringLiteral("Purchase"));
        purchases.append({.purchaseId = read.requiredInteger(QStringLiteral("id")),
                          .quantity = read.requiredInteger(QStringLiteral("quantity")),
                          .allocated = qint64(read.requiredReal(QStringLiteral("allocated"))),
                          .unitPrice = read.requiredReal(QStringLiteral("unit_price")),
                          .gstPercentage = read.requiredReal(QStringLiteral("gst_percentage"))});
    }
    const InputGstAllocation allocation = allocateInputGst(item.quantity, purchases);
    for (const PurchaseDraw& draw : allocation.draws) {
        const sqlite::Row row{{QStringLiteral("invoice_id"), invoiceId},
                              {QStringLiteral("product_id"), item.productId},
                              {QStringLiteral("purchase_id"), draw.purchaseId},
                              {QStringLiteral("qty_allocated"), draw.quantity},
                              {QStringLiteral("created_at"), createdAt}};
        e.insert(kSalesAllocations, row);
    }
    return allocation.consumedInputGst;
}

void insertItemsWithAllocations(sqlite::Executor& e, const Invoice& invoice, qint64 invoiceId,
                                const QList<InvoiceItem>& items)
{
    const QString now = dateTimeText(DateTime{QDateTime::currentDateTime()});
    for (const InvoiceItem& item : items) {
        const double consumed =
            drawsInputGst(invoice, item) ? allocateLineInputGst(e, invoice.companyId, invoiceId, item, now) : 0.0;
        sqlite::Row row = item.toRow();
        row.insert(QStringLiteral("invoice_id"), invoiceId);
        row.insert(QStringLiteral("consumed_input_gst"), consumed);
        e.insert(kInvoiceItems, row);
    }
}

qint64 insertInvoiceWithAllocations(sqlite::Executor& e, const Invoice& invoice, const QList<InvoiceItem>& items)
{
    sqlite::Row row = invoice.toRow();
    row.remove(QStringLiteral("id"));
    const qint64 invoiceId = e.insert(kInvoices, row);
    insertItemsWithAllocations(e, invoice, invoiceId, items);
    return invoiceId;
}

// A stored bill as an edit or a delete finds it: whether it is a draft, and the repair job it bills, by the job's
// row id or, for bills of older versions, by its number. None when the company holds no such bill.
struct StoredBill {
    bool isDraft = false;
    std::optional<qint64> inwardId;
    QString jobNumber;
};

std::optional<StoredBill> readStoredBill(sqlite::Executor& e, CompanyId companyId, qint64 invoiceId)
{
    sqlite::QueryOptions options = listOptions(kIdInCompany, {invoiceId, companyId.value()});
    options.columns = QStringList{QStringLiteral("is_draft"), QStringLiteral("job_id"), QStringLiteral("inward_id")};
    const sqlite::Rows rows = e.query(kInvoices, options);
    if (rows.isEmpty())
        return std::nullopt;
    const RowReader read(rows.first(), kInvoiceRecord);
    return StoredBill{.isDraft = read.integer(QStringLiteral("is_draft"), 0) != 0,
                      .inwardId = read.optionalInteger(QStringLiteral("inward_id")),
                      .jobNumber = read.optionalText(QStringLiteral("job_id")).value_or(QString())};
}

// The company's jobs the stored bill billed, but `kept`, go back to "Received", so they can be billed again.
void reopenJobsOf(sqlite::Executor& e, CompanyId companyId, const StoredBill& stored, ChangeList& changes,
                  std::optional<qint64> kept = std::nullopt)
{
    const sqlite::Row received{{QStringLiteral("status"), QStringLiteral("Received")}};
    const QString jobs = QStringLiteral("inward_entries");
    if (stored.inwardId) {
        if (stored.inwardId != kept && e.update(jobs, received, kIdInCompany, {*stored.inwardId, companyId.value()}))
            changes.add(ChangedTable::InwardEntries, companyId.value(), *stored.inwardId);
    } else if (!stored.jobNumber.isEmpty()) {
        const QString numbered = QStringLiteral("job_id = ? AND company_id = ? AND id != ?");
        const QVariantList args{stored.jobNumber, companyId.value(), kept.value_or(-1)};
        for (const sqlite::Row& job :
             e.rawQuery(QStringLiteral("SELECT id FROM inward_entries WHERE ") + numbered, args))
            changes.add(ChangedTable::InwardEntries, companyId.value(), job.value(QStringLiteral("id")).toLongLong());
        e.update(jobs, received, numbered, args);
    }
}

// The bill's earlier allocations are released first, so its lines are matched against the purchases as they
// stand now. A live bill's paid amount is left as stored: payments and their adjustments own it, and one made on
// another PC while the bill was open in an editor must not be undone; a draft has none yet.
void updateInvoiceWithAllocations(sqlite::Executor& e, const Invoice& invoice, const QList<InvoiceItem>& items)
{
    const qint64 invoiceId = requireId(invoice.id, kInvoiceRecord);
    sqlite::Row row = invoice.toRow();
    const std::optional<StoredBill> stored = readStoredBill(e, invoice.companyId, invoiceId);
    if (stored && !stored->isDraft)
        row.remove(QStringLiteral("paid_amount"));
    updateOwnedRow(e, kInvoices, row, invoice.companyId, invoiceId, kInvoiceRecord);
    const QVariantList ofInvoice{invoiceId};
    e.remove(kInvoiceItems, QStringLiteral("invoice_id = ?"), ofInvoice);
    e.remove(kSalesAllocations, QStringLiteral("invoice_id = ?"), ofInvoice);
    insertItemsWithAllocations(e, invoice, invoiceId, items);
}

// Refuses a number that another live bill of the company (not a draft) already carries. The flags are kept
// out of the index choice ("+"), so the bills of that number are found through their number, not by walking
// every live bill of the company.
void requireUniqueInvoiceNumber(sqlite::Executor& e, const Invoice& invoice)
{
    const sqlite::Rows taken = e.rawQuery(
        QStringLiteral("SELECT 1 FROM invoices WHERE company_id = ? AND invoice_number = ? AND +is_deleted = 0 "
                       "AND +is_draft = 0 AND id != ? LIMIT 1"),
        {invoice.companyId, invoice.invoiceNumber, invoice.id.value_or(-1)});
    if (!taken.isEmpty())
        throw platform::AppError(QStringLiteral("Invoice number '%1' already exists.").arg(invoice.invoiceNumber));
}

// The product of each line: a part shares the product of an earlier line of the same name, else takes the
// company's product of that name, else a new one.
QList<InvoiceItem> itemsWithProducts(sqlite::Executor& e, qint64 companyId, const QList<BillLine>& lines,
                                     ChangeList& changes)
{
    QHash<QString, qint64> partProducts;
    QList<InvoiceItem> items;
    items.reserve(lines.size());
    for (const BillLine& line : lines) {
        InvoiceItem item = line.item;
        if (line.newProduct) {
            const QString name = line.newProduct->name.trimmed();
            const QString key = name.toCaseFolded();
            auto found = partProducts.constFind(key);
            if (found == partProducts.constEnd()) {
                const sqlite::Rows named = e.rawQuery(
                    QStringLiteral("SELECT id FROM products WHERE company_id = ? AND trim(name) = ? COLLATE NOCASE "
                                   "ORDER BY id LIMIT 1"),
                    {companyId, name});
                Product product = *line.newProduct;
                product.companyId = companyId;
                sqlite::Row row = product.toRow();
                row.remove(QStringLiteral("id"));
                qint64 productId = 0;
                if (named.isEmpty()) {
                    productId = e.insert(QStringLiteral("products"), row);
                    changes.addNew(ChangedTable::Products, companyId, productId);
                } else {
                    productId = named.first().value(QStringLiteral("id")).toLongLong();
                }
                found = partProducts.insert(key, productId);
            }
            item.productId = *found;
        }
        items.append(item);
    }
    return items;
}

SavedBill saveBillRows(sqlite::Executor& e, const BillSave& save, ChangeList& changes)
{
    const Invoice& invoice = save.invoice;
    const qint64 companyId = invoice.companyId;
    if (!invoice.isDraft)
        requireUniqueInvoiceNumber(e, invoice);
    // A line of no or negative units would put stock back instead of selling it.
    for (const BillLine& line : save.lines)
        if (line.item.quantity < 1)
            throw platform::AppError(QStringLiteral("Quantity must be at least 1"));

    // The job a live bill billed before this edit: dropped or replaced by it, it goes back to "Received".
    std::optional<StoredBill> former;
    if (invoice.id) {
        former = readStoredBill(e, companyId, *invoice.id);
        if (former && former->isDraft)
            former.reset();
    }
    SavedBill saved;
    saved.items = itemsWithProducts(e, companyId, save.lines, changes);
    // The stock of the products on the bill before and after moves.
    QSet<qint64> moved = productsOf(saved.items);
    if (invoice.id) {
        moved.unite(productsOnLines(e, kInvoiceItems, kInvoiceLink, *invoice.id));
        updateInvoiceWithAllocations(e, invoice, saved.items);
        saved.invoiceId = *invoice.id;
    } else {
        saved.invoiceId = insertInvoiceWithAllocations(e, invoice, saved.items);
    }
    for (InvoiceItem& item : saved.items)
        item.invoiceId = saved.invoiceId;
    if (invoice.id)
        changes.add(ChangedTable::Invoices, companyId, saved.invoiceId);
    else
        changes.addNew(ChangedTable::Invoices, companyId, saved.invoiceId);
    changes.addAll(ChangedTable::Stock, companyId, moved);

    const QVariantList ofCompany{companyId};
    if (save.raisesCounter) {
        e.rawUpdate(QStringLiteral("UPDATE companies SET billing_id_start = COALESCE(billing_id_start, 1) + 1 "
                                   "WHERE id = ?"),
                    ofCompany);
        const sqlite::Rows counter =
            e.rawQuery(QStringLiteral("SELECT billing_id_start FROM companies WHERE id = ?"), ofCompany);
        if (counter.isEmpty())
            throw platform::AppError(QStringLiteral("Company not found"));
        saved.billingCounter = counter.first().value(QStringLiteral("billing_id_start")).toLongLong();
        changes.add(ChangedTable::Companies, companyId, companyId);
    }
    if (save.billedQuotationId) {
        const sqlite::Row billed{{QStringLiteral("is_billed"), flagValue(true)}};
        if (e.update(QStringLiteral("quotations"), billed, kIdInCompany, {*save.billedQuotationId, companyId}) == 0)
            throw platform::AppError(QStringLiteral("Quotation not found"));
        changes.add(ChangedTable::Quotations, companyId, *save.billedQuotationId);
    }
    if (save.payment) {
        Payment payment = *save.payment;
        payment.companyId = companyId;
        sqlite::Row row = payment.toRow();
        row.insert(QStringLiteral("id"), QVariant());
        const qint64 paymentId = e.insert(QStringLiteral("payments"), row);
        const PaymentAdjustment adjustment{.invoiceId = saved.invoiceId, .amountAdjusted = payment.amount};
        e.insert(QStringLiteral("payment_adjustments"), adjustment.toRow(paymentId));
        changes.add(ChangedTable::Payments, companyId, paymentId);
    }
    if (former)
        reopenJobsOf(e, companyId, *former, changes, save.billedJobId);
    if (save.billedJobId) {
        const sqlite::Row billed{{QStringLiteral("status"), QStringLiteral("Billed")}};
        if (e.update(QStringLiteral("inward_entries"), billed, kIdInCompany, {*save.billedJobId, companyId}) == 0)
            throw platform::AppError(QStringLiteral("Job not found"));
        changes.add(ChangedTable::InwardEntries, companyId, *save.billedJobId);
    }
    return saved;
}

void softDeleteInvoiceRows(sqlite::Executor& e, CompanyId companyId, qint64 invoiceId, ChangeList& changes)
{
    const QVariantList invoiceInCompany{invoiceId, companyId.value()};
    const std::optional<StoredBill> stored = readStoredBill(e, companyId, invoiceId);
    if (!stored)
        return;
    reopenJobsOf(e, companyId, *stored, changes);

    const sqlite::Row deleted{{QStringLiteral("is_deleted"), flagValue(true)}};
    e.update(kInvoices, deleted, kIdInCompany, invoiceInCompany);
    // Frees the purchase quantities for later bills.
    e.remove(kSalesAllocations, QStringLiteral("invoice_id = ?"), {invoiceId});
    changes.add(ChangedTable::Invoices, companyId.value(), invoiceId);
    // A deleted bill keeps its lines; what they sold goes back to stock.
    changes.addAll(ChangedTable::Stock, companyId.value(), productsOnLines(e, kInvoiceItems, kInvoiceLink, invoiceId));
}

} // namespace

QCoro::Task<qint64> BusinessRepository::insertInvoice(Invoice invoice, QList<InvoiceItem> items) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto inserting = db.transaction([invoice, items](sqlite::Executor& e) {
        ChangeList changes;
        const qint64 invoiceId = insertInvoiceWithAllocations(e, invoice, items);
        changes.addNew(ChangedTable::Invoices, invoice.companyId, invoiceId);
        changes.addAll(ChangedTable::Stock, invoice.companyId, productsOf(items));
        return std::pair(invoiceId, std::move(changes));
    });
    auto announcing = announceChanges(std::move(inserting));
    co_return co_await announcing;
}

QCoro::Task<void> BusinessRepository::updateInvoice(Invoice invoice, QList<InvoiceItem> items) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto updating = db.transaction([invoice, items](sqlite::Executor& e) {
        ChangeList changes(ChangedTable::Invoices, invoice.companyId, invoice.id.value_or(-1));
        QSet<qint64> moved = productsOf(items);
        if (invoice.id)
            moved.unite(productsOnLines(e, kInvoiceItems, kInvoiceLink, *invoice.id));
        updateInvoiceWithAllocations(e, invoice, items);
        changes.addAll(ChangedTable::Stock, invoice.companyId, moved);
        return changes;
    });
    auto announcing = DataChanges::instance().announce(co_await updating);
    co_await announcing;
}

QCoro::Task<SavedBill> BusinessRepository::saveBill(BillSave save) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto saving = db.transaction([save](sqlite::Executor& e) {
        ChangeList changes;
        SavedBill saved = saveBillRows(e, save, changes);
        return std::pair(std::move(saved), std::move(changes));
    });
    auto announcing = announceChanges(std::move(saving));
    co_return co_await announcing;
}

QCoro::Task<void> BusinessRepository::softDeleteInvoice(CompanyId companyId, Id<Invoice> invoice) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto deleting = db.transaction([companyId, invoiceId = invoice.value()](sqlite::Executor& e) {
        ChangeList changes;
        softDeleteInvoiceRows(e, companyId, invoiceId, changes);
        return changes;
    });
    auto announcing = DataChanges::instance().announce(co_await deleting);
    co_await announcing;
}

} // namespace larkmend::data
