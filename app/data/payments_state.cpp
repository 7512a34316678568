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
    connect(m_page, &PagedListBase::changed, this, &PaymentsState::changed);
    connect(&DataChanges::instance(), &DataChanges::committed, this, [this](const DataChange& change) {
        if (change.table == ChangedTable::Payments && m_followedCompany.follows(change.companyId))
            followChange(change); // started, not awaited
    });
}

namespace {

// The id of the payment a write changed, once the write has ended.
QCoro::Task<qint64> writtenId(QCoro::Task<int> writing, qint64 paymentId)
{
    co_await writing;
    co_return paymentId;
}

QCoro::Task<qint64> writtenId(QCoro::Task<void> writing, qint64 paymentId)
{
    co_await writing;
    co_return paymentId;
}

} // namespace

template<typename Write>
QCoro::Task<bool> PaymentsState::storeThenRefresh(CompanyId companyId, bool deletes, Write write)
{
    QPointer<PaymentsState> self(this);
    m_loading.begin();
    emit changed();
    std::optional<qint64> written;
    try {
        const PaymentRepository repository;
        auto writing = write(repository);
        written = co_await writing;
    } catch (...) {
    }
    if (!self)
        co_return written.has_value();
    if (written) {
        auto refreshing = refreshWritten(companyId, *written, deletes);
        co_await refreshing;
        if (!self)
            co_return true;
    }
    m_loading.end();
    emit changed();
    co_return written.has_value();
}

QCoro::Task<void> PaymentsState::followChange(DataChange change)
{
    QPointer<PaymentsState> self(this);
    m_loading.begin();
    emit changed();
    for (const qint64 paymentId : std::as_const(change.ids)) {
        auto refreshing = refreshWritten(change.companyId, paymentId, false);
        co_await refreshing;
        if (!self)
            co_return;
    }
    m_loading.end();
    emit changed();
}

QCoro::Task<void> PaymentsState::refreshWritten(CompanyId companyId, qint64 paymentId, bool deleted)
{
    QPointer<PaymentsState> self(this);
    std::optional<Payment> stored;
    std::optional<Client> newPayer;
    bool read = true;
    try {
        const PaymentRepository repository;
        if (!deleted) {
            auto finding = repository.findPayment(companyId, Id<Payment>(paymentId));
            stored = co_await finding;
        }
        if (stored && !payer(stored->clientId)) {
            auto naming = repository.findPayer(companyId, Id<Client>(stored->clientId));
            newPayer = co_await naming;
        }
    } catch (...) {
        // The lists keep what they held; the page below still shows the write.
        read = false;
    }
    if (!self)
        co_return;
    if (read) {
        m_allPayments.removeIf([paymentId](const Payment& payment) { return payment.id == paymentId; });
        if (stored) {
            // Newest first, as the list is read: before the first payment created earlier.
            const auto place = std::find_if(m_allPayments.begin(), m_allPayments.end(),
                                            [&stored](const Payment& p) { return p.createdAt < stored->createdAt; });
            m_allPayments.insert(place, *stored);
        }
        if (newPayer)
            m_payers.append(*newPayer);
    }
    auto fetching = deleted ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await fetching;
}

void PaymentsState::setCurrentCompany(qint64 companyId)
{
    if (!m_followedCompany.moveTo(companyId))
        return;
    m_page->reset();
    reloadAllPayments(companyId); // started, not awaited
}

QCoro::Task<void> PaymentsState::fetchPaymentsPage(CompanyId companyId, bool resetPage)
{
    return m_page->fetch(companyId, resetPage);
}

QCoro::Task<void> PaymentsState::reloadAllPayments(CompanyId companyId)
{
    QPointer<PaymentsState> self(this);
    const quint64 ticket = m_allPaymentsGeneration.begin();
    m_loading.begin();
    emit changed();

    std::optional<QList<Payment>> payments;
    std::optional<QList<Client>> payers;
    try {
        const PaymentRepository repository;
        auto listing = repository.listPayments(companyId);
        QList<Payment> loaded = co_await listing;
        auto naming = repository.listPayers(companyId);
        QList<Client> named = co_await naming;
        payments = std::move(loaded);
        payers = std::move(named);
    } catch (...) {
        // A failed load keeps the lists as they were; the page is not reloaded either.
    }
    if (!self)
        co_return;
    if (payments && m_allPaymentsGeneration.isCurrent(ticket)) {
        m_allPayments = std::move(*payments);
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
    if (!self || !payers || !m_payersGeneration.isCurrent(ticket))
        co_return;
    m_payers = std::move(*payers);
    emit changed();
}

std::optional<Client> PaymentsState::payer(qint64 clientId) const
{
    for (const Client& client : m_payers)
        if (client.id == clientId)
            return client;
    return std::nullopt;
}

QCoro::Task<bool> PaymentsState::createPayment(Payment payment, QList<PaymentAdjustment> adjustments)
{
    const CompanyId companyId = payment.companyId;
    return storeThenRefresh(
        companyId, false,
        [payment = std::move(payment), adjustments = std::move(adjustments)](const PaymentRepository& repository) {
            return repository.insertPaymentWithAdjustments(payment, adjustments);
        });
}

QCoro::Task<bool> PaymentsState::deletePayment(CompanyId companyId, Id<Payment> paymentId)
{
    return storeThenRefresh(companyId, true, [paymentId, companyId](const PaymentRepository& repository) {
        return writtenId(repository.deletePaymentWithReversal(companyId, paymentId), paymentId.value());
    });
}

QCoro::Task<bool> PaymentsState::updatePayment(CompanyId companyId, Id<Payment> paymentId, QString paymentMode,
                                               QString date, QString remarks)
{
    return storeThenRefresh(companyId, false,
                            [paymentId, paymentMode = std::move(paymentMode), date = std::move(date),
                             remarks = std::move(remarks), companyId](const PaymentRepository& repository) {
                                return writtenId(
                                    repository.updatePaymentDetails(companyId, paymentId, paymentMode, date, remarks),
                                    paymentId.value());
                            });
}

QCoro::Task<sqlite::Rows> PaymentsState::loadPaymentBreakup(CompanyId companyId, Id<Payment> paymentId) const
{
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
