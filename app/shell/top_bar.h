#pragma once

#include <QFrame>

class QBoxLayout;
class QLabel;

namespace larkmend::ui {
class ElidedLabel;
} // namespace larkmend::ui

namespace larkmend::shell {

class AppScope;
class CompaniesState;
class SessionState;
class CompanySwitcher;

// The wide layout's bar over the page: "Active Company: " with the current company's name and, for the default
// company, a green "Default" badge; the company switcher on the right, wrapped under the rest when the bar is
// too narrow for one line. A name too long for the bar is cut short.
class TopBar : public QFrame {
    Q_OBJECT
public:
    explicit TopBar(AppScope& scope, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrange();

    SessionState& m_session;
    CompaniesState& m_companies;
    QWidget* m_company;
    ui::ElidedLabel* m_companyName;
    QLabel* m_defaultBadge;
    CompanySwitcher* m_switcher;
    QBoxLayout* m_layout;
};

} // namespace larkmend::shell
