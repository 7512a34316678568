/*
 * Registers the reports section with the shell and builds it as a navigator with the hub pushed
 * first, at the bottom of its stack.
 */
#include "reports/reports_section.h"

#include "reports/reports_hub_screen.h"
#include "shell/page_registry.h"
#include "ui/navigator.h"

#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// Initialising this constant during static initialisation is what makes the registration call;
// nothing here reads the value.
const bool reportsSectionRegistered =
    shell::registerPageScreen(shell::page::reports, &shell::makeScreen<ReportsSection>);

} // namespace

ReportsSection::ReportsSection(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_navigator(new ui::Navigator(this))
{
    setObjectName(QStringLiteral("reportsSection"));
    m_navigator->setObjectName(QStringLiteral("reportsNavigator"));
    m_navigator->push(new ReportsHubScreen(scope));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
}

} // namespace larkmend::reports
