/*
 * Holds the current page key, the sidebar's fold and the unfolded menu group, and announces
 * changes by signals. A user's choice passes the permission check in selectPage(), while a session
 * moves the page with placePage() and announces it separately.
 */
#include "shell/navigation_state.h"

#include "platform/preferences.h"
#include "shell/page_registry.h"
#include "shell/preference_keys.h"

namespace larkmend::shell {

NavigationState::NavigationState(PagePermission permitted, QObject* parent)
    : QObject(parent)
    , m_permitted(std::move(permitted))
    , m_pageKey(page::dashboard)
{
}

// Emits nothing, so a widget made earlier would not learn of the value read here.
void NavigationState::readSettings(const platform::Preferences& preferences)
{
    m_sidebarCollapsed = readPreference(preferences, prefs::isSidebarCollapsed).value_or(false);
}

bool NavigationState::hasPagePermission(const QString& pageKey) const
{
    return m_permitted(pageKey);
}

void NavigationState::selectPage(const QString& pageKey)
{
    if (!hasPagePermission(pageKey))
        return;
    if (pageKey == m_pageKey) {
        emit pageReselected();
        return;
    }
    m_pageKey = pageKey;
    emit pageChanged();
}

// Neither checks the permission nor emits: the caller has to follow a true result with
// announcePageMove(), or the views keep showing the old page.
bool NavigationState::placePage(QString pageKey)
{
    if (pageKey == m_pageKey)
        return false;
    m_pageKey = std::move(pageKey);
    return true;
}

void NavigationState::announcePageMove()
{
    emit pageChanged();
}

QCoro::Task<void> NavigationState::toggleSidebar()
{
    m_sidebarCollapsed = !m_sidebarCollapsed;
    // Copied before the first suspension, so that another toggle made during the wait does not
    // change what this call stores.
    const bool collapsed = m_sidebarCollapsed;
    emit sidebarCollapsedChanged();
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await writePreference(*preferences, prefs::isSidebarCollapsed, collapsed);
}

void NavigationState::setExpandedMenuGroup(std::optional<QString> title)
{
    m_expandedMenuGroup = std::move(title);
    emit expandedMenuGroupChanged();
}

void NavigationState::triggerCelebration()
{
    emit celebrationRequested();
}

} // namespace larkmend::shell
