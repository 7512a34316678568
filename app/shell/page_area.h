#pragma once

#include <QPointer>
#include <QWidget>

namespace larkmend::shell {

class AppScope;
class NavigationState;
class SessionState;

// The screen of the navigation's page key, built by the page's factory in the page registry; a key of no page gets
// the dashboard.
QWidget* pageForKey(AppScope& scope);

// The shell's page area: shows pageForKey's screen and builds it anew, with a fresh state, when another page is
// chosen, when the page shown is chosen again and when the session changes. The dashboard is the exception: it
// stays while the key leads to it and follows the session by itself.
class PageArea : public QWidget {
    Q_OBJECT
public:
    explicit PageArea(AppScope& scope, QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }

private:
    void showPage(bool anew);

    AppScope& m_scope;
    SessionState& m_session;
    NavigationState& m_navigation;
    QPointer<QWidget> m_page;
    QString m_screenKey;
};

} // namespace larkmend::shell
