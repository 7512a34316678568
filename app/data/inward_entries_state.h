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

// The repair jobs of the screens: one page of the company's jobs with its search, every job of the company and
// the jobs not yet billed. Company-blind: each operation takes the company from its caller and the holder keeps
// what the last call loaded. A load that a newer load of the same list has overtaken is dropped. Failures are
// kept as lastError for the job screens to show. Emits changed() whenever the loading flag or a list changes.
class InwardEntriesState : public QObject {
    Q_OBJECT
public:
    explicit InwardEntriesState(QObject* parent = nullptr);

    // The session's company: a new one starts the loads of every job, the unbilled ones and the page (not awaited),
    // from the first page without a search; the company already followed, or none (-1), loads nothing.
    void setCurrentCompany(qint64 companyId);

    bool isLoading() const { return m_loading.isLoading() || m_page->isLoading(); }
    // The text of the last failure; each load clears it when it starts.
    const std::optional<QString>& lastError() const { return m_lastError; }
    const PagedList<InwardEntry>& page() const { return m_page->list(); }
    // The page as the list screens bind to it: its search and moves, and the failure of its newest load.
    PagedListState<InwardEntry>& pagedEntries() { return *m_page; }
    // The jobs of the company whose status is not "billed" (case ignored), newest first.
    const QList<InwardEntry>& unbilledEntries() const { return m_unbilledEntries; }

    // Reloads the page, from the first one when resetPage is set.
    QCoro::Task<void> fetchInwardEntriesPage(CompanyId companyId, bool resetPage = true);
    // Every job and the unbilled ones, from one read of the company's jobs.
    QCoro::Task<void> loadAllAndUnbilledInwardEntries(CompanyId companyId);

    // The company's job from the held list of all jobs, else from the database; none when there is none or the
    // read fails (its error then kept as lastError). Neither notifies.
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
    template<typename Matches, typename Find>
    QCoro::Task<std::optional<InwardEntry>> lookupEntry(CompanyId companyId, Matches matches, Find find);
    // Reads again the jobs a write changed (the editor's save, a job billed by a bill or open again once the bill
    // went) into the held lists in their order, then the page the list stands on.
    QCoro::Task<void> followChange(DataChange change);
    void beginLoad();
    void endLoad();

    // Every job of the company, newest first: the lookups answer from it.
    QList<InwardEntry> m_allEntries;
    LoadingCount m_loading;
    std::optional<QString> m_lastError;
    PagedListState<InwardEntry>* m_page;
    QList<InwardEntry> m_unbilledEntries;
    LoadGeneration m_entriesGeneration;
};

} // namespace larkmend::data
