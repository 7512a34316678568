#pragma once

#include "reports/gst_figures.h"
#include "reports/report_page.h"

#include <QList>

class QBoxLayout;
class QLabel;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::reports {

class WholeTable;

// The period's output tax and input tax rate by rate, with the net payable or the credit carried forward.
class TaxLiabilityScreen : public ReportPage {
    Q_OBJECT
public:
    explicit TaxLiabilityScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<TaxRateLine>& lines() const { return m_lines; }

signals:
    void linesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showData(const data::GstPeriodData& data);

    QList<TaxRateLine> m_lines;
    QBoxLayout* m_columns;
    QWidget* m_tableCard;
    QWidget* m_cards;
    QLabel* m_outputTax;
    QLabel* m_inputTax;
    QLabel* m_netTitle;
    QLabel* m_net;
    QFrame* m_netCard;
    QLabel* m_note;
    WholeTable* m_table;
};

} // namespace larkmend::reports
