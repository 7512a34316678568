#pragma once

#include "data/report_repository.h"
#include "reports/report_page.h"

#include <QList>

class QLabel;

namespace larkmend::shell {
class AppScope;
class PcSettings;
} // namespace larkmend::shell

namespace larkmend::reports {

class AmountList;

// The clients that still owe on their bills, largest amount first, under the total they owe together. A client's
// line opens that client's ledger, from which it can be shared. The page loads once, when it opens.
class ClientOutstandingScreen : public ReportPage {
    Q_OBJECT
public:
    explicit ClientOutstandingScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<data::ClientOutstandingRow>& rows() const { return m_rows; }
    double total() const { return m_total; }

private:
    void showRows(QList<data::ClientOutstandingRow> rows);
    void openLedger(int line);

    const shell::PcSettings& m_pcSettings;
    QList<data::ClientOutstandingRow> m_rows;
    double m_total = 0.0;
    QLabel* m_totalText;
    AmountList* m_list;
};

} // namespace larkmend::reports
