/*
 * Drops a menu of the known companies below a button and opens the switch dialog for the one
 * picked. The button keeps no list of its own: `showCompanies` reads `CompaniesState` at each
 * click, every menu entry hands a name to `choose`, and `choose` looks that name up again before
 * it opens the dialog. Changes of the same state reach `refresh`, which shows or hides the button.
 */
#include "shell/company_switcher.h"

#include "shell/app_scope.h"
#include "shell/companies_state.h"
#include "shell/switch_company_dialog.h"
#include "ui/icons.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QMenu>

namespace larkmend::shell {

CompanySwitcher::CompanySwitcher(AppScope& scope, bool compact, QWidget* parent)
    : QToolButton(parent)
    , m_scope(scope)
    , m_companies(scope.companies())
{
    setObjectName(QStringLiteral("companySwitcher"));
    setIcon(ui::glyphIcon(ui::Glyph::SwapHoriz, ui::Theme::primary));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    if (compact) {
        setIconSize(QSize(18, 18));
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        setIconSize(QSize(20, 20));
        setText(QStringLiteral("Switch Company"));
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setStyleSheet(
            QStringLiteral("QToolButton { color: %1; font-weight: bold; }").arg(ui::cssColor(ui::Theme::primary)));
    }
    connect(this, &QToolButton::clicked, this, &CompanySwitcher::showCompanies);
    connect(&m_companies, &CompaniesState::companiesChanged, this, &CompanySwitcher::refresh);
    // The signal reports later changes only, so the first visibility is set here.
    refresh();
}

void CompanySwitcher::refresh()
{
    setVisible(m_companies.companies().size() > 1);
}

void CompanySwitcher::showCompanies()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("companyMenu"));
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const data::Company& company : m_companies.companies()) {
        QAction* item = menu->addAction(ui::glyphIcon(ui::Glyph::Business, ui::Theme::mutedText), company.name);
        // The entry copies the name, as the list may change while the menu is open.
        connect(item, &QAction::triggered, this, [this, name = company.name] { choose(name); });
    }
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void CompanySwitcher::choose(const QString& companyName)
{
    const QList<data::Company>& companies = m_companies.companies();
    const auto company = std::find_if(companies.cbegin(), companies.cend(),
                                      [&companyName](const data::Company& each) { return each.name == companyName; });
    // A company that left the list in the meantime opens nothing.
    if (company == companies.cend())
        return;
    // The dialog sits on the window rather than on this button, which a change of layout may replace.
    ui::showDialog(new SwitchCompanyDialog(m_scope, *company, window()));
}

} // namespace larkmend::shell
