#pragma once

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

class QGridLayout;

namespace larkmend::shell {

// One web page inside the application, in a page of its own pushed on a navigator: a title bar with the title
// and a back button over an embedded web view. The page shows a progress indicator until the web view has
// been given the address, and another one over the web view while it loads a page. Errors of a loaded page
// are the web view's to show.
class WebPageScreen : public QWidget {
    Q_OBJECT
public:
    WebPageScreen(const QUrl& address, const QString& title, QWidget* parent = nullptr);

private:
    QCoro::Task<> initWebPage();
    void refresh();

    const QUrl m_address;
    // The web view has been created and given the address.
    bool m_ready = false;
    // A page is loading in the web view.
    bool m_loading = true;
    bool m_loadedOnce = false;
    QGridLayout* m_body;
    QWidget* m_waiting;
    QWidget* m_loadingIndicator;
    QWidget* m_view = nullptr;
};

} // namespace larkmend::shell
