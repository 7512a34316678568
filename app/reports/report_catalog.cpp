/*
 * Holds the catalogue of reports: the cards of the reports hub and a table of page factories
 * indexed by Report. Report pages fill the table through registerReportPage while static objects
 * are being initialized, and reportPageFactory reads it later. Reports that have a shell page key
 * are passed on to the shell's registry as well.
 */
#include "reports/report_catalog.h"

#include <array>
#include <optional>

namespace larkmend::reports {

namespace {

using ui::Glyph;

// The size comes from the last enumerator, 14 + 1 = 15 slots. A report added after
// ClientOutstanding needs the size changed here, or at() throws std::out_of_range for it.
std::array<shell::PageFactory, std::size_t(Report::ClientOutstanding) + 1>& pageFactories()
{
    // A static inside the function is built on the first call. The registrations run from other
    // source files in no fixed order, so a table at namespace scope might not exist yet. The empty
    // braces start each slot as null.
    static std::array<shell::PageFactory, std::size_t(Report::ClientOutstanding) + 1> factories{};
    return factories;
}

// The page key of a report that the shell shows as a page of its own.
std::optional<QLatin1String> shellPageKey(Report report)
{
    // A report that is not listed falls to the default and is reachable through the factory table
    // only.
    switch (report) {
    case Report::Daybook:
        return shell::page::daybook;
    case Report::ProfitLoss:
        return shell::page::profitLoss;
    case Report::ClientOutstanding:
        return shell::page::outstanding;
    default:
        return std::nullopt;
    }
}

ReportHubCard card(Report report, const char* title, const char* subtitle, Glyph icon, QColor colour)
{
    // The titles are read as UTF-8, so a card's text may hold characters outside ASCII.
    return {report, QString::fromUtf8(title), QString::fromUtf8(subtitle), icon, colour};
}

} // namespace

const QList<ReportHubGroup>& reportHubGroups()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The order on the hub comes from this list and not from the enum.
    static const QList<ReportHubGroup> groups = {
        {QStringLiteral("Accounting & GST"),
         {
             card(Report::Daybook, "Daybook", "Daily financial transactions", Glyph::MenuBook, QColor(37, 99, 235)),
             card(Report::ProfitLoss, "Profit & Loss", "Income vs Expenses", Glyph::Insights, QColor(22, 163, 74)),
             card(Report::PaymentModes, "Payment Mode Report", "Revenue by payment methods", Glyph::Payments,
                  QColor(13, 148, 136)),
             card(Report::Gstr1, "GSTR-1", "Outward supplies report", Glyph::ReceiptLong, QColor(79, 70, 229)),
             card(Report::Gstr3b, "GSTR-3B", "Output Tax vs ITC", Glyph::RequestQuote, QColor(124, 58, 237)),
             card(Report::GstSalesRegister, "GST Sales Register", "Detailed GST Sales", Glyph::Description,
                  QColor(2, 132, 199)),
             card(Report::GstPurchaseRegister, "GST Purchase Register", "Detailed GST Purchases", Glyph::ShoppingCart,
                  QColor(217, 119, 6)),
             card(Report::TaxLiability, "Tax Liability Summary", "Net payable tax summary", Glyph::AccountBalance,
                  QColor(220, 38, 38)),
             card(Report::SuppressedItc, "Suppressed ITC Tracking", "Unclaimed ITC from non-GST sales", Glyph::Warning,
                  QColor(234, 88, 12)),
         }},
        {QStringLiteral("Inventory & Tracking"),
         {
             card(Report::StockSummary, "Inventory Stock Summary", "Stock levels and valuation", Glyph::Inventory,
                  QColor(101, 163, 13)),
             card(Report::SerialTracking, "Serial/IMEI Tracking", "Lifecycle of individual items", Glyph::Label,
                  QColor(71, 85, 105)),
         }},
        {QStringLiteral("Operations & Service Analytics"),
         {
             card(Report::JobAnalytics, "Repair Job Analytics", "Job status & conversion rates", Glyph::Handyman,
                  QColor(192, 38, 211)),
             card(Report::EngineerPerformance, "Engineer Performance", "Technician success & revenue", Glyph::Person,
                  QColor(8, 145, 178)),
             card(Report::WarrantyClaims, "Warranty Claims", "RMA and claim history", Glyph::ReturnIn,
                  QColor(225, 29, 72)),
         }},
    };
    return groups;
}

bool registerReportPage(Report report, shell::PageFactory factory)
{
    // A second registration of the same report replaces the first.
    pageFactories().at(std::size_t(report)) = factory;
    if (const std::optional<QLatin1String> key = shellPageKey(report))
        return shell::registerPageScreen(*key, factory);
    // The value lets a page register itself from the initializer of a constant; without a shell
    // key there is nothing further that could fail.
    return true;
}

shell::PageFactory reportPageFactory(Report report)
{
    return pageFactories().at(std::size_t(report));
}

} // namespace larkmend::reports
