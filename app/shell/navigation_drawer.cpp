/*
 * Each opening builds a new panel, header and menu inside the drawer; each closing hides the
 * drawer and leaves the panel to the event loop for deletion. The panel pointer alone tells
 * whether the drawer is open. The menu's signals lead back to closeDrawer(), and an event filter
 * on the parent keeps the drawer as large as the area it covers.
 */
#include "shell/navigation_drawer.h"

#include "shell/app_scope.h"
#include "shell/brand_logo.h"
#include "shell/navigation_menu.h"
#include "shell/session_state.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

constexpr int kMaxPanelWidth = 304;
// What stays of the page beside the open drawer, to click it closed.
constexpr int kBackdropMargin = 56;

// The drawer's header: the brand and the current company on a gradient of the theme's two colours.
class DrawerHeader : public QWidget {
public:
    DrawerHeader(const SessionState& session, QWidget* parent)
        : QWidget(parent)
        , m_session(session)
        , m_company(new QLabel(this))
    {
        m_company->setObjectName(QStringLiteral("drawerCompany"));
        m_company->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 24, 16, 16);
        layout->setSpacing(12);
        layout->addWidget(new BrandLogo(40, BrandName::Light, this));
        layout->addWidget(m_company);
        // The header is the receiver, so the connection ends when the closed panel is deleted
        // along with its children.
        connect(&m_session, &SessionState::sessionChanged, this, &DrawerHeader::refresh);
        refresh();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, ui::Theme::primary);
        gradient.setColorAt(1, ui::Theme::secondary);
        QPainter(this).fillRect(rect(), gradient);
    }

private:
    void refresh()
    {
        m_company->setText(m_session.currentCompany() ? m_session.currentCompany()->name : QStringLiteral("Larkmend"));
    }

    const SessionState& m_session;
    QLabel* m_company;
};

} // namespace

NavigationDrawer::NavigationDrawer(AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("drawer"));
    // The parent must not be null. Its resizes are watched because a child that no layout manages
    // keeps its old size when the parent changes.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

void NavigationDrawer::openDrawer()
{
    // Building a second panel here would leave the first one behind as a child of the drawer.
    if (isOpen())
        return;
    m_panel = new MenuPanel(this);
    m_menu = new NavigationMenu(m_scope, true, m_panel);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DrawerHeader(m_scope.session(), m_panel));
    layout->addWidget(m_menu, 1);
    connect(m_menu, &NavigationMenu::entryChosen, this, &NavigationDrawer::closeDrawer);
    connect(m_menu, &NavigationMenu::termsChosen, this, [this] {
        closeDrawer();
        emit termsChosen();
    });
    // The signal goes out before the drawer closes, the reverse of "Terms", so a directly
    // connected slot still finds the menu in place.
    connect(m_menu, &NavigationMenu::logoutChosen, this, [this] {
        emit logoutChosen();
        closeDrawer();
    });
    placePanel();
    m_panel->show();
    show();
    raise();
}

void NavigationDrawer::closeDrawer()
{
    if (!isOpen())
        return;
    hide();
    // Closed from the panel's own clicks: it goes once they are done.
    m_panel->deleteLater();
    // The panel lives on until the event loop deletes it, so the pointers are cleared by hand:
    // isOpen() is false at once and a new panel can be opened before the old one is gone.
    m_panel = nullptr;
    m_menu = nullptr;
}

bool NavigationDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void NavigationDrawer::mousePressEvent(QMouseEvent* event)
{
    // A press on the panel that no widget there accepts travels up to the drawer, so the position
    // decides whether it hit the backdrop.
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint()))
        closeDrawer();
}

void NavigationDrawer::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 100));
}

void NavigationDrawer::placePanel()
{
    // A drawer 400 wide gets a panel of 304, the lesser of 304 and 344; one 320 wide gets 264,
    // which leaves the margin of 56.
    if (m_panel)
        m_panel->setGeometry(0, 0, qMin(kMaxPanelWidth, width() - kBackdropMargin), height());
}

} // namespace larkmend::shell
