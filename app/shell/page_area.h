#pragma once

#include <QPointer>
#include <QWidget>

namespace larkmend::shell {

class AppState;

// The screen of AppState's page key; a key without a screen of its own gets the dashboard.
QWidget* pageForKey(AppState& state);

// The shell's page area: shows pageForKey's screen and builds it anew, with a fresh state, whenever the page
// key or the page re-selection count changes. The dashboard is the exception: it stays while the key leads to
// it and follows AppState by itself.
class PageArea : public QWidget {
    Q_OBJECT
public:
    explicit PageArea(AppState& state, QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }

private:
    void refresh();

    AppState& m_state;
    QPointer<QWidget> m_page;
    QString m_screenKey;
    int m_identity = 0;
};

} // namespace larkmend::shell
