/*
 * Keeps one page of payments and the list of their payers in step with the database, through
 * coroutines over PaymentRepository. A company switch resets the page, then loads the payers and
 * after them the page. From then on the lists move on the notices of DataChanges, and the writes
 * here leave the lists to that path instead of editing them. Two generation counters decide
 * whether a finished payers load may still be stored. After a co_await, members are touched only
 * once a QPointer shows that the holder still exists, since it can be destroyed while a read is
 * pending.
 */
#include "data/payments_state.h"

#include "data/payment_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

#include <algorithm>

#include <optional>

namespace larkmend::data {

PaymentsState::PaymentsState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<Payment>::over<PaymentRepository>(&PaymentRepository::countPayments,
                                                              &PaymentRepository::listPaymentsPage,
                                                              QStringLiteral("Error fetching payments: "), this))
{
    // The page object signals its own loads, so they are passed on; isLoading() depends on the
    // page's flag as well as on the count kept here.
    connect(m_page, &PagedListBase::changed, this, &PaymentsState::changed);
    DataChanges::instance().follow(this, ChangedTable::Payments,
                                   [this](DataChange change) { return followChange(std::move(change)); });
    DataChanges::instance().follow(this, ChangedTable::Clients,
                                   [this](DataChange change) { return followPayers(std::move(change)); });
}

// `write` is taken by value, so its captures live in the coroutine frame until the store has
// ended. Any exception becomes the false result: `written` turns true only when the await returns
// without throwing.
template<typename Write>
QCoro::Task<bool> PaymentsState::store(CompanyId companyId, Write write)
{
    QPointer<PaymentsState> self(this);
    m_loading.begin();
    emit changed();
    bool written = false;
    try {
        const PaymentRepository repository;
        auto writing = m_followedCompany.own(this, companyId.value(), write(repository));
        co_await writing;
        written = true;
    } catch (...) {
    }
    // With the holder gone the outcome is still returned; only the loading count and the signal,
    // which belong to it, are left out.
    if (!self)
        co_return written;
    m_loading.end();
    emit changed();
    co_return written;
}

// Each payment the write changed is read again for a payer new to the holder, or found gone; then the page (back
// from an emptied last page when one went).
QCoro::Task<void> PaymentsState::followChange(DataChange change)
{
    if (!m_followedCompany.follows(change.companyId))
        co_return;
    QPointer<PaymentsState> self(this);
    const CompanyId companyId = change.companyId;
    m_loading.begin();
    emit changed();
    // One missing payment is enough: with ids 4 and 5, where 4 is missing and 5 is stored, this
    // stays true and the page is loaded by fetchAfterDelete.
    bool gone = false;
    for (const qint64 paymentId : std::as_const(change.ids)) {
        std::optional<Payment> stored;
        std::optional<Client> newPayer;
        // Tells a failed read from a missing payment. Both can leave `stored` empty, but only a
        // payment that was looked up and not found may set `gone`.
        bool read = true;
        try {
            const PaymentRepository repository;
            auto finding = repository.findPayment(companyId, Id<Payment>(paymentId));
            stored = co_await finding;
            // A payer already held is not read again. A new one is appended before the next id is
            // handled, so two payments of a new client 3 in one change need a single findPayer
            // call.
            if (stored && self && !payer(stored->clientId)) {
                auto naming = repository.findPayer(companyId, Id<Client>(stored->clientId));
                newPayer = co_await naming;
            }
        } catch (...) {
            // The lists keep what they held; the page below still shows the write.
            read = false;
        }
        if (!self)
            co_return;
        if (!read)
            continue;
        if (!stored)
            gone = true;
        if (newPayer)
            m_payers.append(*newPayer);
    }
    auto fetching = gone ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await fetching;
    if (!self)
        co_return;
    m_loading.end();
    emit changed();
}

// A payer renamed, or otherwise rewritten, is read again with the others.
QCoro::Task<void> PaymentsState::followPayers(DataChange change)
{
    // A change to clients who are not among the held payers ends here without a query. A client's
    // first payment brings the client in through followChange instead.
    if (!m_followedCompany.follows(change.companyId) ||
        std::none_of(change.ids.cbegin(), change.ids.cend(), [this](qint64 id) { return payer(id).has_value(); }))
        co_return;
    auto naming = fetchPayers(change.companyId);
    co_await naming;
}

void PaymentsState::setCurrentCompany(qint64 companyId)
{
    if (!m_followedCompany.moveTo(companyId))
        return;
    // The reset has to precede the load: a QCoro task runs at once up to its first suspension, and
    // the load must find the page already reset.
    m_page->reset();
    reloadPayersAndPage(companyId); // started, not awaited
}

QCoro::Task<void> PaymentsState::fetchPaymentsPage(CompanyId companyId, bool resetPage)
{
    return m_page->fetch(companyId, resetPage);
}

QCoro::Task<void> PaymentsState::reloadPayersAndPage(CompanyId companyId)
{
    QPointer<PaymentsState> self(this);
    const quint64 ticket = m_reloadGeneration.begin();
    m_loading.begin();
    emit changed();

    // Empty only after a failure. A company without payers gives a filled optional holding an
    // empty list, which does replace the previous payers.
    std::optional<QList<Client>> payers;
    try {
        const PaymentRepository repository;
        auto naming = repository.listPayers(companyId);
        payers = co_await naming;
    } catch (...) {
        // A failed load keeps the payers as they were; the page is not reloaded either.
    }
    if (!self)
        co_return;
    // A reload overtaken by a newer one stores nothing and fetches no page, yet still reaches the
    // end of its loading count, which would otherwise stay raised.
    if (payers && m_reloadGeneration.isCurrent(ticket)) {
        m_payers = std::move(*payers);
        m_payersGeneration.begin(); // an older payers load must not overwrite these
        auto fetching = m_page->fetch(companyId);
        co_await fetching;
        if (!self)
            co_return;
    }
    m_loading.end();
    emit changed();
}

QCoro::Task<void> PaymentsState::fetchPayers(CompanyId companyId)
{
    QPointer<PaymentsState> self(this);
    const quint64 ticket = m_payersGeneration.begin();
    std::optional<QList<Client>> payers;
    try {
        const PaymentRepository repository;
        auto naming = repository.listPayers(companyId);
        QList<Client> named = co_await naming;
        payers = std::move(named);
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching payers: ") +
                              platform::describeError(std::current_exception()));
    }
    // If a company reload stores its payers while this read is pending, it begins a new
    // generation; this ticket is then no longer current and the older list is dropped.
    if (!self || !payers || !m_payersGeneration.isCurrent(ticket))
        co_return;
    m_payers = std::move(*payers);
    emit changed();
}

// Searches the held list in order and returns a copy, which stays valid when a later load replaces
// the list.
std::optional<Client> PaymentsState::payer(qint64 clientId) const
{
    for (const Client& client : m_payers)
        if (client.id == clientId)
            return client;
    return std::nullopt;
}

QCoro::Task<bool> PaymentsState::createPayment(Payment payment, QList<PaymentAdjustment> adjustments)
{
    // Taken before the payment is moved into the lambda.
    const CompanyId companyId = payment.companyId;
    return store(companyId, [payment = std::move(payment),
                             adjustments = std::move(adjustments)](const PaymentRepository& repository) {
        return repository.insertPaymentWithAdjustments(payment, adjustments);
    });
}

QCoro::Task<bool> PaymentsState::deletePayment(CompanyId companyId, Id<Payment> paymentId)
{
    return store(companyId, [paymentId, companyId](const PaymentRepository& repository) {
        return repository.deletePaymentWithReversal(companyId, paymentId);
    });
}

QCoro::Task<bool> PaymentsState::updatePayment(CompanyId companyId, Id<Payment> paymentId, QString paymentMode,
                                               QString date, QString remarks)
{
    return store(companyId, [paymentId, paymentMode = std::move(paymentMode), date = std::move(date),
                             remarks = std::move(remarks), companyId](const PaymentRepository& repository) {
        return repository.updatePaymentDetails(companyId, paymentId, paymentMode, date, remarks);
    });
}

QCoro::Task<sqlite::Rows> PaymentsState::loadPaymentBreakup(CompanyId companyId, Id<Payment> paymentId) const
{
    // The repository is a local of the coroutine, so it lives until the read has ended. Reads like
    // this one leave the loading count and the lists alone.
    const PaymentRepository repository;
    auto loading = repository.loadPaymentBreakup(companyId, paymentId);
    co_return co_await loading;
}

QCoro::Task<ClientDues> PaymentsState::loadClientDues(CompanyId companyId, Id<Client> clientId) const
{
    const PaymentRepository repository;
    auto loading = repository.loadClientDues(companyId, clientId);
    co_return co_await loading;
}

QCoro::Task<ClientAccountSums> PaymentsState::sumClientAccount(CompanyId companyId, Id<Client> clientId) const
{
    const PaymentRepository repository;
    auto summing = repository.sumClientAccount(companyId, clientId);
    co_return co_await summing;
}

} // namespace larkmend::data
