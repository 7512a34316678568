#pragma once

#include "data/report_repository.h"
#include "reports/gst_figures.h"
#include "reports/report_page.h"

#include <QList>

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class SummaryCards;
}

namespace larkmend::reports {

class MonthBar;
class WholeTable;

// What the GSTR-1 page reads of a month: its final bills and its sales returns, each with its client.
struct Gstr1Month {
    QList<data::BillForGst> bills;
    QList<data::SalesReturnWithClient> returns;
};

// The month's outward supplies: bills to clients with a GSTIN (B2B) listed, the others (B2C) summed, and the
// credit notes of the month's sales returns. The page follows the clients written while it is open (a GSTIN filled
// in moves that client's bills to B2B).
class Gstr1Screen : public ReportPage {
    Q_OBJECT
public:
    explicit Gstr1Screen(shell::AppScope& scope, QWidget* parent = nullptr);

    MonthBar* monthBar() const { return m_monthBar; }
    const Gstr1Figures& figures() const { return m_figures; }
    const QList<data::BillForGst>& b2bBills() const { return m_b2b; }
    const Gstr1Month& month() const { return m_month; }
    ui::SummaryCards* cards() const { return m_cards; }

signals:
    void monthShown();

private:
    void showMonth(Gstr1Month month);

    Gstr1Month m_month;
    QList<data::BillForGst> m_b2b;
    Gstr1Figures m_figures;
    MonthBar* m_monthBar;
    ui::SummaryCards* m_cards;
    WholeTable* m_b2bTable;
    WholeTable* m_returnsTable;
};

} // namespace larkmend::reports
