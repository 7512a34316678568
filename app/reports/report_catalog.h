#pragma once

#include "shell/page_registry.h"
#include "ui/icons.h"

#include <QColor>
#include <QList>
#include <QString>

namespace larkmend::reports {

// Every report page of the application.
enum class Report {
    Daybook,
    ProfitLoss,
    PaymentModes,
    Gstr1,
    Gstr3b,
    GstSalesRegister,
    GstPurchaseRegister,
    TaxLiability,
    SuppressedItc,
    StockSummary,
    SerialTracking,
    JobAnalytics,
    EngineerPerformance,
    WarrantyClaims,
    ClientOutstanding,
};

// A card of the reports hub: a tap opens its report's page.
struct ReportHubCard {
    Report report;
    QString title;
    QString subtitle;
    ui::Glyph icon;
    QColor colour;
};

struct ReportHubGroup {
    QString title;
    QList<ReportHubCard> cards;
};

// The hub's groups and their cards, in their order on the hub. The client outstanding page has no card: the
// shell opens it by its page key only.
const QList<ReportHubGroup>& reportHubGroups();

// Gives a report its page, from the report page's own source file:
//     const bool registered = registerReportPage(Report::Daybook, &shell::makeScreen<DaybookScreen>);
// The hub's card opens it on the reports section's navigator; a report that is a page of the shell as well (the
// daybook, profit and loss, client outstanding) is shown for its page key too.
bool registerReportPage(Report report, shell::PageFactory factory);

// The report's page factory; null while the report has no page yet (its card is shown disabled).
shell::PageFactory reportPageFactory(Report report);

} // namespace larkmend::reports
