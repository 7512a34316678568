#include "data/inward_entries_state.h"

#include "data/inward_entry_repository.h"
#include "data/page_read.h"
#include "platform/app_error.h"

#include <QPointer>

namespace larkmend::data {

namespace {

QList<InwardEntry> withoutBilled(const QList<InwardEntry>& entries)
{
    QList<InwardEntry> unbilled;
    for (const InwardEntry& entry : entries) {
        if (!entry.isBilled())
            unbilled.append(entry);
    }
    return unbilled;
}

} // namespace

InwardEntriesState::InwardEntriesState(QObject* parent)
    : QObject(parent)
{
}

void InwardEntriesState::beginLoad()
{
    m_loading.begin();
    m_lastError.reset();
    emit changed();
}

void InwardEntriesState::endLoad()
{
    m_loading.end();
    emit changed();
}

// One read serves both lists when both are asked for, so they always come from the same rows.
QCoro::Task<void> InwardEntriesState::loadEntryLists(qint64 companyId, EntryLists lists)
{
    QPointer<InwardEntriesState> self(this);
    const bool intoAll = lists != EntryLists::Unbilled;
    const bool intoUnbilled = lists != EntryLists::All;
    const quint64 allTicket = intoAll ? m_allEntriesGeneration.begin() : 0;
    const quint64 unbilledTicket = intoUnbilled ? m_unbilledGeneration.begin() : 0;
    beginLoad();

    std::optional<QList<InwardEntry>> entries;
    std::optional<QString> failure;
    try {
        const InwardEntryRepository repository;
        auto listing = repository.listInwardEntries(companyId);
        QList<InwardEntry> loaded = co_await listing;
        entries = std::move(loaded);
    } catch (...) {
        failure = platform::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    const bool allCurrent = intoAll && m_allEntriesGeneration.isCurrent(allTicket);
    const bool unbilledCurrent = intoUnbilled && m_unbilledGeneration.isCurrent(unbilledTicket);
    if (entries) {
        if (unbilledCurrent)
            m_unbilledEntries = withoutBilled(*entries);
        if (allCurrent)
            m_allEntries = std::move(*entries);
    } else if (allCurrent || unbilledCurrent) {
        m_lastError = failure;
    }
    endLoad();
}

template<typename Write>
QCoro::Task<bool> InwardEntriesState::storeThenReload(qint64 companyId, Write write)
{
    QPointer<InwardEntriesState> self(this);
    m_loading.begin();
    emit changed();
    std::optional<QString> failure;
    try {
        const InwardEntryRepository repository;
        auto writing = write(repository);
        co_await writing;
    } catch (...) {
        failure = platform::describeError(std::current_exception());
    }
    if (!self)
        co_return !failure;
    if (failure) {
        m_lastError = failure;
    } else {
        auto loadingLists = loadEntryLists(companyId, EntryLists::Both);
        co_await loadingLists;
        if (!self)
            co_return true;
        auto fetching = fetchInwardEntriesPage(companyId, false);
        co_await fetching;
        if (!self)
            co_return true;
    }
    m_loading.end();
    emit changed();
    co_return !failure;
}

template<typename Matches, typename Find>
QCoro::Task<std::optional<InwardEntry>> InwardEntriesState::lookupEntry(qint64 companyId, Matches matches, Find find)
{
    QPointer<InwardEntriesState> self(this);
    for (const InwardEntry& entry : std::as_const(m_allEntries)) {
        if (entry.companyId == companyId && matches(entry))
            co_return std::optional<InwardEntry>(entry);
    }
    try {
        const InwardEntryRepository repository;
        auto finding = find(repository);
        std::optional<InwardEntry> stored = co_await finding;
        co_return stored;
    } catch (...) {
        if (self)
            m_lastError = platform::describeError(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> InwardEntriesState::fetchInwardEntriesPage(qint64 companyId, bool resetPage)
{
    QPointer<InwardEntriesState> self(this);
    if (resetPage)
        m_page.currentPage = 0;
    const quint64 ticket = m_pageGeneration.begin();
    beginLoad();

    auto reading = readPage<InwardEntry, InwardEntryRepository>(companyId, m_page.offset(), m_page.searchQuery,
                                                                &InwardEntryRepository::countInwardEntries,
                                                                &InwardEntryRepository::listInwardEntriesPage);
    const PageRead<InwardEntry> read = co_await reading;
    if (!self)
        co_return;
    if (m_pageGeneration.isCurrent(ticket)) {
        read.applyTo(m_page);
        if (read.failure)
            m_lastError = read.failure;
    }
    endLoad();
}

QCoro::Task<void> InwardEntriesState::loadAllInwardEntries(qint64 companyId)
{
    return loadEntryLists(companyId, EntryLists::All);
}

QCoro::Task<void> InwardEntriesState::loadUnbilledInwardEntries(qint64 companyId)
{
    return loadEntryLists(companyId, EntryLists::Unbilled);
}

QCoro::Task<void> InwardEntriesState::searchInwardEntries(qint64 companyId, QString text)
{
    m_page.searchQuery = std::move(text);
    auto fetching = fetchInwardEntriesPage(companyId);
    co_await fetching;
}

QCoro::Task<void> InwardEntriesState::nextInwardEntriesPage(qint64 companyId)
{
    if (!m_page.hasNextPage())
        co_return;
    ++m_page.currentPage;
    auto fetching = fetchInwardEntriesPage(companyId, false);
    co_await fetching;
}

QCoro::Task<void> InwardEntriesState::previousInwardEntriesPage(qint64 companyId)
{
    if (!m_page.hasPreviousPage())
        co_return;
    --m_page.currentPage;
    auto fetching = fetchInwardEntriesPage(companyId, false);
    co_await fetching;
}

QCoro::Task<void> InwardEntriesState::goToInwardEntriesPage(qint64 companyId, int page)
{
    if (!m_page.isValidPage(page))
        co_return;
    m_page.currentPage = page;
    auto fetching = fetchInwardEntriesPage(companyId, false);
    co_await fetching;
}

QCoro::Task<std::optional<InwardEntry>> InwardEntriesState::lookupInwardEntryByJobId(qint64 companyId, QString jobId)
{
    return lookupEntry(
        companyId, [jobId](const InwardEntry& entry) { return entry.jobId == jobId; },
        [companyId, jobId](const InwardEntryRepository& repository) {
            return repository.findInwardEntryByJobId(companyId, jobId);
        });
}

QCoro::Task<std::optional<InwardEntry>> InwardEntriesState::lookupInwardEntryById(qint64 companyId, Id<InwardEntry> id)
{
    return lookupEntry(
        companyId, [id](const InwardEntry& entry) { return entry.id == id.value(); },
        [companyId, id](const InwardEntryRepository& repository) {
            return repository.findInwardEntryById(companyId, id);
        });
}

QCoro::Task<bool> InwardEntriesState::addJob(InwardEntry entry)
{
    const qint64 companyId = entry.companyId;
    return storeThenReload(companyId, [entry = std::move(entry)](const InwardEntryRepository& repository) {
        return repository.insertInwardEntry(entry);
    });
}

QCoro::Task<bool> InwardEntriesState::updateJob(InwardEntry entry)
{
    const qint64 companyId = entry.companyId;
    return storeThenReload(companyId, [entry = std::move(entry)](const InwardEntryRepository& repository) {
        return repository.updateInwardEntryRecord(entry);
    });
}

} // namespace larkmend::data
