#include "shell/page_area.h"

#include "shell/app_scope.h"
#include "shell/navigation_state.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/placeholder_screen.h"
#include "shell/session_state.h"

#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

const PageInfo& screenPageOf(const QString& pageKey)
{
    const PageInfo* info = findPage(pageKey);
    return info ? *info : *findPage(page::dashboard);
}

} // namespace

QWidget* pageForKey(AppScope& scope)
{
    const PageInfo& info = screenPageOf(scope.navigation().pageKey());
    // The start page that login sets is shown unchecked, so an administrators' page is refused here as well.
    if (isAdministratorsPage(info.key) && !hasRole(scope.session().currentUser(), Role::Admin))
        return new PlaceholderScreen(info.title);
    return info.factory ? info.factory(scope) : new PlaceholderScreen(info.title);
}

PageArea::PageArea(AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_navigation(scope.navigation())
{
    setObjectName(QStringLiteral("pageArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_navigation, &NavigationState::pageChanged, this, [this] { showPage(false); });
    connect(&m_navigation, &NavigationState::pageReselected, this, [this] { showPage(true); });
    connect(&m_session, &SessionState::sessionChanged, this, [this] { showPage(true); });
    showPage(false);
}

void PageArea::showPage(bool anew)
{
    const QString screenKey = screenPageOf(m_navigation.pageKey()).key;
    if (m_page && screenKey == m_screenKey && (!anew || screenKey == page::dashboard))
        return;
    if (m_page) {
        // A page may select another one from its own click: it goes once that is done.
        m_page->hide();
        m_page->deleteLater();
    }
    m_screenKey = screenKey;
    m_page = pageForKey(m_scope);
    layout()->addWidget(m_page);
}

} // namespace larkmend::shell
