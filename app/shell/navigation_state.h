#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace larkmend::platform {
class Preferences;
}

namespace larkmend::shell {

// What the shell shows: the page, whether the sidebar is folded (remembered on this PC), which menu group is
// unfolded, and the celebration asked of it. A page opens only when it is permitted.
class NavigationState : public QObject {
    Q_OBJECT
public:
    // Whether the current user may open a page.
    using PagePermission = std::function<bool(const QString& pageKey)>;

    explicit NavigationState(PagePermission permitted, QObject* parent = nullptr);

    const QString& pageKey() const { return m_pageKey; }
    bool isSidebarCollapsed() const { return m_sidebarCollapsed; }
    const std::optional<QString>& expandedMenuGroup() const { return m_expandedMenuGroup; }

    // Whether the current user may open the page.
    bool hasPagePermission(const QString& pageKey) const;
    void selectPage(const QString& pageKey);
    QCoro::Task<void> toggleSidebar();
    void setExpandedMenuGroup(std::optional<QString> title);
    void triggerCelebration();

signals:
    void pageChanged();
    // The page shown was chosen again: it is built anew.
    void pageReselected();
    void sidebarCollapsedChanged();
    void expandedMenuGroupChanged();
    void celebrationRequested();

private:
    // The application's start reads the remembered sidebar; a session places the page it starts at before it is
    // announced and announces the move after itself, so that the new session's page is built once.
    friend class AppState;
    friend class SessionState;

    void readSettings(const platform::Preferences& preferences);
    // Whether the page moved.
    bool placePage(QString pageKey);
    void announcePageMove();

    PagePermission m_permitted;
    QString m_pageKey;
    bool m_sidebarCollapsed = false;
    std::optional<QString> m_expandedMenuGroup;
};

} // namespace larkmend::shell
