#pragma once

#include <QWidget>

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class Navigator;
}

namespace larkmend::reports {

// The shell's page for "reports": a navigator of its own whose first page is the reports hub. Report pages opened
// from the hub are pushed onto it, so the shell's sidebar stays beside them and their back arrow returns to the
// hub.
class ReportsSection : public QWidget {
    Q_OBJECT
public:
    explicit ReportsSection(shell::AppScope& scope, QWidget* parent = nullptr);

    ui::Navigator& navigator() const { return *m_navigator; }

private:
    ui::Navigator* m_navigator;
};

} // namespace larkmend::reports
