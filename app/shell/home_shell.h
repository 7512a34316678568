#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace larkmend::shell {

class AppScope;
class NavigationState;
class SessionState;
class CelebrationOverlay;
class NavigationDrawer;
class PageArea;

// The frame of the logged-in application. A window at least 768 px wide gets the sidebar and, beside it, the top
// bar over the page area; a narrower one an app bar (with the current company's name), a drawer and a bottom bar
// around the page area, which stays the same widget when the window crosses that width. The whole frame lies under the
// celebration overlay.
class HomeShell : public QWidget {
    Q_OBJECT
public:
    // Builds the page that the "Terms" links open on top of the shell: the vendor's web page at the path, under the
    // title.
    using WebPageFactory = std::function<QWidget*(const QString& path, const QString& title)>;

    HomeShell(AppScope& scope, WebPageFactory webPage, QWidget* parent = nullptr);
    ~HomeShell() override;

    bool isNarrow() const { return m_narrow; }
    PageArea* pageArea() const { return m_pageArea; }
    CelebrationOverlay* celebrationOverlay() const { return m_overlay; }
    // The narrow layout's drawer; null in the wide layout.
    NavigationDrawer* drawer() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLayout();
    QWidget* wideFrame();
    QWidget* narrowFrame();
    QWidget* companyName(QWidget* parent);
    void openTerms();
    void logout();
    void showWindowTitle();

    AppScope& m_scope;
    SessionState& m_session;
    NavigationState& m_navigation;
    WebPageFactory m_webPage;
    QWidget* m_frameHolder;
    CelebrationOverlay* m_overlay;
    PageArea* m_pageArea;
    QPointer<QWidget> m_frame;
    QPointer<NavigationDrawer> m_drawer;
    bool m_narrow = false;
};

} // namespace larkmend::shell
