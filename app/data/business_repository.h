#pragma once

#include "data/app_database.h"
#include "data/purchase_bill.h"
#include "data/record_id.h"
#include "data/records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::data {

// The figures over the quotations a search finds: how many and their stored totals summed.
struct QuotationSummary {
    qint64 count = 0;
    double totalValue = 0.0;
};

// The figures over the bills a search finds: their totals and paid amounts summed.
struct InvoiceSummary {
    double billed = 0.0;
    double paid = 0.0;
};

// One line of a bill being saved. A line whose product is not stored yet (a part of a repair job) carries the
// product to use: the company's product of that name (trimmed, ignoring case) when there is one, else a new one;
// lines of one save that name the same part share it.
struct BillLine {
    InvoiceItem item;
    std::optional<Product> newProduct;
};

// Everything one bill save writes: the bill (with its id when it is stored already: an edit or a finalised
// draft) and its lines, and with a bill that is not a draft what goes with it.
struct BillSave {
    Invoice invoice;
    QList<BillLine> lines;
    // A new bill or a finalised draft takes the company's next bill number.
    bool raisesCounter = false;
    std::optional<qint64> billedQuotationId;
    // The amount paid with the bill, stored with one adjustment row for the bill (its paid amount already holds
    // the amount), so that deleting the payment later takes it off the bill again.
    std::optional<Payment> payment;
    // The repair job set to "Billed".
    std::optional<qint64> billedJobId;
};

// The quantities that make up a product's stock: in by live purchases (its opening stock among them) and by
// clients' returns, out on final bills and by returns to vendors.
struct ProductMovements {
    qint64 purchased = 0;
    qint64 sold = 0;
    qint64 returnedByClients = 0;
    qint64 returnedToVendors = 0;

    qint64 stock() const { return purchased + returnedByClients - sold - returnedToVendors; }
};

// What a bill save stored.
struct SavedBill {
    qint64 invoiceId = 0;
    // The items as stored, with the products found or created for their parts.
    QList<InvoiceItem> items;
    // The company's bill counter after the save, when it was raised.
    std::optional<qint64> billingCounter;
};

// The SQL of the trading tables: the masters (equipments, problems, categories, locations), products with their
// computed stock, purchases, quotations with their items and bills with their items and input-GST allocations.
// Masters, purchases, quotations and bills are deleted softly (`is_deleted` 1 hides them from every list);
// a product is removed only while nothing refers to it. A row is reached by its id, or a job by its number,
// only within the given company: an id of another company is never read or written. Nothing is caught here.
class BusinessRepository {
public:
    explicit BusinessRepository(AppDatabase& database = AppDatabase::instance());

    // Whole lists of one company: masters and products by name, purchases and quotations newest first; loadDraftBills
    // lists only the drafts. Products and purchases are read in the worker's background lane, behind the pages the
    // screens ask for.
    QCoro::Task<QList<Equipment>> listEquipments(CompanyId companyId) const;
    QCoro::Task<QList<Problem>> listProblems(CompanyId companyId) const;
    QCoro::Task<QList<Category>> listCategories(CompanyId companyId) const;
    QCoro::Task<QList<Location>> listLocations(CompanyId companyId) const;
    QCoro::Task<QList<Product>> listProducts(CompanyId companyId) const;
    QCoro::Task<QList<Purchase>> listPurchases(CompanyId companyId) const;
    QCoro::Task<QList<Quotation>> listQuotations(CompanyId companyId) const;
    // The live quotations not billed yet, newest first.
    QCoro::Task<QList<Quotation>> listOpenQuotations(CompanyId companyId) const;
    QCoro::Task<QList<Invoice>> loadDraftBills(CompanyId companyId) const;
    // The live bills (no drafts) of one client of the company, newest first.
    QCoro::Task<QList<Invoice>> listClientBills(CompanyId companyId, qint64 clientId) const;

    // One row of the company by its id, whatever its flags; none when the company has no such row.
    QCoro::Task<std::optional<Invoice>> getInvoice(CompanyId companyId, Id<Invoice> invoiceId) const;
    QCoro::Task<std::optional<Quotation>> getQuotation(CompanyId companyId, Id<Quotation> quotationId) const;
    // The live purchases of the given products, newest first.
    QCoro::Task<QList<Purchase>> listPurchasesOfProducts(CompanyId companyId, QList<Id<Product>> products) const;

    // The items of one document of the company, in stored order.
    QCoro::Task<QList<InvoiceItem>> listInvoiceItems(CompanyId companyId, Id<Invoice> invoiceId) const;
    QCoro::Task<QList<QuotationItem>> listQuotationItems(CompanyId companyId, Id<Quotation> quotationId) const;

    // Pages of 10 rows from `offset`, and the number of rows the same search lists. An empty search means no
    // condition; otherwise bills match on number, client name or job number, quotations on number or client name.
    QCoro::Task<QList<Invoice>> listInvoicesPage(CompanyId companyId, int offset, QString search) const;
    QCoro::Task<qint64> countInvoices(CompanyId companyId, QString search) const;
    QCoro::Task<QList<Quotation>> listQuotationsPage(CompanyId companyId, int offset, QString search) const;
    QCoro::Task<qint64> countQuotations(CompanyId companyId, QString search) const;

    // Live purchases plus quantities returned by clients, minus quantities returned to vendors and sold on bills
    // that are neither deleted nor drafts. Not bounded below.
    QCoro::Task<qint64> getProductStock(CompanyId companyId, Id<Product> productId) const;
    // The same stock for every product of the company at once, by product id, in one job of four grouped
    // queries; a product that nothing moved is absent (its stock is 0).
    QCoro::Task<QHash<qint64, qint64>> getAllProductStock(CompanyId companyId) const;
    // What moved every product's stock, by product id, from the same four reads; a product that nothing moved is
    // absent.
    QCoro::Task<QHash<qint64, ProductMovements>> getAllProductMovements(CompanyId companyId) const;
    // The stock of the given products, by product id, in one job.
    QCoro::Task<QHash<qint64, qint64>> getStockOfProducts(CompanyId companyId, QList<Id<Product>> products) const;
    // The quantity of the product's live opening-stock row, 0 without one.
    QCoro::Task<qint64> getOpeningStock(CompanyId companyId, Id<Product> productId) const;
    // Below 1 retires the opening-stock row; 1 or more writes it, reviving a retired row (its date kept).
    QCoro::Task<void> setOpeningStock(CompanyId companyId, Id<Product> productId, qint64 quantity) const;
    // The purchases row that holds a product's opening stock, dated now.
    static Purchase openingStockPurchase(CompanyId companyId, Id<Product> productId, qint64 quantity);

    QCoro::Task<qint64> insertProduct(Product product) const;
    // A new product and its opening stock (none below 1) in one transaction: both are stored or neither.
    QCoro::Task<qint64> insertProductWithOpeningStock(Product product, qint64 openingStock) const;
    QCoro::Task<int> updateProductRecord(Product product) const;
    // Removes the product with its opening-stock row. Refused with an AppError naming what still refers to the
    // product (purchases, bills, quotations, returns, allocations): deleting it would take their lines along.
    QCoro::Task<void> hardDeleteProduct(CompanyId companyId, Id<Product> productId) const;
    QCoro::Task<qint64> insertPurchase(Purchase purchase) const;
    QCoro::Task<int> markPurchaseDeleted(CompanyId companyId, Id<Purchase> purchaseId) const;
    // Every row of one purchase bill, matched exactly on its number and seller.
    QCoro::Task<int> markPurchaseBillDeleted(CompanyId companyId, QString invoiceNo, QString sellerName) const;
    // A purchase bill in one transaction: its new products, the soft delete of the bill it replaces, its rows.
    QCoro::Task<SavedPurchaseBill> savePurchaseBill(PurchaseBill bill) const;
    // Several live rows of the company at once; refused whole when one of them is not a live row of the company.
    QCoro::Task<int> markPurchasesDeleted(CompanyId companyId, QList<Id<Purchase>> purchaseIds) const;

    // A quotation and its items are written together; an update replaces the items (they get new ids) and keeps
    // the stored billed mark. A number that another live quotation of the company has is refused (AppError).
    QCoro::Task<qint64> insertQuotation(Quotation quotation, QList<QuotationItem> items) const;
    QCoro::Task<void> updateQuotation(Quotation quotation, QList<QuotationItem> items) const;
    QCoro::Task<int> markQuotationBilled(CompanyId companyId, Id<Quotation> quotationId) const;
    QCoro::Task<int> softDeleteQuotation(CompanyId companyId, Id<Quotation> quotationId) const;
    // Over every live quotation of the company whose number, or whose client's name, contains the search ignoring
    // case; a client that is deleted or gone counts by the name "Unknown". One query.
    QCoro::Task<QuotationSummary> summarizeQuotations(CompanyId companyId, QString search) const;
    // Every quotation number of the company that starts with the prefix, deleted quotations included.
    QCoro::Task<QStringList> listQuotationNumbers(CompanyId companyId, QString prefix) const;

    // A bill and its items are written together. A line sold without any GST on a bill that is not a draft draws
    // its quantity from the company's taxed purchases of its product, oldest first; each draw is recorded in
    // `sales_allocations` and its input GST summed into the line's `consumed_input_gst`. An uncovered rest is
    // not recorded. An update releases the bill's allocations and draws again.
    QCoro::Task<qint64> insertInvoice(Invoice invoice, QList<InvoiceItem> items) const;
    QCoro::Task<void> updateInvoice(Invoice invoice, QList<InvoiceItem> items) const;
    // Over every live bill (not a draft) of the company that the bill list's search finds. One query.
    QCoro::Task<InvoiceSummary> summarizeInvoices(CompanyId companyId, QString search) const;
    // The names of the company's clients with those ids, deleted clients included (a bill keeps its client).
    QCoro::Task<QHash<qint64, QString>> listClientNames(CompanyId companyId, QList<qint64> clientIds) const;
    // A whole bill save in one transaction: products for its parts, the bill with its items and draws, the
    // counter (raised in SQL, so two PCs on one database never take the same number), the quotation's billed
    // mark, the payment and the job's status. A number that a live bill (not a draft) of the company already
    // has is refused before anything is written.
    QCoro::Task<SavedBill> saveBill(BillSave save) const;
    // Marks the bill deleted, reopens its repair job ("Received") and releases its allocations. Its items,
    // payments and paid amount stay.
    QCoro::Task<void> softDeleteInvoice(CompanyId companyId, Id<Invoice> invoiceId) const;

    // Masters: an insert returns the new id; a rename rewrites the entry's row; a delete marks it deleted.
    // Locations have no rename.
    QCoro::Task<qint64> insertEquipment(Equipment entry) const;
    QCoro::Task<int> updateEquipmentRecord(Equipment entry) const;
    QCoro::Task<int> markEquipmentDeleted(CompanyId companyId, Id<Equipment> id) const;
    QCoro::Task<qint64> insertProblem(Problem entry) const;
    QCoro::Task<int> updateProblemRecord(Problem entry) const;
    QCoro::Task<int> markProblemDeleted(CompanyId companyId, Id<Problem> id) const;
    QCoro::Task<qint64> insertCategory(Category entry) const;
    QCoro::Task<int> updateCategoryRecord(Category entry) const;
    QCoro::Task<int> markCategoryDeleted(CompanyId companyId, Id<Category> id) const;
    QCoro::Task<qint64> insertLocation(Location entry) const;
    QCoro::Task<int> markLocationDeleted(CompanyId companyId, Id<Location> id) const;

private:
    // Marks the purchase rows `where` matches deleted in one transaction and tells which products' purchases and
    // stock that moved; answers the rows changed.
    QCoro::Task<int> retirePurchases(CompanyId companyId, QString where, QVariantList whereArgs) const;

    AppDatabase& m_database;
};

} // namespace larkmend::data
