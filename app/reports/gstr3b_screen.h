#pragma once

#include "reports/gst_figures.h"
#include "reports/report_page.h"

class QLabel;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::reports {

class MonthBar;
class GstFigureSection;

// The month's GSTR-3B summary: outward supplies less credit notes, eligible input tax less debit notes, and the
// tax payable or the credit carried forward.
class Gstr3bScreen : public ReportPage {
    Q_OBJECT
public:
    explicit Gstr3bScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    MonthBar* monthBar() const { return m_monthBar; }
    const Gstr3bFigures& figures() const { return m_figures; }

private:
    void showData(const data::GstPeriodData& data);

    Gstr3bFigures m_figures;
    MonthBar* m_monthBar;
    GstFigureSection* m_outward;
    GstFigureSection* m_itc;
    QLabel* m_net;
    QLabel* m_note;
};

} // namespace larkmend::reports
