/*
 * Shows the current company beside the switcher and moves the switcher to a second row when both
 * don't fit. Changes of the session or the company list lead to refresh(), which rewrites the name
 * and badge and then calls arrange(). A resize calls arrange() directly, since only the available
 * width has changed.
 */
#include "shell/top_bar.h"

#include "shell/app_scope.h"
#include "shell/companies_state.h"
#include "shell/company_switcher.h"
#include "shell/session_state.h"
#include "ui/elided_label.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>

namespace larkmend::shell {

// The name label and the badge take m_company as their parent, so m_company has to stay declared
// before them in the class.
TopBar::TopBar(AppScope& scope, QWidget* parent)
    : QFrame(parent)
    , m_session(scope.session())
    , m_companies(scope.companies())
    , m_company(new QWidget(this))
    , m_companyName(new ui::ElidedLabel(m_company))
    , m_defaultBadge(new QLabel(QStringLiteral("Default"), m_company))
    , m_switcher(new CompanySwitcher(scope, false, this))
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setObjectName(QStringLiteral("topBar"));
    setAttribute(Qt::WA_StyledBackground);
    // The "#topBar" selector keeps the background and border on the bar itself; without it they
    // would apply to the child widgets too.
    setStyleSheet(QStringLiteral("#topBar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(ui::cssColor(ui::Theme::card), ui::cssColor(ui::Theme::border)));
    // With Maximum the height hint is also the upper limit, so the bar takes no spare height from
    // the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* label = new QLabel(QStringLiteral("Active Company: "), m_company);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    m_companyName->setObjectName(QStringLiteral("companyName"));
    QFont heavy = m_companyName->font();
    heavy.setWeight(QFont::Black);
    m_companyName->setFont(heavy);
    m_defaultBadge->setObjectName(QStringLiteral("defaultBadge"));
    m_defaultBadge->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px; font-size: 11px;"
                       " font-weight: bold;")
            .arg(ui::cssColor(ui::Theme::success), ui::cssColor(ui::Theme::success, 30)));

    auto* companyLayout = new QHBoxLayout(m_company);
    companyLayout->setContentsMargins(0, 0, 0, 0);
    companyLayout->setSpacing(0);
    companyLayout->addWidget(label);
    companyLayout->addWidget(m_companyName, 1);
    companyLayout->addSpacing(8);
    companyLayout->addWidget(m_defaultBadge);

    m_layout->setContentsMargins(24, 12, 24, 12);
    m_layout->addWidget(m_company, 0, Qt::AlignLeft);
    m_layout->addStretch();
    m_layout->addWidget(m_switcher, 0, Qt::AlignLeft);

    connect(&m_session, &SessionState::sessionChanged, this, &TopBar::refresh);
    connect(&m_companies, &CompaniesState::companiesChanged, this, &TopBar::refresh);
    refresh();
}

void TopBar::refresh()
{
    const std::optional<data::Company>& company = m_session.currentCompany();
    m_companyName->setText(company ? company->name : QStringLiteral("-"));
    m_defaultBadge->setVisible(company && company->isDefault);
    // A new name or a badge that appears changes the width needed, so the row or column choice is
    // made again.
    arrange();
}

void TopBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrange();
}

void TopBar::arrange()
{
    const QMargins margins = m_layout->contentsMargins();
    // The width is summed from the parts' own hints, not from the bar's current layout, so the
    // choice can't flip back and forth. With hints of 300 and 200, spacing 6 and margins of 24,
    // one line needs 554: a bar 554 wide stays a row, one 553 wide becomes a column. isHidden()
    // reads the explicit flag, so this also works before the bar is on screen.
    const int oneLine = margins.left() + m_company->sizeHint().width() + m_layout->spacing() +
                        (m_switcher->isHidden() ? 0 : m_switcher->sizeHint().width()) + margins.right();
    const auto direction = oneLine <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

} // namespace larkmend::shell
