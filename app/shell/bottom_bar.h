#pragma once

#include <QFrame>
#include <QList>

class QToolButton;

namespace larkmend::shell {

class NavigationState;
struct PageInfo;

// The narrow layout's bar of the pages that the page registry gives a tab, offered to every user (a page the user may
// not open stays closed); the item of the page shown is drawn in the primary colour.
class BottomBar : public QFrame {
    Q_OBJECT
public:
    explicit BottomBar(NavigationState& navigation, QWidget* parent = nullptr);

private:
    void refresh();

    struct Item {
        const PageInfo* page;
        QToolButton* button;
    };

    NavigationState& m_navigation;
    QList<Item> m_items;
};

} // namespace larkmend::shell
