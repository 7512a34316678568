#pragma once

#include "data/paged_list_state.h"
#include "data/purchase_bill.h"
#include "data/record_id.h"
#include "data/records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace larkmend::data {

class BillsState;
class MastersState;
class ProductsState;
class PurchasesState;
class QuotationsState;
class ReturnsState;

// The business data of one company for the screens that sell, buy and bill, as one front over the holders of
// its subjects: masters, products with their stock, purchases, bills and drafts, quotations, returns (each
// owns its lists and its writes; the front forwards with the company it holds). Bills and quotations are not held
// whole: their lists' pages are, and the rest is read when a screen asks. It remembers its company and reloads
// everything with fetchAll when the company changes; a write refreshes only what it touched (the rows it wrote, the
// page on screen, the stock of the products it moved). A reload reads one company from start to end; reloads asked for
// while one runs are served by one more run. A failed load keeps the previous data. Emits changed() whenever the
// loading flag or a list changes.
class BusinessDataState : public QObject {
    Q_OBJECT
public:
    explicit BusinessDataState(QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 currentCompanyId() const { return m_currentCompanyId; }
    // True while a reload, a page load or both run.
    bool isLoading() const;

    // The holders of the subjects, for the screens that bind to one of them.
    MastersState& masters() { return *m_masters; }
    ProductsState& products() { return *m_products; }
    PurchasesState& purchases() { return *m_purchases; }
    BillsState& bills() { return *m_bills; }
    QuotationsState& quotations() { return *m_quotations; }
    ReturnsState& returns() { return *m_returns; }

    // Live masters by name; every product by name with its stock; live purchases newest first.
    const QList<Equipment>& allEquipments() const;
    const QList<Problem>& allProblems() const;
    const QList<Category>& allCategories() const;
    const QList<Location>& allLocations() const;
    const QList<Product>& allProducts() const;
    const QList<Purchase>& allPurchases() const;

    // A new company is stored and its reload started (not awaited); the company already held changes nothing.
    void setCurrentCompany(qint64 companyId);
    // Reloads every list of the held company; nothing while none is held. Never fails towards its caller.
    QCoro::Task<void> fetchAll();

    // Reads within the held company; they change nothing and their failures reach the caller. Without a
    // company they find nothing.
    QCoro::Task<QList<InvoiceItem>> getInvoiceItems(Id<Invoice> invoiceId) const;
    QCoro::Task<QList<QuotationItem>> getQuotationItems(Id<Quotation> quotationId) const;
    QCoro::Task<QList<SalesReturnItem>> getSalesReturnItems(Id<SalesReturn> salesReturnId) const;
    QCoro::Task<QList<PurchaseReturnItem>> getPurchaseReturnItems(Id<PurchaseReturn> purchaseReturnId) const;
    QCoro::Task<QList<Invoice>> getDraftBills() const;
    // The live bills (no drafts): how many, one client's newest first, one by its id (none when it is deleted or
    // a draft).
    QCoro::Task<qint64> countInvoices() const;
    QCoro::Task<QList<Invoice>> getClientInvoices(qint64 clientId) const;
    QCoro::Task<std::optional<Invoice>> getInvoice(Id<Invoice> invoiceId) const;
    // The live quotations newest first, those not billed yet, one by its id (none when it is deleted).
    QCoro::Task<QList<Quotation>> getQuotations() const;
    QCoro::Task<QList<Quotation>> getOpenQuotations() const;
    QCoro::Task<std::optional<Quotation>> getQuotation(Id<Quotation> quotationId) const;
    QCoro::Task<qint64> getOpeningStock(Id<Product> productId) const;

    // Writes: each stores, then refreshes what it touched. A failed store reaches the caller and refreshes
    // nothing. Records carry their company; writes by id act within the held company. Adding or renaming a
    // master does nothing while no company is held.
    QCoro::Task<void> deleteInvoice(Id<Invoice> invoiceId);
    QCoro::Task<void> deleteQuotation(Id<Quotation> quotationId);

    // An opening stock above 0 is stored as the product's opening-stock purchase. Returns the new product's id.
    QCoro::Task<qint64> addProduct(Product product, qint64 openingStock = 0);
    // An opening stock below 1 retires the product's opening-stock purchase.
    QCoro::Task<void> updateProduct(Product product, qint64 openingStock);
    QCoro::Task<void> deleteProduct(Id<Product> productId);
    // A whole purchase bill (new products, the replaced bill retired, its rows) in one transaction.
    QCoro::Task<SavedPurchaseBill> savePurchaseBill(PurchaseBill bill);
    // Several rows within the held company, all or none.
    QCoro::Task<void> deletePurchaseRows(QList<Id<Purchase>> purchaseIds);

    // An add returns the new return's id, an edit the id of the return it rewrote.
    QCoro::Task<qint64> addSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items);
    QCoro::Task<qint64> editSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                        QList<SalesReturnItem> items);
    QCoro::Task<void> deleteSalesReturn(Id<SalesReturn> salesReturnId);
    QCoro::Task<qint64> addPurchaseReturn(PurchaseReturn purchaseReturn, QList<PurchaseReturnItem> items);
    QCoro::Task<qint64> editPurchaseReturn(Id<PurchaseReturn> purchaseReturnId, PurchaseReturn purchaseReturn,
                                           QList<PurchaseReturnItem> items);
    QCoro::Task<void> deletePurchaseReturn(Id<PurchaseReturn> purchaseReturnId);

    QCoro::Task<void> addEquipment(QString name);
    QCoro::Task<void> updateEquipment(Id<Equipment> id, QString name);
    QCoro::Task<void> deleteEquipment(Id<Equipment> id);
    QCoro::Task<void> addProblem(QString name);
    QCoro::Task<void> updateProblem(Id<Problem> id, QString name);
    QCoro::Task<void> deleteProblem(Id<Problem> id);
    QCoro::Task<void> addCategory(QString name);
    QCoro::Task<void> updateCategory(Id<Category> id, QString name);
    QCoro::Task<void> deleteCategory(Id<Category> id);
    QCoro::Task<void> addLocation(QString name);
    QCoro::Task<void> deleteLocation(Id<Location> id);

signals:
    void changed();

private:
    struct ReloadBatch;

    // One run of the reload, for one company from start to end.
    QCoro::Task<void> loadCompany(qint64 companyId);
    bool holds(qint64 companyId) const { return m_currentCompanyId == companyId; }
    void holdCompany(qint64 companyId);

    qint64 m_currentCompanyId = -1;
    LoadingCount m_loading;
    // The reload under way, if any.
    std::shared_ptr<ReloadBatch> m_reload;

    ProductsState* m_products;
    MastersState* m_masters;
    PurchasesState* m_purchases;
    BillsState* m_bills;
    QuotationsState* m_quotations;
    ReturnsState* m_returns;
};

} // namespace larkmend::data
