#pragma once

#include "data/company_records.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"
#include "ui/busy_rows.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace larkmend::jobs {

// The clients of the current company, ten a page, newest first: a search box, a table on wide windows and cards on
// narrow ones, and per client its ledger, its form and a soft delete. The header adds a client, uploads clients
// from a spreadsheet and saves the upload template. The page index and the search live in the clients holder.
class ClientsScreen : public QWidget {
    Q_OBJECT
public:
    // The width from which the clients show as a table.
    static constexpr int tableWidth = 900;

    explicit ClientsScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    ui::RecordListView* listView() const { return m_list; }

private:
    QString country() const;

    QCoro::Task<void> addClient();
    QCoro::Task<void> editClient(data::Client client);
    QCoro::Task<void> deleteClient(data::Client client);
    QCoro::Task<void> uploadClients();
    QCoro::Task<void> importValidClients(data::CompanyId companyId, QList<data::Client> clients);
    QCoro::Task<void> downloadTemplate();
    void openLedger(const data::Client& client);

    QWidget* actionButtons(const data::Client& client, bool withTooltips);
    QWidget* clientCard(const data::Client& client);

    shell::SessionState& m_session;
    shell::PcSettings& m_pcSettings;
    data::ClientsState& m_clients;
    ui::SearchField* m_search;
    QPushButton* m_templateButton;
    QPushButton* m_uploadButton;
    QPushButton* m_addButton;
    // Clients being written: their buttons stay disabled until the write has finished.
    ui::BusyRows m_busyClients;
    std::unique_ptr<shell::ListBinder<data::Client>> m_binder;
    ui::RecordTableModel<data::Client>* m_model;
    ui::RecordListView* m_list;
};

} // namespace larkmend::jobs
