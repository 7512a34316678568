/*
 * Puts one company's business data behind a single object: it passes the held company id to six
 * subject holders, forwards calls to them and merges their change signals into one. Choosing a
 * company stores its id everywhere and then starts fetchAll, which runs loadCompany one list after
 * another. Only one reload runs at a time; calls that arrive meanwhile share one further run and
 * wait for the same promise. Since the work is done in coroutines, the object may be destroyed or
 * switched to another company while a run is suspended, and the code checks for both.
 */
#include "data/business_data_state.h"

#include "data/app_database.h"
#include "data/bills_state.h"
#include "data/masters_state.h"
#include "data/products_state.h"
#include "data/purchases_state.h"
#include "data/quotations_state.h"
#include "data/returns_state.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

namespace larkmend::data {

// A reload under way and the callers waiting for it. A fetchAll that finds one running asks it for one more
// run and waits for the promise, which ends even if the holder, and with it the run, goes away.
struct BusinessDataState::ReloadBatch {
    // Marked as started at once, so a future taken from the promise counts as running until
    // finish() is called or the promise is destroyed.
    ReloadBatch() { done.start(); }

    // Set by callers that arrive during a run and cleared before each run. It is a flag and not a
    // count, since one further run serves them all.
    bool again = false;
    // A QPromise destroyed before finish() cancels and finishes its future, which releases the
    // waiters even if the run never reaches its end.
    QPromise<void> done;
};

// The holders are created with this object as their parent, so Qt deletes them along with it and
// no destructor is needed for them.
BusinessDataState::BusinessDataState(QObject* parent)
    : QObject(parent)
    , m_products(new ProductsState(this))
    , m_masters(new MastersState(this))
    , m_purchases(new PurchasesState(this))
    , m_bills(new BillsState(this))
    , m_quotations(new QuotationsState(this))
    , m_returns(new ReturnsState(this))
{
    // All six signals lead to the same changed(), which does not say which subject moved. A screen
    // that cares about one subject can connect to that holder instead.
    connect(m_products, &ProductsState::changed, this, &BusinessDataState::changed);
    connect(m_masters, &MastersState::changed, this, &BusinessDataState::changed);
    connect(m_purchases, &PurchasesState::changed, this, &BusinessDataState::changed);
    connect(m_bills, &BillsState::changed, this, &BusinessDataState::changed);
    connect(m_quotations, &QuotationsState::changed, this, &BusinessDataState::changed);
    connect(m_returns, &ReturnsState::changed, this, &BusinessDataState::changed);
}

bool BusinessDataState::isLoading() const
{
    // m_loading covers only the reload started by fetchAll. A screen that turns a page loads it
    // outside that count, so the four paged lists are asked as well.
    return m_loading.isLoading() || m_bills->pagedInvoices().isLoading() ||
           m_quotations->pagedQuotations().isLoading() || m_returns->pagedSalesReturns().isLoading() ||
           m_returns->pagedPurchaseReturns().isLoading();
}

const QList<Equipment>& BusinessDataState::allEquipments() const
{
    return m_masters->allEquipments();
}

const QList<Problem>& BusinessDataState::allProblems() const
{
    return m_masters->allProblems();
}

const QList<Category>& BusinessDataState::allCategories() const
{
    return m_masters->allCategories();
}

const QList<Location>& BusinessDataState::allLocations() const
{
    return m_masters->allLocations();
}

const QList<Product>& BusinessDataState::allProducts() const
{
    return m_products->allProducts();
}

const QList<Purchase>& BusinessDataState::allPurchases() const
{
    return m_purchases->allPurchases();
}

// Gives the front and its holders the same id in one go. They must not differ: a reload is checked
// against the front's id, while BillsState, for one, compares change notices with its own. A new
// holder that keeps a company has to be added here.
void BusinessDataState::holdCompany(qint64 companyId)
{
    m_currentCompanyId = companyId;
    m_masters->setCompany(companyId);
    m_products->setCompany(companyId);
    m_purchases->setCompany(companyId);
    m_bills->setCompany(companyId);
    m_quotations->setCompany(companyId);
    m_returns->setCompany(companyId);
}

void BusinessDataState::setCurrentCompany(qint64 companyId)
{
    // Choosing the held company again starts no reload; a caller who wants fresh data calls
    // fetchAll.
    if (companyId == m_currentCompanyId)
        return;
    // Must come before fetchAll, which reads the stored id. With -1 the holders are told that no
    // company is held, and fetchAll then returns without loading.
    holdCompany(companyId);
    // The task runs on although its handle is dropped. If a reload is already under way, this call
    // only asks for a further run, and that run picks up the new id.
    fetchAll(); // started, not awaited
}

QCoro::Task<void> BusinessDataState::fetchAll()
{
    if (m_currentCompanyId == -1)
        co_return;
    // A reload is running, so this caller joins it and does not start a second one beside it.
    if (m_reload) {
        // The run under way may have read some lists before the caller's change: one more run follows.
        m_reload->again = true;
        // The future is copied into a local because m_reload may be reset, or this object
        // destroyed, while the caller waits. No member is used after the await.
        const QFuture<void> settled = m_reload->done.future();
        co_await settled;
        co_return;
    }

    QPointer<BusinessDataState> self(this);
    // The local pointer keeps the batch alive to the end of this coroutine, even after m_reload is
    // reset or the holder is gone; the finish() at the bottom relies on that.
    const auto batch = std::make_shared<ReloadBatch>();
    // Stored before changed() is emitted, so a listener that calls fetchAll from that signal finds
    // the batch and joins it.
    m_reload = batch;
    m_loading.begin();
    emit changed();
    // If two callers arrive while company 3 is loading, both set the same flag: one more run
    // follows, not two, and both are released after it. The loop also ends when the object is gone
    // or no company is held any longer.
    do {
        // Cleared before the run and not after it; otherwise a request made during the run would
        // be lost.
        batch->again = false;
        // The id is read anew on every pass, so a switch from company 3 to 5 during the first run
        // makes the second run load 5.
        auto running = loadCompany(m_currentCompanyId);
        co_await running;
    } while (self && batch->again && m_currentCompanyId != -1);
    // The object may have been destroyed during the last await, and then no member may be touched.
    if (self) {
        // Reset before changed() is emitted. A listener that calls fetchAll from that signal must
        // start a new reload: joining this batch would set a flag that the finished loop no longer
        // reads.
        m_reload.reset();
        m_loading.end();
        emit changed();
    }
    // Stands outside the check so that waiters are released even when the holder is gone. It comes
    // last, so they resume after the loading count has been lowered.
    batch->done.finish();
}

// Each subject keeps what it read only while the company is still held; a run for a company no longer held
// stops at its next step, and the run that follows loads the new one.
QCoro::Task<void> BusinessDataState::loadCompany(qint64 companyId)
{
    QPointer<BusinessDataState> self(this);
    // Tells whether the run should go on. It looks at `self` before calling holds(), which would
    // otherwise read a destroyed object. The captured reference stays valid across awaits because
    // both locals live in the coroutine's frame.
    const auto wanted = [&self, companyId] { return self && self->holds(companyId); };
    // Errors are caught here so that fetchAll always gets past its loop, lowers the loading count
    // and finishes the promise.
    try {
        // A database that refuses every call (a restore under way) ends the reload here, in one line.
        auto opening = AppDatabase::instance().getDatabase();
        co_await opening;
        // The pages the list screens show come first, so a screen shows its rows before the whole lists arrive;
        // they keep the index the screens left them at.
        auto invoicePage = m_bills->reload(companyId);
        // The page steps give back no result, so only a lost holder or a changed company stops the
        // run between them. The later list loads also report success.
        co_await invoicePage;
        // Stopping here loses nothing when the company was switched: setCurrentCompany has called
        // fetchAll, which set `again`, so a run for the new company follows.
        if (!wanted())
            co_return;
        auto quotationPage = m_quotations->reload(companyId);
        co_await quotationPage;
        if (!wanted())
            co_return;
        // The two return pages are fetched directly, whereas bills go through their holder's
        // reload, which also moves the generation that screens compare.
        auto salesReturnPage = m_returns->pagedSalesReturns().fetch(companyId);
        co_await salesReturnPage;
        if (!wanted())
            co_return;
        auto purchaseReturnPage = m_returns->pagedPurchaseReturns().fetch(companyId);
        co_await purchaseReturnPage;
        if (!wanted())
            co_return;

        auto masters = m_masters->load(companyId);
        // The await comes first in the condition, so wanted() is asked about the state after the
        // load. A load that reports failure ends the run: if masters fail, products and purchases
        // are not read and keep what they had.
        if (!co_await masters || !wanted())
            co_return;
        auto products = m_products->load(companyId);
        if (!co_await products || !wanted())
            co_return;
        auto purchases = m_purchases->load(companyId);
        if (!co_await purchases || !wanted())
            co_return;
    } catch (...) {
        // The error goes to the console and no further, so callers of fetchAll cannot tell a
        // failed reload from a good one by its task.
        platform::consoleLine(QStringLiteral("Critical error in fetchAll: ") +
                              platform::describeError(std::current_exception()));
    }
}

// Not a coroutine itself: it hands back the holder's task, so a failure reaches whoever awaits it.
// The company id is read at the moment of the call, and a later switch does not redirect a read
// already started. The other one-line forwards below work the same way.
QCoro::Task<QList<InvoiceItem>> BusinessDataState::getInvoiceItems(Id<Invoice> invoiceId) const
{
    return m_bills->getInvoiceItems(m_currentCompanyId, invoiceId);
}

QCoro::Task<QList<QuotationItem>> BusinessDataState::getQuotationItems(Id<Quotation> quotationId) const
{
    return m_quotations->getQuotationItems(m_currentCompanyId, quotationId);
}

QCoro::Task<QList<SalesReturnItem>> BusinessDataState::getSalesReturnItems(Id<SalesReturn> salesReturnId) const
{
    return m_returns->getSalesReturnItems(m_currentCompanyId, salesReturnId);
}

QCoro::Task<QList<PurchaseReturnItem>>
BusinessDataState::getPurchaseReturnItems(Id<PurchaseReturn> purchaseReturnId) const
{
    return m_returns->getPurchaseReturnItems(m_currentCompanyId, purchaseReturnId);
}

QCoro::Task<QList<Invoice>> BusinessDataState::getDraftBills() const
{
    // Answers with an empty list on its own while no company is held, without asking the holder.
    if (m_currentCompanyId == -1)
        co_return QList<Invoice>();
    auto reading = m_bills->getDraftBills(m_currentCompanyId);
    co_return co_await reading;
}

QCoro::Task<qint64> BusinessDataState::countInvoices() const
{
    return m_bills->countBills(m_currentCompanyId);
}

QCoro::Task<QList<Invoice>> BusinessDataState::getClientInvoices(qint64 clientId) const
{
    return m_bills->getClientBills(m_currentCompanyId, clientId);
}

QCoro::Task<std::optional<Invoice>> BusinessDataState::getInvoice(Id<Invoice> invoiceId) const
{
    return m_bills->getListedBill(m_currentCompanyId, invoiceId);
}

QCoro::Task<QList<Quotation>> BusinessDataState::getQuotations() const
{
    return m_quotations->getQuotations(m_currentCompanyId);
}

QCoro::Task<QList<Quotation>> BusinessDataState::getOpenQuotations() const
{
    return m_quotations->getOpenQuotations(m_currentCompanyId);
}

QCoro::Task<std::optional<Quotation>> BusinessDataState::getQuotation(Id<Quotation> quotationId) const
{
    return m_quotations->getLiveQuotation(m_currentCompanyId, quotationId);
}

QCoro::Task<qint64> BusinessDataState::getOpeningStock(Id<Product> productId) const
{
    return m_products->getOpeningStock(m_currentCompanyId, productId);
}

// The page is not refreshed from here. The delete reaches the repository through BillsState, whose
// change notice then brings the page up to date.
QCoro::Task<void> BusinessDataState::deleteInvoice(Id<Invoice> invoiceId)
{
    return m_bills->deleteInvoice(m_currentCompanyId, invoiceId);
}

QCoro::Task<void> BusinessDataState::deleteQuotation(Id<Quotation> quotationId)
{
    return m_quotations->deleteQuotation(m_currentCompanyId, quotationId);
}

// The record is taken by value and moved on, so the write does not depend on an object the caller
// still owns.
QCoro::Task<qint64> BusinessDataState::addProduct(Product product, qint64 openingStock)
{
    return m_products->addProduct(std::move(product), openingStock);
}

QCoro::Task<void> BusinessDataState::updateProduct(Product product, qint64 openingStock)
{
    return m_products->updateProduct(std::move(product), openingStock);
}

QCoro::Task<void> BusinessDataState::deleteProduct(Id<Product> productId)
{
    return m_products->deleteProduct(m_currentCompanyId, productId);
}

QCoro::Task<SavedPurchaseBill> BusinessDataState::savePurchaseBill(PurchaseBill bill)
{
    return m_purchases->savePurchaseBill(std::move(bill));
}

// Bare ids do not say whose rows they are, so the held company goes along with them; a whole
// purchase bill above is passed without it.
QCoro::Task<void> BusinessDataState::deletePurchaseRows(QList<Id<Purchase>> purchaseIds)
{
    return m_purchases->deletePurchaseRows(m_currentCompanyId, std::move(purchaseIds));
}

QCoro::Task<qint64> BusinessDataState::addSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items)
{
    return m_returns->addSalesReturn(std::move(salesReturn), std::move(items));
}

QCoro::Task<qint64> BusinessDataState::editSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                                       QList<SalesReturnItem> items)
{
    return m_returns->editSalesReturn(salesReturnId, std::move(salesReturn), std::move(items));
}

QCoro::Task<void> BusinessDataState::deleteSalesReturn(Id<SalesReturn> salesReturnId)
{
    return m_returns->deleteSalesReturn(m_currentCompanyId, salesReturnId);
}

QCoro::Task<qint64> BusinessDataState::addPurchaseReturn(PurchaseReturn purchaseReturn, QList<PurchaseReturnItem> items)
{
    return m_returns->addPurchaseReturn(std::move(purchaseReturn), std::move(items));
}

QCoro::Task<qint64> BusinessDataState::editPurchaseReturn(Id<PurchaseReturn> purchaseReturnId,
                                                          PurchaseReturn purchaseReturn,
                                                          QList<PurchaseReturnItem> items)
{
    return m_returns->editPurchaseReturn(purchaseReturnId, std::move(purchaseReturn), std::move(items));
}

QCoro::Task<void> BusinessDataState::deletePurchaseReturn(Id<PurchaseReturn> purchaseReturnId)
{
    return m_returns->deletePurchaseReturn(m_currentCompanyId, purchaseReturnId);
}

// Adding or renaming a master needs a held company to build the entry with.
QCoro::Task<void> BusinessDataState::addEquipment(QString name)
{
    // Without a company the task ends normally and the name is dropped, so a caller gets no sign
    // that nothing was stored.
    if (m_currentCompanyId == -1)
        co_return;
    auto adding = m_masters->addEquipment(m_currentCompanyId, std::move(name));
    co_await adding;
}

QCoro::Task<void> BusinessDataState::updateEquipment(Id<Equipment> id, QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    // The id is passed before the first suspension, so the rename stays with the company held when
    // it was asked for. No member is used after the await.
    auto renaming = m_masters->updateEquipment(m_currentCompanyId, id, std::move(name));
    co_await renaming;
}

// A delete has no entry to build, so there is no check here and the held id is passed on even when
// it is -1.
QCoro::Task<void> BusinessDataState::deleteEquipment(Id<Equipment> id)
{
    return m_masters->deleteEquipment(m_currentCompanyId, id);
}

QCoro::Task<void> BusinessDataState::addProblem(QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    auto adding = m_masters->addProblem(m_currentCompanyId, std::move(name));
    co_await adding;
}

QCoro::Task<void> BusinessDataState::updateProblem(Id<Problem> id, QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    auto renaming = m_masters->updateProblem(m_currentCompanyId, id, std::move(name));
    co_await renaming;
}

QCoro::Task<void> BusinessDataState::deleteProblem(Id<Problem> id)
{
    return m_masters->deleteProblem(m_currentCompanyId, id);
}

QCoro::Task<void> BusinessDataState::addCategory(QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    auto adding = m_masters->addCategory(m_currentCompanyId, std::move(name));
    co_await adding;
}

QCoro::Task<void> BusinessDataState::updateCategory(Id<Category> id, QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    auto renaming = m_masters->updateCategory(m_currentCompanyId, id, std::move(name));
    co_await renaming;
}

QCoro::Task<void> BusinessDataState::deleteCategory(Id<Category> id)
{
    return m_masters->deleteCategory(m_currentCompanyId, id);
}

QCoro::Task<void> BusinessDataState::addLocation(QString name)
{
    if (m_currentCompanyId == -1)
        co_return;
    auto adding = m_masters->addLocation(m_currentCompanyId, std::move(name));
    co_await adding;
}

// Locations can be added and deleted through this front but not renamed, unlike the other three
// masters.
QCoro::Task<void> BusinessDataState::deleteLocation(Id<Location> id)
{
    return m_masters->deleteLocation(m_currentCompanyId, id);
}

} // namespace larkmend::data
