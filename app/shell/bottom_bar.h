#pragma once

#include <QFrame>
#include <QList>

class QToolButton;

namespace larkmend::shell {

class AppState;

// The narrow layout's bar of four pages, offered to every user (a page the user may not open stays closed); the
// item of the page shown is drawn in the primary colour.
class BottomBar : public QFrame {
    Q_OBJECT
public:
    explicit BottomBar(AppState& state, QWidget* parent = nullptr);

private:
    void refresh();

    AppState& m_state;
    QList<QToolButton*> m_items;
};

} // namespace larkmend::shell
