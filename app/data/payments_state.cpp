#include "data/payments_state.h"

#include "data/page_read.h"
#include "data/payment_repository.h"

#include <QPointer>

#include <optional>

namespace larkmend::data {

PaymentsState::PaymentsState(QObject* parent)
    : QObject(parent)
{
}

template<typename Write>
QCoro::Task<bool> PaymentsState::storeThenReload(qint64 companyId, Write write)
{
    QPointer<PaymentsState> self(this);
    m_loading.begin();
    emit changed();
    bool stored = true;
    try {
        const PaymentRepository repository;
        auto writing = write(repository);
        co_await writing;
    } catch (...) {
        stored = false;
    }
    if (!self)
        co_return stored;
    if (stored) {
        auto reloading = reloadAllPayments(companyId);
        co_await reloading;
        if (!self)
            co_return true;
    }
    m_loading.end();
    emit changed();
    co_return stored;
}

QCoro::Task<void> PaymentsState::fetchPaymentsPage(qint64 companyId, bool resetPage)
{
    QPointer<PaymentsState> self(this);
    if (resetPage)
        m_page.currentPage = 0;
    const quint64 ticket = m_pageGeneration.begin();
    m_loading.begin();
    emit changed();

    auto reading =
        readPage<Payment, PaymentRepository>(companyId, m_page.offset(), m_page.searchQuery,
                                             &PaymentRepository::countPayments, &PaymentRepository::listPaymentsPage);
    const PageRead<Payment> read = co_await reading;
    if (!self)
        co_return;
    if (m_pageGeneration.isCurrent(ticket))
        read.applyTo(m_page);
    m_loading.end();
    emit changed();
}

QCoro::Task<void> PaymentsState::reloadAllPayments(qint64 companyId)
{
    QPointer<PaymentsState> self(this);
    const quint64 ticket = m_allPaymentsGeneration.begin();
    m_loading.begin();
    emit changed();

    std::optional<QList<Payment>> payments;
    try {
        const PaymentRepository repository;
        auto listing = repository.listPayments(companyId);
        QList<Payment> loaded = co_await listing;
        payments = std::move(loaded);
    } catch (...) {
        // A failed load keeps the lists as they were; the page is not reloaded either.
    }
    if (!self)
        co_return;
    if (payments && m_allPaymentsGeneration.isCurrent(ticket)) {
        m_allPayments = std::move(*payments);
        auto fetching = fetchPaymentsPage(companyId, false);
        co_await fetching;
        if (!self)
            co_return;
    }
    m_loading.end();
    emit changed();
}

QCoro::Task<void> PaymentsState::searchPayments(qint64 companyId, QString text)
{
    m_page.searchQuery = std::move(text);
    auto fetching = fetchPaymentsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> PaymentsState::nextPaymentsPage(qint64 companyId)
{
    if (!m_page.hasNextPage())
        co_return;
    ++m_page.currentPage;
    auto fetching = fetchPaymentsPage(companyId, false);
    co_await fetching;
}

QCoro::Task<void> PaymentsState::previousPaymentsPage(qint64 companyId)
{
    if (!m_page.hasPreviousPage())
        co_return;
    --m_page.currentPage;
    auto fetching = fetchPaymentsPage(companyId, false);
    co_await fetching;
}

QCoro::Task<void> PaymentsState::goToPaymentsPage(qint64 companyId, int page)
{
    if (!m_page.isValidPage(page))
        co_return;
    m_page.currentPage = page;
    auto fetching = fetchPaymentsPage(companyId, false);
    co_await fetching;
}

QCoro::Task<bool> PaymentsState::createPayment(Payment payment, QList<PaymentAdjustment> adjustments)
{
    const qint64 companyId = payment.companyId;
    return storeThenReload(companyId, [payment = std::move(payment),
                                       adjustments = std::move(adjustments)](const PaymentRepository& repository) {
        return repository.insertPaymentWithAdjustments(payment, adjustments);
    });
}

QCoro::Task<bool> PaymentsState::deletePayment(CompanyId companyId, Id<Payment> paymentId)
{
    return storeThenReload(companyId.value(), [paymentId, companyId](const PaymentRepository& repository) {
        return repository.deletePaymentWithReversal(companyId, paymentId);
    });
}

QCoro::Task<bool> PaymentsState::updatePayment(CompanyId companyId, Id<Payment> paymentId, QString paymentMode,
                                               QString date, QString remarks)
{
    return storeThenReload(companyId.value(),
                           [paymentId, paymentMode = std::move(paymentMode), date = std::move(date),
                            remarks = std::move(remarks), companyId](const PaymentRepository& repository) {
                               return repository.updatePaymentDetails(companyId, paymentId, paymentMode, date, remarks);
                           });
}

QCoro::Task<sqlite::Rows> PaymentsState::loadPaymentBreakup(CompanyId companyId, Id<Payment> paymentId) const
{
    const PaymentRepository repository;
    auto loading = repository.loadPaymentBreakup(companyId, paymentId);
    co_return co_await loading;
}

} // namespace larkmend::data
