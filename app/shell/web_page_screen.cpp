#include "shell/web_page_screen.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/web_view_part.h"
#include "ui/title_bar.h"

#include <QCoroTimer>
#include <QGridLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

QWidget* progressIndicator(const QString& name, QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    progress->setObjectName(name);
    progress->setRange(0, 0);
    progress->setMaximumWidth(240);
    return progress;
}

// The web view ignores an address without a place to go (no host and not a file) without a word; such an
// address is refused here so that the failure is told.
bool isLoadable(const QUrl& address)
{
    return address.isValid() && !address.isRelative() && (address.isLocalFile() || !address.host().isEmpty());
}

} // namespace

WebPageScreen::WebPageScreen(const QUrl& address, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_address(address)
    , m_body(new QGridLayout)
    , m_waiting(progressIndicator(QStringLiteral("waiting"), this))
    , m_loadingIndicator(progressIndicator(QStringLiteral("loading"), this))
{
    // The web view joins the same cell when it is created; the loading indicator stays above it.
    m_body->addWidget(m_waiting, 0, 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingIndicator, 0, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ui::TitleBar(title, this));
    layout->addLayout(m_body, 1);

    refresh();
    initWebPage(); // started, not awaited
}

QCoro::Task<> WebPageScreen::initWebPage()
{
    const QPointer<WebPageScreen> self(this);
    // The web engine loads and starts with the first web view and holds the UI thread a moment (seconds on a first
    // start): the page is laid out and painted with its progress indicator before that, so the user sees it working.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    if (isVisible())
        repaint();
    try {
        platform::WebViewPart& webViews = platform::webViewPart();
        m_view = webViews.createWebView(this, [this](bool loading) {
            m_loading = loading;
            refresh();
        });
        m_body->addWidget(m_view, 0, 0);
        m_loadingIndicator->raise();
        if (!isLoadable(m_address))
            throw platform::AppError(QStringLiteral("Not a web address: \"%1\"").arg(m_address.toString()));
        webViews.load(m_view, m_address);
        m_ready = true;
        m_loading = true;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error initializing Windows WebView: ") + platform::describeError(error));
        m_loading = false;
    }
    refresh();
}

void WebPageScreen::refresh()
{
    m_waiting->setVisible(!m_ready);
    // An empty view draws black: it shows once its first load has ended, the loading indicator until then.
    if (m_ready && !m_loading)
        m_loadedOnce = true;
    if (m_view)
        m_view->setVisible(m_loadedOnce);
    // Until the web view is ready the page's own indicator already stands in that place.
    m_loadingIndicator->setVisible(m_ready && m_loading);
}

} // namespace larkmend::shell
