#pragma once

#include <QToolButton>

namespace larkmend::shell {

class AppScope;
class CompaniesState;

// The company drop-down of the top bar (full face: a swap icon and "Switch Company") and of the narrow app bar
// (compact face: the icon alone). It never shows a chosen value: choosing a company, the current one included,
// asks for a user's credentials in it (SwitchCompanyDialog). Shows nothing while there are fewer than two
// companies.
class CompanySwitcher : public QToolButton {
    Q_OBJECT
public:
    explicit CompanySwitcher(AppScope& scope, bool compact = false, QWidget* parent = nullptr);

private:
    void refresh();
    void showCompanies();
    void choose(const QString& companyName);

    AppScope& m_scope;
    CompaniesState& m_companies;
};

} // namespace larkmend::shell
