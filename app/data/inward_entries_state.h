#pragma once

#include "data/data_change.h"
#include "data/inward_entry.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace larkmend::data {

// The repair jobs of the screens: one page of the company's jobs with its search, and the jobs not yet billed once
// a screen asks for them. No list of every job is held: a shop keeps years of them, and a job is looked up by a
// query. Company-blind: each operation takes the company from its caller and the holder keeps what the last call
// loaded. A load that a newer load of the same list has overtaken is dropped. Failures are kept as lastError for
// the job screens to show. Emits changed() whenever the loading flag or a list changes.
class InwardEntriesState : public QObject {
    Q_OBJECT
public:
    explicit InwardEntriesState(QObject* parent = nullptr);

    // The session's company: a new one starts the load of the page (not awaited), from the first page without a
    // search, and drops the unbilled jobs of the company before; the company already followed, or none (-1),
    // loads nothing.
    void setCurrentCompany(qint64 companyId);

    bool isLoading() const { return m_loading.isLoading() || m_page->isLoading(); }
    // The text of the last failure; each load clears it when it starts.
    const std::optional<QString>& lastError() const { return m_lastError; }
    const PagedList<InwardEntry>& page() const { return m_page->list(); }
    // The page as the list screens bind to it: its search and moves, and the failure of its newest load.
    PagedListState<InwardEntry>& pagedEntries() { return *m_page; }
    // The jobs of the company whose status is not "billed" (case ignored), newest first, as last loaded.
    const QList<InwardEntry>& unbilledEntries() const { return m_unbilledEntries; }

    // Reloads the page, from the first one when resetPage is set.
    QCoro::Task<void> fetchInwardEntriesPage(CompanyId companyId, bool resetPage = true);
    // The unbilled jobs, read by one query; from then on they follow the writes of the company's jobs.
    QCoro::Task<void> loadUnbilledInwardEntries(CompanyId companyId);

    // The company's job as stored; none when there is none or the read fails (its error then kept as lastError).
    // Neither notifies.
    QCoro::Task<std::optional<InwardEntry>> lookupInwardEntryByJobId(CompanyId companyId, QString jobId);
    QCoro::Task<std::optional<InwardEntry>> lookupInwardEntryById(CompanyId companyId, Id<InwardEntry> id);

    // The job editor's write: a job without id is stored under the company's next number (every column), an
    // existing one gets only the named columns (InwardEntryRepository). The held lists and the page the list
    // stands on follow the write (only the written job is read again). Answers the job as stored, or none after a
    // failed write, its error kept as lastError.
    QCoro::Task<std::optional<InwardEntry>> saveJob(InwardEntry entry, QStringList columns);

signals:
    void changed();

private:
    FollowedCompany m_followedCompany;
    // Awaits a load of the page and keeps its failure as lastError.
    QCoro::Task<void> keepPageFailure(QCoro::Task<void> loading);
    QCoro::Task<std::optional<InwardEntry>> keepLookupFailure(QCoro::Task<std::optional<InwardEntry>> finding);
    // Reads again the jobs a write changed (the editor's save, a job billed by a bill or open again once the bill
    // went) into the unbilled jobs in their order, when they are held, then the page the list stands on.
    QCoro::Task<void> followChange(DataChange change);
    void beginLoad();
    void endLoad();

    LoadingCount m_loading;
    std::optional<QString> m_lastError;
    PagedListState<InwardEntry>* m_page;
    QList<InwardEntry> m_unbilledEntries;
    // The company whose unbilled jobs are held and followed, -1 while none are.
    qint64 m_unbilledCompanyId = -1;
    LoadGeneration m_unbilledGeneration;
};

} // namespace larkmend::data
