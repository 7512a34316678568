/*
 * Tests the screen that shows a web page, using a real web engine and a small HTTP server on the
 * loopback address. The tests tell the screen's states apart by looking up its child widgets by
 * object name: "waiting" before the web view is ready, "loading" while a page is on its way. The
 * server can hold back its second page, which keeps the loading state in place for as long as a
 * test needs it. Console output is captured around each test, since several of them require that
 * nothing is logged.
 */
#include "console_capture.h"
#include "test_registry.h"

#include "platform/console.h"
#include "shell/web_page_screen.h"
#include "ui/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <optional>

using namespace larkmend;

namespace {

// The web engine's first start is slow under the sanitizers.
constexpr int kLoadTimeoutMs = 20000;

// Serves two pages on 127.0.0.1: "/" titled "Alpha" with a link to "/next", and "/next" titled "Beta", whose
// answer waits until the test releases it so that the loading in between can be seen.
class PageServer : public QObject {
public:
    PageServer()
    {
        // No port is given, so the system picks a free one; addresses can be built only after this
        // call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QUrl address(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void releaseNext()
    {
        // Set before the held sockets are answered, so later requests for the page are answered at
        // once.
        m_nextReleased = true;
        // The list is emptied while its old content is walked, so no socket is answered twice. The
        // engine may have dropped a connection meanwhile, which leaves a null pointer to skip.
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_heldNext, {}))
            if (socket)
                answer(socket, QStringLiteral("Beta"));
    }

private:
    void serve(QTcpSocket* socket)
    {
        // Peeking leaves the bytes in the socket, so a request that arrives in parts is looked at
        // again as a whole on the next signal. It is consumed only once the blank line ending the
        // headers is there.
        const QByteArray request = socket->peek(socket->bytesAvailable());
        if (!request.contains("\r\n\r\n"))
            return;
        socket->readAll();
        // For "GET /next HTTP/1.1" the parts are "GET", "/next" and "HTTP/1.1", so index 1 is the
        // path.
        const QByteArray path = request.split(' ').value(1);
        if (path == "/")
            answer(socket, QStringLiteral("Alpha"));
        else if (path == "/next" && m_nextReleased)
            answer(socket, QStringLiteral("Beta"));
        else if (path == "/next")
            m_heldNext.append(socket);
        else
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }

    static void answer(QTcpSocket* socket, const QString& title)
    {
        const QByteArray body = QStringLiteral("<html><head><title>%1</title></head>"
                                               "<body><a id=\"next\" href=\"/next\">Next</a></body></html>")
                                    .arg(title)
                                    .toUtf8();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    bool m_nextReleased = false;
    QList<QPointer<QTcpSocket>> m_heldNext;
};

// An address on 127.0.0.1 where nothing listens.
QUrl closedPortAddress()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    // Must be read before closing, because a closed server reports port 0. The port was free a
    // moment ago, so a connection to it is refused.
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/terms").arg(port));
}

// Returns null until the screen has created its view, so callers test the result or wait first.
QWebEngineView* webView(const QWidget& screen)
{
    return screen.findChild<QWebEngineView*>();
}

// A widget that does not exist counts as not shown, so a negated check passes both for a hidden
// widget and for a missing one.
bool shows(const QWidget& screen, const QString& name)
{
    const auto* widget = screen.findChild<QWidget*>(name);
    return widget && widget->isVisible();
}

// The title alone is not enough, as it can arrive while the page is still loading; the loading
// indicator must be gone too.
bool showsLoadedPage(const QWidget& screen, const QString& title)
{
    const QWebEngineView* view = webView(screen);
    return view && view->isVisible() && view->title() == title && !shows(screen, QStringLiteral("loading"));
}

// The script runs asynchronously in the page, so the click has not happened yet when this returns.
// The first page must already be loaded, or there is no view or link to use.
void followLink(const QWidget& screen)
{
    webView(screen)->page()->runJavaScript(QStringLiteral("document.getElementById('next').click()"));
}

} // namespace

class WebPageScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_lines.clear();
        m_console.emplace(m_lines);
    }

    void cleanup() { m_console.reset(); }

    void showsItsProgressUntilTheWebViewIsReadyThenThePage()
    {
        PageServer server;
        shell::WebPageScreen screen(server.address(QStringLiteral("/")), QStringLiteral("Terms & Conditions"));
        screen.show();

        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Terms & Conditions"));
        // The event loop has not run since the screen was created, so the web view cannot be there
        // yet.
        QVERIFY(shows(screen, QStringLiteral("waiting")));
        QVERIFY(!shows(screen, QStringLiteral("loading")));
        QVERIFY(!webView(screen));

        QTRY_VERIFY_WITH_TIMEOUT(showsLoadedPage(screen, QStringLiteral("Alpha")), kLoadTimeoutMs);
        QVERIFY(!shows(screen, QStringLiteral("waiting")));
        QCOMPARE(webView(screen)->url(), server.address(QStringLiteral("/")));
        QVERIFY(m_lines.isEmpty());
    }

    void followingALinkShowsTheLoadingIndicatorOverThePageUntilTheNewPageHasLoaded()
    {
        PageServer server;
        shell::WebPageScreen screen(server.address(QStringLiteral("/")), QStringLiteral("Terms & Conditions"));
        screen.show();
        QTRY_VERIFY_WITH_TIMEOUT(showsLoadedPage(screen, QStringLiteral("Alpha")), kLoadTimeoutMs);

        followLink(screen);
        // The server holds the answer to "/next", so this state lasts until the release below and
        // cannot slip by between two polls.
        QTRY_VERIFY_WITH_TIMEOUT(shows(screen, QStringLiteral("loading")), kLoadTimeoutMs);
        QVERIFY(webView(screen)->isVisible());

        server.releaseNext();
        QTRY_VERIFY_WITH_TIMEOUT(showsLoadedPage(screen, QStringLiteral("Beta")), kLoadTimeoutMs);
    }

    // A page that cannot be reached is an error of the loaded page: the web view shows it, the console stays quiet.
    void anUnreachableAddressIsShownByTheWebView()
    {
        QString text; // outlives the page, whose text requests answer into it
        shell::WebPageScreen screen(closedPortAddress(), QStringLiteral("Terms & Conditions"));
        screen.show();
        QTRY_VERIFY_WITH_TIMEOUT(webView(screen) && webView(screen)->isVisible(), kLoadTimeoutMs);

        const auto pageText = [&] {
            // The text arrives later through the callback, so each call returns what an earlier
            // request delivered. The first returns an empty string, and the repeated polling below
            // makes up for the delay.
            webView(screen)->page()->toPlainText([&text](const QString& shown) { text = shown; });
            return text;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageText().contains(QStringLiteral("ERR_CONNECTION_REFUSED")) &&
                                     !shows(screen, QStringLiteral("loading")),
                                 kLoadTimeoutMs);
        QVERIFY(m_lines.isEmpty());
    }

    void anAddressTheWebViewCannotTakeIsLoggedAndLeavesTheProgress_data()
    {
        QTest::addColumn<QUrl>("address");
        // Three ways to lack a usable web address: nothing at all, a scheme without a host, and a
        // path without a scheme.
        QTest::newRow("empty") << QUrl();
        QTest::newRow("no host") << QUrl(QStringLiteral("http://"));
        QTest::newRow("relative") << QUrl(QStringLiteral("terms"));
    }

    void anAddressTheWebViewCannotTakeIsLoggedAndLeavesTheProgress()
    {
        QFETCH(QUrl, address);
        shell::WebPageScreen screen(address, QStringLiteral("Terms & Conditions"));
        screen.show();

        QTRY_VERIFY_WITH_TIMEOUT(!m_lines.isEmpty(), kLoadTimeoutMs);
        QCOMPARE(m_lines, QStringList{QStringLiteral("Error initializing Windows WebView: Exception: "
                                                     "Not a web address: \"%1\"")
                                          .arg(address.toString())});
        QVERIFY(shows(screen, QStringLiteral("waiting")));
        QVERIFY(!shows(screen, QStringLiteral("loading")));
        // The view exists by now but stays hidden, so the address is refused after the view was
        // created, and the progress remains on screen.
        QVERIFY(!webView(screen)->isVisible());
    }

    void leavingBeforeTheWebViewIsReadyCreatesNone()
    {
        PageServer server;
        delete new shell::WebPageScreen(server.address(QStringLiteral("/")), QStringLiteral("Terms & Conditions"));
        // Gives any start that was queued by the constructor a chance to run, which must neither
        // create a view nor touch the deleted screen.
        QCoreApplication::processEvents();

        // Looks through all widgets of the application, since a view left behind would no longer
        // be a child of any screen.
        const QList<QWidget*> widgets = QApplication::allWidgets();
        QVERIFY(std::none_of(widgets.begin(), widgets.end(),
                             [](QWidget* widget) { return qobject_cast<QWebEngineView*>(widget); }));
        QVERIFY(m_lines.isEmpty());
    }

    void theBackButtonClosesThePageWhileItLoads()
    {
        // Declared before the navigator and so destroyed after it, which keeps the server alive
        // for as long as the page may use it.
        PageServer server;
        ui::Navigator navigator;
        // A page underneath gives the back button somewhere to return to, leaving a depth of 1
        // after the click.
        navigator.push(new QWidget);
        const QPointer<shell::WebPageScreen> screen =
            new shell::WebPageScreen(server.address(QStringLiteral("/")), QStringLiteral("Terms & Conditions"));
        navigator.push(screen);
        navigator.show();
        QTRY_VERIFY_WITH_TIMEOUT(showsLoadedPage(*screen, QStringLiteral("Alpha")), kLoadTimeoutMs);
        followLink(*screen);
        // "/next" is never released in this test, so the load is still open when the button is
        // pressed.
        QTRY_VERIFY_WITH_TIMEOUT(shows(*screen, QStringLiteral("loading")), kLoadTimeoutMs);

        QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("back")), Qt::LeftButton);
        QCOMPARE(navigator.depth(), 1);
        // The screen is not required to be gone at once, so the test polls the guarded pointer
        // until it turns null.
        QTRY_VERIFY(screen.isNull());
        QVERIFY(m_lines.isEmpty());
    }

private:
    // Declared before the capture that fills it, so it is destroyed after it.
    QStringList m_lines;
    std::optional<test::ConsoleCapture> m_console;
};

LARKMEND_TEST_MAIN(WebPageScreenTest)
#include "tst_web_page_screen.moc"
