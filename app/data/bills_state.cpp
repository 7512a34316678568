#include "data/bills_state.h"

#include "data/business_repository.h"
#include "data/held_list.h"
#include "data/products_state.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

#include <exception>

namespace larkmend::data {

namespace {

QSet<qint64> productsOf(const QList<InvoiceItem>& items)
{
    QSet<qint64> products;
    for (const InvoiceItem& item : items)
        products.insert(item.productId);
    return products;
}

bool isListedBill(const Invoice& invoice)
{
    return !invoice.isDeleted && !invoice.isDraft;
}

} // namespace

BillsState::BillsState(ProductsState& products, QObject* parent)
    : QObject(parent)
    , m_products(products)
    , m_page(PagedListState<Invoice>::over<BusinessRepository>(
          &BusinessRepository::countInvoices, &BusinessRepository::listInvoicesPage,
          QStringLiteral("Error fetching paginated invoices: "), this))
{
    connect(m_page, &PagedListBase::changed, this, &BillsState::changed);
    DataChanges::instance().follow(this, ChangedTable::Invoices,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

QCoro::Task<bool> BillsState::load(qint64 companyId)
{
    QPointer<BillsState> self(this);
    try {
        const BusinessRepository repository;
        auto invoices = keepList(self, companyId, &BillsState::m_allInvoices, repository.listInvoices(companyId));
        if (!co_await invoices)
            co_return false;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching invoices: ") +
                              platform::describeError(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<void> BillsState::followChange(DataChange change)
{
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<BillsState> self(this);
    const CompanyId companyId = change.companyId;
    const BusinessRepository repository;
    int listed = 0;
    bool left = false;
    for (const qint64 invoiceId : std::as_const(change.ids)) {
        auto reading = repository.getInvoice(companyId, Id<Invoice>(invoiceId));
        std::optional<Invoice> stored = co_await reading;
        if (!self || m_companyId != companyId.value())
            co_return;
        if (stored && !isListedBill(*stored))
            stored.reset();
        replaceRow(m_allInvoices, invoiceId, stored, NewestFirst<&Invoice::date>());
        listed += stored ? 1 : 0;
        left = left || !stored;
    }
    // New bills add themselves to the list unless they are drafts; what an edit or a delete changed is counted.
    const bool allNew = change.added.size() == change.ids.size();
    auto paging = m_page->fetchAfterWrite(companyId, allNew ? std::optional<int>(listed) : std::nullopt, left);
    co_await paging;
    if (self)
        emit changed();
}

// The stock of the products a committed bill write moved.
QCoro::Task<void> BillsState::refreshStock(CompanyId companyId, QSet<qint64> productIds)
{
    return refreshAfterCommit(m_products.refreshStock(companyId, std::move(productIds)),
                              QStringLiteral("writing the bill"));
}

QCoro::Task<qint64> BillsState::addInvoice(Invoice invoice, QList<InvoiceItem> items)
{
    return writeInvoice(std::move(invoice), std::move(items), false);
}

QCoro::Task<void> BillsState::editInvoice(Invoice invoice, QList<InvoiceItem> items)
{
    auto writing = writeInvoice(std::move(invoice), std::move(items), true);
    co_await writing;
}

QCoro::Task<qint64> BillsState::writeInvoice(Invoice invoice, QList<InvoiceItem> items, bool edit)
{
    QPointer<BillsState> self(this);
    const CompanyId companyId = invoice.companyId;
    const BusinessRepository repository;
    QSet<qint64> moved = productsOf(items);
    qint64 invoiceId = 0;
    if (edit) {
        invoiceId = invoice.id.value_or(0);
        // The products that leave the bill get their quantities back.
        auto reading = repository.listInvoiceItems(companyId, Id<Invoice>(invoiceId));
        const QList<InvoiceItem> before = co_await reading;
        moved.unite(productsOf(before));
        auto updating = repository.updateInvoice(std::move(invoice), std::move(items));
        co_await updating;
    } else {
        auto inserting = repository.insertInvoice(std::move(invoice), std::move(items));
        invoiceId = co_await inserting;
    }
    if (self) {
        auto stocking = refreshStock(companyId, moved);
        co_await stocking;
    }
    co_return invoiceId;
}

QCoro::Task<SavedBill> BillsState::saveBill(BillSave save)
{
    QPointer<BillsState> self(this);
    const CompanyId companyId = save.invoice.companyId;
    const bool makesProducts =
        std::any_of(save.lines.cbegin(), save.lines.cend(), [](const BillLine& line) { return line.newProduct; });
    const BusinessRepository repository;
    QSet<qint64> moved;
    if (save.invoice.id) {
        auto reading = repository.listInvoiceItems(companyId, Id<Invoice>(*save.invoice.id));
        moved = productsOf(co_await reading);
    }
    auto saving = repository.saveBill(std::move(save));
    const SavedBill saved = co_await saving;
    moved.unite(productsOf(saved.items));
    if (self && makesProducts) {
        auto listing =
            refreshAfterCommit(m_products.refreshProductList(companyId, moved), QStringLiteral("writing the bill"));
        co_await listing;
    } else if (self) {
        auto stocking = refreshStock(companyId, moved);
        co_await stocking;
    }
    co_return saved;
}

QCoro::Task<void> BillsState::deleteInvoice(CompanyId companyId, Id<Invoice> invoiceId)
{
    QPointer<BillsState> self(this);
    const BusinessRepository repository;
    auto deleting = repository.softDeleteInvoice(companyId, invoiceId);
    co_await deleting;
    if (!self)
        co_return;
    // A deleted bill keeps its lines, so they still name what it gives back.
    auto reading = repository.listInvoiceItems(companyId, invoiceId);
    const QList<InvoiceItem> items = co_await reading;
    if (self) {
        auto stocking = refreshStock(companyId, productsOf(items));
        co_await stocking;
    }
}

QCoro::Task<QList<InvoiceItem>> BillsState::getInvoiceItems(CompanyId companyId, Id<Invoice> invoiceId) const
{
    const BusinessRepository repository;
    auto reading = repository.listInvoiceItems(companyId, invoiceId);
    co_return co_await reading;
}

QCoro::Task<QList<Invoice>> BillsState::getDraftBills(CompanyId companyId) const
{
    const BusinessRepository repository;
    auto reading = repository.loadDraftBills(companyId);
    co_return co_await reading;
}

QCoro::Task<sqlite::Rows> BillsState::getSuppressedItcRows(CompanyId companyId) const
{
    const BusinessRepository repository;
    auto reading = repository.listSuppressedItcRows(companyId);
    co_return co_await reading;
}

} // namespace larkmend::data
