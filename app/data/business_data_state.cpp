#include "data/business_data_state.h"

#include "data/business_repository.h"
#include "data/returns_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

#include <optional>

namespace larkmend::data {

namespace {

// Runs one repository operation on a repository of its own, so that it depends on no holder.
template<typename Result, typename Repository, typename... Params, typename... Args>
QCoro::Task<Result> onOwnRepository(QCoro::Task<Result> (Repository::*operation)(Params...) const, Args... args)
{
    const Repository repository;
    auto running = (repository.*operation)(std::move(args)...);
    co_return co_await running;
}

template<typename Result>
QCoro::Task<void> withoutResult(QCoro::Task<Result> task)
{
    co_await task;
}

// The product, then its opening-stock purchase when it has one.
QCoro::Task<qint64> insertProductWithOpeningStock(Product product, qint64 openingStock)
{
    const BusinessRepository repository;
    const qint64 companyId = product.companyId;
    auto inserting = repository.insertProduct(std::move(product));
    const qint64 productId = co_await inserting;
    if (openingStock > 0) {
        auto stocking = repository.setOpeningStock(companyId, Id<Product>(productId), openingStock);
        co_await stocking;
    }
    co_return productId;
}

QCoro::Task<void> updateProductWithOpeningStock(Product product, qint64 openingStock)
{
    const BusinessRepository repository;
    const qint64 companyId = product.companyId;
    const std::optional<qint64> productId = product.id;
    // A product without id fails here, before its id is used.
    auto updating = repository.updateProductRecord(std::move(product));
    co_await updating;
    auto stocking = repository.setOpeningStock(companyId, Id<Product>(*productId), openingStock);
    co_await stocking;
}

// Awaits a list of a reload and stores it, unless the holder is gone or holds another company by then;
// false when the reload has to stop there.
template<typename Record>
QCoro::Task<bool> keepList(QPointer<BusinessDataState> holder, qint64 companyId, QList<Record> BusinessDataState::*list,
                           QCoro::Task<QList<Record>> reading)
{
    QList<Record> records = co_await reading;
    if (!holder || holder->currentCompanyId() != companyId)
        co_return false;
    holder.data()->*list = std::move(records);
    co_return true;
}

QString currentError()
{
    return platform::describeError(std::current_exception());
}

} // namespace

// A reload under way and the callers waiting for it. A fetchAll that finds one running asks it for one more
// run and waits for the promise, which ends even if the holder, and with it the run, goes away.
struct BusinessDataState::ReloadBatch {
    ReloadBatch() { done.start(); }

    bool again = false;
    QPromise<void> done;
};

BusinessDataState::BusinessDataState(QObject* parent)
    : QObject(parent)
    , m_invoicePage(PagedListState<Invoice>::over<BusinessRepository>(
          &BusinessRepository::countInvoices, &BusinessRepository::listInvoicesPage,
          QStringLiteral("Error fetching paginated invoices: "), this))
    , m_quotationPage(PagedListState<Quotation>::over<BusinessRepository>(
          &BusinessRepository::countQuotations, &BusinessRepository::listQuotationsPage,
          QStringLiteral("Error fetching paginated quotations: "), this))
    , m_salesReturnPage(PagedListState<SalesReturn>::over<ReturnsRepository>(
          &ReturnsRepository::countSalesReturns, &ReturnsRepository::listSalesReturnsPage,
          QStringLiteral("Error fetching paginated sales returns: "), this))
    , m_purchaseReturnPage(PagedListState<PurchaseReturn>::over<ReturnsRepository>(
          &ReturnsRepository::countPurchaseReturns, &ReturnsRepository::listPurchaseReturnsPage,
          QStringLiteral("Error fetching paginated purchase returns: "), this))
{
    for (PagedListBase* page :
         std::initializer_list<PagedListBase*>{m_invoicePage, m_quotationPage, m_salesReturnPage, m_purchaseReturnPage})
        connect(page, &PagedListBase::changed, this, &BusinessDataState::changed);
}

bool BusinessDataState::isLoading() const
{
    return m_loading.isLoading() || m_invoicePage->isLoading() || m_quotationPage->isLoading() ||
           m_salesReturnPage->isLoading() || m_purchaseReturnPage->isLoading();
}

void BusinessDataState::setCurrentCompany(qint64 companyId)
{
    if (companyId == m_currentCompanyId)
        return;
    m_currentCompanyId = companyId;
    fetchAll(); // started, not awaited
}

QCoro::Task<void> BusinessDataState::fetchAll()
{
    if (m_currentCompanyId == -1)
        co_return;
    if (m_reload) {
        // The run under way may have read some lists before the caller's change: one more run follows.
        m_reload->again = true;
        const QFuture<void> settled = m_reload->done.future();
        co_await settled;
        co_return;
    }

    QPointer<BusinessDataState> self(this);
    const auto batch = std::make_shared<ReloadBatch>();
    m_reload = batch;
    m_loading.begin();
    emit changed();
    do {
        batch->again = false;
        auto running = loadCompany(m_currentCompanyId);
        co_await running;
    } while (self && batch->again && m_currentCompanyId != -1);
    if (self) {
        m_reload.reset();
        m_loading.end();
        emit changed();
    }
    batch->done.finish();
}

QCoro::Task<void> BusinessDataState::loadCompany(qint64 companyId)
{
    QPointer<BusinessDataState> self(this);
    // A run for a company that is no longer held stops; the run that follows loads the new one.
    const auto wanted = [&self, companyId] { return self && self->holds(companyId); };
    const BusinessRepository business;
    const ReturnsRepository returns;
    try {
        auto equipments =
            keepList(self, companyId, &BusinessDataState::m_allEquipments, business.listEquipments(companyId));
        if (!co_await equipments)
            co_return;
        auto problems = keepList(self, companyId, &BusinessDataState::m_allProblems, business.listProblems(companyId));
        if (!co_await problems)
            co_return;
        auto categories =
            keepList(self, companyId, &BusinessDataState::m_allCategories, business.listCategories(companyId));
        if (!co_await categories)
            co_return;
        auto locations =
            keepList(self, companyId, &BusinessDataState::m_allLocations, business.listLocations(companyId));
        if (!co_await locations)
            co_return;

        auto listingProducts = business.listProducts(companyId);
        QList<Product> products = co_await listingProducts;
        if (!wanted())
            co_return;
        try {
            auto computing = business.getAllProductStock(companyId);
            const QHash<qint64, qint64> stock = co_await computing;
            for (Product& product : products)
                product.stock = stock.value(product.id.value_or(-1));
        } catch (...) {
            const QString error = currentError();
            for (const Product& product : products)
                platform::consoleLine(QStringLiteral("Error fetching product stock for ") +
                                      QString::number(product.id.value_or(-1)) + QStringLiteral(": ") + error);
        }
        if (!wanted())
            co_return;
        m_allProducts = std::move(products);

        try {
            auto purchases =
                keepList(self, companyId, &BusinessDataState::m_allPurchases, business.listPurchases(companyId));
            if (!co_await purchases)
                co_return;
            platform::consoleLine(QStringLiteral("Successfully fetched %1 purchases.").arg(m_allPurchases.size()));
        } catch (...) {
            platform::consoleLine(QStringLiteral("Error fetching purchases: ") + currentError());
        }
        if (!wanted())
            co_return;
        try {
            auto quotations =
                keepList(self, companyId, &BusinessDataState::m_allQuotations, business.listQuotations(companyId));
            if (!co_await quotations)
                co_return;
        } catch (...) {
            platform::consoleLine(QStringLiteral("Error fetching quotations: ") + currentError());
        }
        if (!wanted())
            co_return;
        try {
            auto invoices =
                keepList(self, companyId, &BusinessDataState::m_allInvoices, business.listInvoices(companyId));
            if (!co_await invoices)
                co_return;
        } catch (...) {
            platform::consoleLine(QStringLiteral("Error fetching invoices: ") + currentError());
        }
        if (!wanted())
            co_return;

        // The pages keep the index the screens left them at.
        auto invoicePage = fetchInvoicesPage(companyId, false);
        co_await invoicePage;
        if (!wanted())
            co_return;
        auto quotationPage = fetchQuotationsPage(companyId, false);
        co_await quotationPage;
        if (!wanted())
            co_return;
        auto salesReturnPage = fetchSalesReturnsPage(companyId, false);
        co_await salesReturnPage;
        if (!wanted())
            co_return;
        auto purchaseReturnPage = fetchPurchaseReturnsPage(companyId, false);
        co_await purchaseReturnPage;
        if (!wanted())
            co_return;

        auto salesReturns =
            keepList(self, companyId, &BusinessDataState::m_allSalesReturns, returns.listSalesReturns(companyId));
        if (!co_await salesReturns)
            co_return;
        auto purchaseReturns =
            keepList(self, companyId, &BusinessDataState::m_allPurchaseReturns, returns.listPurchaseReturns(companyId));
        co_await purchaseReturns;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Critical error in fetchAll: ") + currentError());
    }
}

QCoro::Task<void> BusinessDataState::fetchInvoicesPage(CompanyId companyId, bool resetPage)
{
    return m_invoicePage->fetch(companyId, resetPage);
}

QCoro::Task<void> BusinessDataState::searchInvoices(CompanyId companyId, QString text)
{
    return m_invoicePage->search(companyId, std::move(text));
}

QCoro::Task<void> BusinessDataState::nextInvoicesPage(CompanyId companyId)
{
    return m_invoicePage->nextPage(companyId);
}

QCoro::Task<void> BusinessDataState::previousInvoicesPage(CompanyId companyId)
{
    return m_invoicePage->previousPage(companyId);
}

QCoro::Task<void> BusinessDataState::goToInvoicesPage(CompanyId companyId, int page)
{
    return m_invoicePage->goToPage(companyId, page);
}

QCoro::Task<void> BusinessDataState::fetchQuotationsPage(CompanyId companyId, bool resetPage)
{
    return m_quotationPage->fetch(companyId, resetPage);
}

QCoro::Task<void> BusinessDataState::searchQuotations(CompanyId companyId, QString text)
{
    return m_quotationPage->search(companyId, std::move(text));
}

QCoro::Task<void> BusinessDataState::nextQuotationsPage(CompanyId companyId)
{
    return m_quotationPage->nextPage(companyId);
}

QCoro::Task<void> BusinessDataState::previousQuotationsPage(CompanyId companyId)
{
    return m_quotationPage->previousPage(companyId);
}

QCoro::Task<void> BusinessDataState::goToQuotationsPage(CompanyId companyId, int page)
{
    return m_quotationPage->goToPage(companyId, page);
}

QCoro::Task<void> BusinessDataState::fetchSalesReturnsPage(CompanyId companyId, bool resetPage)
{
    return m_salesReturnPage->fetch(companyId, resetPage);
}

QCoro::Task<void> BusinessDataState::searchSalesReturns(CompanyId companyId, QString text)
{
    return m_salesReturnPage->search(companyId, std::move(text));
}

QCoro::Task<void> BusinessDataState::nextSalesReturnsPage(CompanyId companyId)
{
    return m_salesReturnPage->nextPage(companyId);
}

QCoro::Task<void> BusinessDataState::previousSalesReturnsPage(CompanyId companyId)
{
    return m_salesReturnPage->previousPage(companyId);
}

QCoro::Task<void> BusinessDataState::goToSalesReturnsPage(CompanyId companyId, int page)
{
    return m_salesReturnPage->goToPage(companyId, page);
}

QCoro::Task<void> BusinessDataState::fetchPurchaseReturnsPage(CompanyId companyId, bool resetPage)
{
    return m_purchaseReturnPage->fetch(companyId, resetPage);
}

QCoro::Task<void> BusinessDataState::searchPurchaseReturns(CompanyId companyId, QString text)
{
    return m_purchaseReturnPage->search(companyId, std::move(text));
}

QCoro::Task<void> BusinessDataState::nextPurchaseReturnsPage(CompanyId companyId)
{
    return m_purchaseReturnPage->nextPage(companyId);
}

QCoro::Task<void> BusinessDataState::previousPurchaseReturnsPage(CompanyId companyId)
{
    return m_purchaseReturnPage->previousPage(companyId);
}

QCoro::Task<void> BusinessDataState::goToPurchaseReturnsPage(CompanyId companyId, int page)
{
    return m_purchaseReturnPage->goToPage(companyId, page);
}

QCoro::Task<QList<InvoiceItem>> BusinessDataState::getInvoiceItems(Id<Invoice> invoiceId) const
{
    return onOwnRepository(&BusinessRepository::listInvoiceItems, m_currentCompanyId, invoiceId);
}

QCoro::Task<QList<QuotationItem>> BusinessDataState::getQuotationItems(Id<Quotation> quotationId) const
{
    return onOwnRepository(&BusinessRepository::listQuotationItems, m_currentCompanyId, quotationId);
}

QCoro::Task<QList<SalesReturnItem>> BusinessDataState::getSalesReturnItems(Id<SalesReturn> salesReturnId) const
{
    return onOwnRepository(&ReturnsRepository::listSalesReturnItems, m_currentCompanyId, salesReturnId);
}

QCoro::Task<QList<PurchaseReturnItem>>
BusinessDataState::getPurchaseReturnItems(Id<PurchaseReturn> purchaseReturnId) const
{
    return onOwnRepository(&ReturnsRepository::listPurchaseReturnItems, m_currentCompanyId, purchaseReturnId);
}

QCoro::Task<QList<Invoice>> BusinessDataState::getDraftBills() const
{
    if (m_currentCompanyId == -1)
        co_return QList<Invoice>();
    auto reading = onOwnRepository(&BusinessRepository::loadDraftBills, m_currentCompanyId);
    co_return co_await reading;
}

QCoro::Task<qint64> BusinessDataState::getOpeningStock(Id<Product> productId) const
{
    return onOwnRepository(&BusinessRepository::getOpeningStock, m_currentCompanyId, productId);
}

QCoro::Task<sqlite::Rows> BusinessDataState::getSuppressedItcRows() const
{
    if (m_currentCompanyId == -1)
        co_return sqlite::Rows();
    auto reading = onOwnRepository(&BusinessRepository::listSuppressedItcRows, m_currentCompanyId);
    co_return co_await reading;
}

QCoro::Task<void> BusinessDataState::storeThenReload(QCoro::Task<void> storing)
{
    QPointer<BusinessDataState> self(this);
    co_await storing;
    if (!self)
        co_return;
    auto reloading = fetchAll();
    co_await reloading;
}

QCoro::Task<qint64> BusinessDataState::storeThenReload(QCoro::Task<qint64> storing)
{
    QPointer<BusinessDataState> self(this);
    const qint64 id = co_await storing;
    if (self) {
        auto reloading = fetchAll();
        co_await reloading;
    }
    co_return id;
}

QCoro::Task<void> BusinessDataState::addInvoice(Invoice invoice, QList<InvoiceItem> items)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::insertInvoice, std::move(invoice), std::move(items))));
}

QCoro::Task<void> BusinessDataState::editInvoice(Invoice invoice, QList<InvoiceItem> items)
{
    return storeThenReload(onOwnRepository(&BusinessRepository::updateInvoice, std::move(invoice), std::move(items)));
}

QCoro::Task<void> BusinessDataState::saveInvoice(Invoice invoice, QList<InvoiceItem> items)
{
    if (invoice.id)
        return editInvoice(std::move(invoice), std::move(items));
    return addInvoice(std::move(invoice), std::move(items));
}

QCoro::Task<void> BusinessDataState::deleteInvoice(Id<Invoice> invoiceId)
{
    return storeThenReload(onOwnRepository(&BusinessRepository::softDeleteInvoice, m_currentCompanyId, invoiceId));
}

QCoro::Task<void> BusinessDataState::setQuotationBilled(Id<Quotation> quotationId)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::markQuotationBilled, m_currentCompanyId, quotationId)));
}

QCoro::Task<void> BusinessDataState::addQuotation(Quotation quotation, QList<QuotationItem> items)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::insertQuotation, std::move(quotation), std::move(items))));
}

QCoro::Task<void> BusinessDataState::editQuotation(Quotation quotation, QList<QuotationItem> items)
{
    return storeThenReload(
        onOwnRepository(&BusinessRepository::updateQuotation, std::move(quotation), std::move(items)));
}

QCoro::Task<void> BusinessDataState::deleteQuotation(Id<Quotation> quotationId)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::softDeleteQuotation, m_currentCompanyId, quotationId)));
}

QCoro::Task<qint64> BusinessDataState::addProduct(Product product, qint64 openingStock)
{
    return storeThenReload(insertProductWithOpeningStock(std::move(product), openingStock));
}

QCoro::Task<void> BusinessDataState::updateProduct(Product product, qint64 openingStock)
{
    return storeThenReload(updateProductWithOpeningStock(std::move(product), openingStock));
}

QCoro::Task<void> BusinessDataState::deleteProduct(Id<Product> productId)
{
    return storeThenReload(onOwnRepository(&BusinessRepository::hardDeleteProduct, m_currentCompanyId, productId));
}

QCoro::Task<void> BusinessDataState::addPurchase(Purchase purchase)
{
    return storeThenReload(withoutResult(onOwnRepository(&BusinessRepository::insertPurchase, std::move(purchase))));
}

QCoro::Task<void> BusinessDataState::deletePurchaseRow(Id<Purchase> purchaseId)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::markPurchaseDeleted, m_currentCompanyId, purchaseId)));
}

QCoro::Task<void> BusinessDataState::deletePurchaseBill(QString invoiceNo, QString sellerName)
{
    if (m_currentCompanyId == -1)
        co_return;
    auto storing =
        storeThenReload(withoutResult(onOwnRepository(&BusinessRepository::markPurchaseBillDeleted, m_currentCompanyId,
                                                      std::move(invoiceNo), std::move(sellerName))));
    co_await storing;
}

QCoro::Task<qint64> BusinessDataState::addSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items)
{
    return storeThenReload(
        onOwnRepository(&ReturnsRepository::insertSalesReturn, std::move(salesReturn), std::move(items)));
}

QCoro::Task<qint64> BusinessDataState::editSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                                       QList<SalesReturnItem> items)
{
    return storeThenReload(onOwnRepository(&ReturnsRepository::updateSalesReturn, salesReturnId, std::move(salesReturn),
                                           std::move(items)));
}

QCoro::Task<void> BusinessDataState::deleteSalesReturn(Id<SalesReturn> salesReturnId)
{
    return storeThenReload(onOwnRepository(&ReturnsRepository::removeSalesReturn, m_currentCompanyId, salesReturnId));
}

QCoro::Task<qint64> BusinessDataState::addPurchaseReturn(PurchaseReturn purchaseReturn, QList<PurchaseReturnItem> items)
{
    return storeThenReload(
        onOwnRepository(&ReturnsRepository::insertPurchaseReturn, std::move(purchaseReturn), std::move(items)));
}

QCoro::Task<qint64> BusinessDataState::editPurchaseReturn(Id<PurchaseReturn> purchaseReturnId,
                                                          PurchaseReturn purchaseReturn,
                                                          QList<PurchaseReturnItem> items)
{
    return storeThenReload(onOwnRepository(&ReturnsRepository::updatePurchaseReturn, purchaseReturnId,
                                           std::move(purchaseReturn), std::move(items)));
}

QCoro::Task<void> BusinessDataState::deletePurchaseReturn(Id<PurchaseReturn> purchaseReturnId)
{
    return storeThenReload(
        onOwnRepository(&ReturnsRepository::removePurchaseReturn, m_currentCompanyId, purchaseReturnId));
}

template<typename Entry>
QCoro::Task<void> BusinessDataState::addMaster(QCoro::Task<qint64> (BusinessRepository::*insert)(Entry) const,
                                               QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    Entry entry;
    entry.companyId = m_currentCompanyId;
    entry.name = std::move(name);
    auto storing = storeThenReload(withoutResult(onOwnRepository(insert, std::move(entry))));
    co_await storing;
}

template<typename Entry>
QCoro::Task<void> BusinessDataState::renameMaster(QCoro::Task<int> (BusinessRepository::*update)(Entry) const,
                                                  Id<Entry> id, QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    Entry entry;
    entry.id = id.value();
    entry.companyId = m_currentCompanyId;
    entry.name = std::move(name);
    auto storing = storeThenReload(withoutResult(onOwnRepository(update, std::move(entry))));
    co_await storing;
}

QCoro::Task<void> BusinessDataState::addEquipment(QString name)
{
    return addMaster(&BusinessRepository::insertEquipment, std::move(name));
}

QCoro::Task<void> BusinessDataState::updateEquipment(Id<Equipment> id, QString name)
{
    return renameMaster(&BusinessRepository::updateEquipmentRecord, id, std::move(name));
}

QCoro::Task<void> BusinessDataState::deleteEquipment(Id<Equipment> id)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::markEquipmentDeleted, m_currentCompanyId, id)));
}

QCoro::Task<void> BusinessDataState::addProblem(QString name)
{
    return addMaster(&BusinessRepository::insertProblem, std::move(name));
}

QCoro::Task<void> BusinessDataState::updateProblem(Id<Problem> id, QString name)
{
    return renameMaster(&BusinessRepository::updateProblemRecord, id, std::move(name));
}

QCoro::Task<void> BusinessDataState::deleteProblem(Id<Problem> id)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::markProblemDeleted, m_currentCompanyId, id)));
}

QCoro::Task<void> BusinessDataState::addCategory(QString name)
{
    return addMaster(&BusinessRepository::insertCategory, std::move(name));
}

QCoro::Task<void> BusinessDataState::updateCategory(Id<Category> id, QString name)
{
    return renameMaster(&BusinessRepository::updateCategoryRecord, id, std::move(name));
}

QCoro::Task<void> BusinessDataState::deleteCategory(Id<Category> id)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::markCategoryDeleted, m_currentCompanyId, id)));
}

QCoro::Task<void> BusinessDataState::addLocation(QString name)
{
    return addMaster(&BusinessRepository::insertLocation, std::move(name));
}

QCoro::Task<void> BusinessDataState::deleteLocation(Id<Location> id)
{
    return storeThenReload(
        withoutResult(onOwnRepository(&BusinessRepository::markLocationDeleted, m_currentCompanyId, id)));
}

} // namespace larkmend::data
