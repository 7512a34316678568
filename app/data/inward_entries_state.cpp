/*
 * Keeps one page of a company's jobs and, once asked for, its unbilled jobs, and updates both when
 * jobs are written. The reads are coroutines, and a result is taken over only while this object
 * still lives and, for the unbilled jobs, while the company or load it belongs to is current.
 * m_unbilledCompanyId links the parts: loadUnbilledInwardEntries sets it, setCurrentCompany puts
 * it back to -1, and followChange touches the unbilled list only while it matches the changed
 * company.
 */
#include "data/inward_entries_state.h"

#include "data/held_list.h"
#include "data/inward_entry_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

namespace larkmend::data {

InwardEntriesState::InwardEntriesState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<InwardEntry>::over<InwardEntryRepository>(
          &InwardEntryRepository::countInwardEntries, &InwardEntryRepository::listInwardEntriesPage,
          QStringLiteral("Error fetching inward entries: "), this))
{
    connect(m_page, &PagedListBase::changed, this, &InwardEntriesState::changed);
    DataChanges::instance().follow(this, ChangedTable::InwardEntries,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

QCoro::Task<void> InwardEntriesState::followChange(DataChange change)
{
    if (!m_followedCompany.follows(change.companyId))
        co_return;
    // The object can be destroyed while a read is awaited, so self is tested after the awaits
    // before a member is touched. Returning early then skips m_loading.end(), which no longer
    // matters because the counter went with the object.
    QPointer<InwardEntriesState> self(this);
    const CompanyId companyId = change.companyId;
    m_loading.begin();
    emit changed();
    try {
        const InwardEntryRepository repository;
        for (const qint64 id : std::as_const(change.ids)) {
            // Tested before the read to spare a query when this company's unbilled jobs are not
            // held, and again after it, because setCurrentCompany may have run during the await.
            // Without the second test a job of the old company could enter the new one's list.
            if (m_unbilledCompanyId != companyId.value())
                break;
            auto reading = repository.findInwardEntryById(companyId, Id<InwardEntry>(id));
            const std::optional<InwardEntry> stored = co_await reading;
            if (!self)
                co_return;
            // A job that is gone or billed by now is passed as none instead of its row, so that it
            // does not stay listed as unbilled.
            if (m_unbilledCompanyId == companyId.value())
                replaceRow(m_unbilledEntries, id, stored && !stored->isBilled() ? stored : std::nullopt,
                           NewestFirst<&InwardEntry::createdAt>());
        }
    } catch (...) {
        // A failed read is only logged: m_lastError stays as it was and the page below is still
        // fetched.
        platform::consoleLine(QStringLiteral("Error reading the changed jobs: ") +
                              platform::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    auto fetching = m_page->fetch(companyId, false);
    co_await fetching;
    if (!self)
        co_return;
    m_loading.end();
    emit changed();
}

void InwardEntriesState::setCurrentCompany(qint64 companyId)
{
    if (!m_followedCompany.moveTo(companyId))
        return;
    m_page->reset();
    // A load of the unbilled jobs still under way belongs to the company before.
    m_unbilledGeneration.begin();
    m_unbilledEntries.clear();
    // Makes a followChange under way leave its loop, and holds until a load of unbilled jobs
    // succeeds.
    m_unbilledCompanyId = -1;
    fetchInwardEntriesPage(companyId, true); // started, not awaited
}

QCoro::Task<void> InwardEntriesState::keepPageFailure(QCoro::Task<void> loading)
{
    QPointer<InwardEntriesState> self(this);
    // A QCoro task starts running when it is created, so the load is already under way here.
    // Clearing before the await keeps the failure copied afterwards from being wiped.
    m_lastError.reset();
    co_await loading;
    if (self && m_page->lastFailure())
        m_lastError = m_page->lastFailure();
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

QCoro::Task<void> InwardEntriesState::loadUnbilledInwardEntries(CompanyId companyId)
{
    QPointer<InwardEntriesState> self(this);
    // Each load takes a new ticket, which outdates the one before. When two overlap and the older
    // finishes last, it leaves the list and m_lastError alone but still reaches endLoad, so that
    // begins and ends balance.
    const quint64 ticket = m_unbilledGeneration.begin();
    beginLoad();

    std::optional<QList<InwardEntry>> entries;
    std::optional<QString> failure;
    try {
        const InwardEntryRepository repository;
        auto listing = repository.listUnbilledInwardEntries(companyId);
        QList<InwardEntry> loaded = co_await listing;
        entries = std::move(loaded);
    } catch (...) {
        failure = platform::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (m_unbilledGeneration.isCurrent(ticket)) {
        if (entries) {
            m_unbilledEntries = std::move(*entries);
            // Set together with the list and only on success: a failed load leaves the earlier
            // list and its company as they were.
            m_unbilledCompanyId = companyId.value();
        } else {
            m_lastError = failure;
        }
    }
    endLoad();
}

// Turns an exception from the lookup into none plus m_lastError. A job that is not found also
// gives none, but leaves m_lastError unchanged.
QCoro::Task<std::optional<InwardEntry>>
InwardEntriesState::keepLookupFailure(QCoro::Task<std::optional<InwardEntry>> finding)
{
    QPointer<InwardEntriesState> self(this);
    try {
        std::optional<InwardEntry> stored = co_await finding;
        co_return stored;
    } catch (...) {
        if (self)
            m_lastError = platform::describeError(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> InwardEntriesState::fetchInwardEntriesPage(CompanyId companyId, bool resetPage)
{
    return keepPageFailure(m_page->fetch(companyId, resetPage));
}

QCoro::Task<std::optional<InwardEntry>> InwardEntriesState::lookupInwardEntryByJobId(CompanyId companyId, QString jobId)
{
    return keepLookupFailure(InwardEntryRepository().findInwardEntryByJobId(companyId, std::move(jobId)));
}

QCoro::Task<std::optional<InwardEntry>> InwardEntriesState::lookupInwardEntryById(CompanyId companyId,
                                                                                  Id<InwardEntry> id)
{
    return keepLookupFailure(InwardEntryRepository().findInwardEntryById(companyId, id));
}

QCoro::Task<std::optional<InwardEntry>> InwardEntriesState::saveJob(InwardEntry entry, QStringList columns)
{
    QPointer<InwardEntriesState> self(this);
    const CompanyId companyId = entry.companyId;
    m_loading.begin();
    m_lastError.reset();
    emit changed();
    const InwardEntryRepository repository;
    // Stays empty until the write has succeeded, so below it alone separates a failed write from a
    // saved job, even when self is gone.
    std::optional<InwardEntry> written;
    try {
        if (entry.id) {
            auto updating =
                m_followedCompany.own(this, companyId.value(), repository.updateInwardEntryColumns(entry, columns));
            co_await updating;
            // The read back dereferences the id of written: here it is the caller's, after an
            // insert it has to come with the returned entry.
            written = entry;
        } else {
            auto inserting =
                m_followedCompany.own(this, companyId.value(), repository.insertNumberedInwardEntry(entry));
            written = co_await inserting;
        }
    } catch (const platform::AppError& error) {
        // The store's own words ("Job not found") are what the editor says.
        if (self)
            m_lastError = error.message();
    } catch (...) {
        if (self)
            m_lastError = platform::describeError(std::current_exception());
    }
    if (!written) {
        if (self) {
            m_loading.end();
            emit changed();
        }
        co_return written;
    }
    // The write is committed and the lists have followed it: whatever happens to the read that follows, the job
    // is saved.
    std::optional<InwardEntry> stored;
    // Works on locals only, so the caller gets its answer even if this object was destroyed during
    // the write. A failure here stays out of m_lastError, since the editor would take it for a
    // failed save.
    try {
        auto reading = repository.findInwardEntryById(companyId, Id<InwardEntry>(*written->id));
        stored = co_await reading;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error reading the saved job back: ") +
                              platform::describeError(std::current_exception()));
    }
    if (self) {
        m_loading.end();
        emit changed();
    }
    // Without a row read back the answer is the written entry, which after an update is the
    // caller's own, including values outside the named columns.
    co_return stored ? stored : written;
}

} // namespace larkmend::data
