#include "shell/page_area.h"

#include "shell/app_state.h"
#include "shell/placeholder_screen.h"

#include <QHash>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

const QString kDashboard = QStringLiteral("dashboard");

// The pages with a screen of their own, by page key, with the title each shows until its screen is built.
const QHash<QString, QString>& pageTitles()
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("clients"), QStringLiteral("Clients")},
        {QStringLiteral("vendors"), QStringLiteral("Vendors")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
        {QStringLiteral("dropdowns"), QStringLiteral("Masters")},
        {QStringLiteral("inwards"), QStringLiteral("Inwards")},
        {QStringLiteral("inventory"), QStringLiteral("Inventory")},
        {QStringLiteral("purchases"), QStringLiteral("Purchases")},
        {QStringLiteral("purchase_returns"), QStringLiteral("Purchase Returns")},
        {QStringLiteral("billing"), QStringLiteral("Billing")},
        {QStringLiteral("sales_returns"), QStringLiteral("Sales Returns")},
        {QStringLiteral("quotations"), QStringLiteral("Quotations")},
        {QStringLiteral("payments"), QStringLiteral("Payments")},
        {QStringLiteral("expenses"), QStringLiteral("Expenses")},
        {QStringLiteral("expense_categories"), QStringLiteral("Expense Category")},
        {QStringLiteral("reports"), QStringLiteral("Reports")},
        {QStringLiteral("outstanding"), QStringLiteral("Outstanding")},
        {QStringLiteral("sync_settings"), QStringLiteral("Sync Settings")},
        {QStringLiteral("admin_panel"), QStringLiteral("Admin Panel")},
        {QStringLiteral("backup_settings"), QStringLiteral("Google Drive Backup")},
        {QStringLiteral("daybook"), QStringLiteral("Daybook")},
        {QStringLiteral("profit_loss"), QStringLiteral("Profit & Loss")},
    };
    return titles;
}

QString screenKeyOf(const QString& pageKey)
{
    return pageTitles().contains(pageKey) ? pageKey : kDashboard;
}

} // namespace

QWidget* pageForKey(AppState& state)
{
    return new PlaceholderScreen(pageTitles().value(state.pageKey(), QStringLiteral("Dashboard")));
}

PageArea::PageArea(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("pageArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_state, &AppState::changed, this, &PageArea::refresh);
    refresh();
}

void PageArea::refresh()
{
    const QString screenKey = screenKeyOf(m_state.pageKey());
    // The re-selection count is every screen's identity but the dashboard's.
    const int identity = screenKey == kDashboard ? 0 : m_state.pageReselectionCount();
    if (m_page && screenKey == m_screenKey && identity == m_identity)
        return;
    if (m_page) {
        // A page may select another one from its own click: it goes once that is done.
        m_page->hide();
        m_page->deleteLater();
    }
    m_screenKey = screenKey;
    m_identity = identity;
    m_page = pageForKey(m_state);
    layout()->addWidget(m_page);
}

} // namespace larkmend::shell
