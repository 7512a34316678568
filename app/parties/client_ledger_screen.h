#pragma once

#include "data/company_records.h"
#include "parties/client_statement.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace larkmend::shell {
class PcSettings;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::jobs {

// One client's account with the current company, on a page of its own: a card with the outstanding balance over
// the statement's rows, and "Export PDF" for the ledger document. The statement loads once, when the page opens;
// a failed load shows why in place of the table.
class ClientLedgerScreen : public QWidget {
    Q_OBJECT
public:
    ClientLedgerScreen(const shell::SessionState& session, const shell::PcSettings& pcSettings, data::Client client,
                       QWidget* parent = nullptr);

    const QList<StatementRow>& rows() const { return m_statement.rows; }
    double outstandingBalance() const { return m_statement.outstandingBalance; }
    bool isLoading() const { return m_loading; }

signals:
    void statementChanged();

private:
    QCoro::Task<void> loadStatement();
    QCoro::Task<void> exportPdf();
    void refresh();

    const shell::SessionState& m_session;
    const shell::PcSettings& m_pcSettings;
    const data::Client m_client;
    ClientStatement m_statement;
    bool m_loading = true;
    std::optional<QString> m_failure;

    QPushButton* m_export;
    QStackedWidget* m_body;
    QWidget* m_loadingPage;
    QLabel* m_failureText;
    QWidget* m_content;
    QWidget* m_summary;
    QLabel* m_balance;
    QTableView* m_table;
    QLabel* m_noTransactions;
};

} // namespace larkmend::jobs
