#pragma once

#include "data/inward_entry.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QToolButton;

namespace larkmend::jobs {

class PageClientNames;

// The repair jobs of the current company, ten a page, newest first: a search over the job number, the serial,
// the client and the equipment, a table on wide windows and cards on narrow ones, each job with its documents
// menu, and "New Job". A job opens in the job editor; when the editor closes, the list starts again from its
// first page under the same search.
class JobsScreen : public QWidget {
    Q_OBJECT
public:
    // The width from which the jobs show as a table.
    static constexpr int tableWidth = 600;

    JobsScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    ui::RecordListView* listView() const { return m_list; }
    QPushButton* newJobButton() const { return m_newJob; }

    // The first page of jobs.
    QCoro::Task<void> refreshInwardList();
    // Opens the editor over the page for the job, or for a new job with none.
    void openJobEditor(std::optional<data::InwardEntry> job);

private:
    void refresh();
    QString clientName(const data::InwardEntry& job) const;
    QToolButton* documentsMenu(const data::InwardEntry& job, QWidget* parent);
    QWidget* actionCell(const data::InwardEntry& job);
    QWidget* jobCard(const data::InwardEntry& job);
    QCoro::Task<void> exportDocument(data::InwardEntry job, QString key);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    shell::PcSettings& m_pcSettings;
    data::InwardEntriesState& m_jobs;
    PageClientNames* m_clientNames;
    ui::SearchField* m_search;
    QPushButton* m_newJob;
    std::unique_ptr<shell::ListBinder<data::InwardEntry>> m_binder;
    ui::RecordTableModel<data::InwardEntry>* m_model;
    ui::RecordListView* m_list;
};

} // namespace larkmend::jobs
