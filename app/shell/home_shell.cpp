/*
 * Builds the frame around the page area and swaps it between a wide and a narrow form as the width
 * changes. resizeEvent() leads to applyLayout(), which takes the one lasting PageArea out of the
 * old frame, deletes that frame with its bars and menus, and has wideFrame() or narrowFrame()
 * build the other around it. Session and page changes go to the window's title. The terms and
 * logout choices of either form end in the same two methods here.
 */
#include "shell/home_shell.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/plugins/plugins.h"
#include "platform/plugins/window_manager.h"
#include "shell/app_scope.h"
#include "shell/app_start.h"
#include "shell/bottom_bar.h"
#include "shell/brand_logo.h"
#include "shell/celebration_overlay.h"
#include "shell/company_switcher.h"
#include "shell/navigation_drawer.h"
#include "shell/navigation_menu.h"
#include "shell/navigation_state.h"
#include "shell/page_area.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "shell/sidebar.h"
#include "shell/top_bar.h"
#include "ui/break_point.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

// Failures are logged and go no further: the destructor calls this too, and an exception leaving a
// destructor would end the program. Without a window manager nothing happens.
void setWindowTitleText(const QString& title)
{
    try {
        if (platform::WindowManager* windows = platform::Plugins::windowManager())
            windows->setTitle(title);
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error setting the window title: ") + platform::describeError(error));
    }
}

} // namespace

// The frame holder stands before the overlay and the page area in the header because both take it
// in their initialisers, and members are initialised in the order of declaration.
HomeShell::HomeShell(AppScope& scope, WebPageFactory webPage, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_navigation(scope.navigation())
    , m_webPage(std::move(webPage))
    , m_frameHolder(new QWidget)
    , m_overlay(new CelebrationOverlay(m_navigation, m_frameHolder, this))
    , m_pageArea(new PageArea(scope, m_frameHolder))
{
    auto* holderLayout = new QVBoxLayout(m_frameHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overlay);
    // There is no frame yet, so this builds one whatever the width is now; resizeEvent() corrects
    // it once the real size is known.
    applyLayout();
    connect(&m_session, &SessionState::sessionChanged, this, &HomeShell::showWindowTitle);
    connect(&m_navigation, &NavigationState::pageChanged, this, &HomeShell::showWindowTitle);
    showWindowTitle();
}

// The window's title outlives the shell, so it goes back to the welcome text and no longer names a
// page or company.
HomeShell::~HomeShell()
{
    setWindowTitleText(welcomeWindowTitle());
}

// The window's title names the page and the company, so that the task bar tells one open page from another.
void HomeShell::showWindowTitle()
{
    // Missing parts are left out: page "Customers" and company "Acme" give "Customers - Acme -
    // Larkmend", and with neither only "Larkmend" remains.
    QStringList parts;
    if (const PageInfo* page = findPage(m_navigation.pageKey()))
        parts << page->title;
    if (m_session.currentCompany())
        parts << m_session.currentCompany()->name;
    parts << QStringLiteral("Larkmend");
    setWindowTitleText(parts.join(QStringLiteral(" - ")));
}

NavigationDrawer* HomeShell::drawer() const
{
    return m_drawer;
}

void HomeShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void HomeShell::applyLayout()
{
    // With the limit at 768 px, going from 800 to 780 returns below and changes nothing, while
    // going on to 760 rebuilds the frame.
    const bool narrow = ui::isNarrow(width(), ui::BreakPoint::Sidebar);
    if (m_frame && narrow == m_narrow)
        return;
    m_narrow = narrow;
    // The page area moves into the new frame; the old frame goes with everything else in it.
    m_pageArea->setParent(m_frameHolder);
    // Has to follow the setParent() above, since deleting a widget deletes its children. m_frame
    // is a QPointer, as is m_drawer, so both turn null with their widgets.
    delete m_frame;
    m_frame = narrow ? narrowFrame() : wideFrame();
    m_frameHolder->layout()->addWidget(m_frame);
}

QWidget* HomeShell::wideFrame()
{
    auto* frame = new QWidget(m_frameHolder);
    auto* sidebar = new Sidebar(m_scope, frame);
    connect(sidebar->menu(), &NavigationMenu::termsChosen, this, &HomeShell::openTerms);
    connect(sidebar->menu(), &NavigationMenu::logoutChosen, this, &HomeShell::logout);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TopBar(m_scope, frame));
    column->addWidget(m_pageArea, 1);
    // setParent() hides a widget, so the page area has to be shown again after each move.
    m_pageArea->show();

    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar);
    layout->addLayout(column, 1);
    return frame;
}

// The current company's name, cut short when the bar is too narrow for it.
QWidget* HomeShell::companyName(QWidget* parent)
{
    auto* name = new ui::ElidedLabel(parent);
    name->setObjectName(QStringLiteral("companyName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    const auto refresh = [name, session = &m_session] {
        name->setText(session->currentCompany() ? session->currentCompany()->name : QString());
    };
    // The label is the connection's context: the connection ends when the label goes with its
    // frame, so a rebuilt frame leaves no call to a dead label.
    connect(&m_session, &SessionState::sessionChanged, name, refresh);
    refresh();
    return name;
}

QWidget* HomeShell::narrowFrame()
{
    auto* frame = new QWidget(m_frameHolder);
    auto* appBar = new QFrame(frame);
    appBar->setObjectName(QStringLiteral("appBar"));
    appBar->setAttribute(Qt::WA_StyledBackground);
    appBar->setStyleSheet(QStringLiteral("#appBar { background: %1; border-bottom: 1px solid %2; }")
                              .arg(ui::cssColor(ui::Theme::card), ui::cssColor(ui::Theme::border)));
    auto* drawerButton = new QToolButton(appBar);
    drawerButton->setObjectName(QStringLiteral("drawerButton"));
    drawerButton->setIcon(ui::glyphIcon(ui::Glyph::Menu, ui::Theme::text));
    drawerButton->setIconSize(QSize(24, 24));
    drawerButton->setAutoRaise(true);
    auto* barLayout = new QHBoxLayout(appBar);
    barLayout->setContentsMargins(8, 8, 12, 8);
    barLayout->setSpacing(12);
    barLayout->addWidget(drawerButton);
    barLayout->addWidget(new BrandLogo(32, BrandName::None, appBar));
    barLayout->addWidget(companyName(appBar), 1);
    barLayout->addWidget(new CompanySwitcher(m_scope, true, appBar));

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(m_pageArea, 1);
    layout->addWidget(new BottomBar(m_navigation, frame));
    m_pageArea->show();

    // Last, so that it lies over the rest of the frame.
    m_drawer = new NavigationDrawer(m_scope, frame);
    connect(drawerButton, &QToolButton::clicked, m_drawer, &NavigationDrawer::openDrawer);
    connect(m_drawer, &NavigationDrawer::termsChosen, this, &HomeShell::openTerms);
    connect(m_drawer, &NavigationDrawer::logoutChosen, this, &HomeShell::logout);
    return frame;
}

// Without a navigator the choice does nothing, and the page is not built either.
void HomeShell::openTerms()
{
    if (QPointer<ui::Navigator> navigator = ui::appNavigator())
        navigator->push(m_webPage(QStringLiteral("/terms"), QStringLiteral("Terms & Conditions")));
}

// The timer's context and the captured pointer are both the session, not the shell, so the call
// still runs when the shell is gone by then and is dropped when the session is.
void HomeShell::logout()
{
    // Once no company is current the gate replaces this shell, possibly before logout first waits: never from
    // inside the shell's own click.
    QTimer::singleShot(0, &m_session, [session = &m_session] { session->logout(); });
}

} // namespace larkmend::shell
