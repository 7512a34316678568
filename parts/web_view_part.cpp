#include "platform/web_view_part.h"

#include <QQuickWindow>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace larkmend::parts {

// Web views of Qt WebEngine.
class WebEngineViews : public QObject, public platform::WebViewPart {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.larkmend.WebViewPart/1")
    Q_INTERFACES(larkmend::platform::WebViewPart)

public:
    WebEngineViews()
    {
        // What Qt WebEngine asks of the application when it is loaded before it: its views draw through OpenGL.
        const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
        if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan &&
            api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
#ifdef Q_OS_UNIX
        // As root the web engine's sandbox cannot start, and the engine then ends the whole process.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    }

    QWidget* createWebView(QWidget* parent, std::function<void(bool loading)> loadingChanged) override
    {
        auto* view = new QWebEngineView(parent);
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, view,
                         [loadingChanged = std::move(loadingChanged)](const QWebEngineLoadingInfo& info) {
                             loadingChanged(info.status() == QWebEngineLoadingInfo::LoadStartedStatus);
                         });
        return view;
    }

    void load(QWidget* view, const QUrl& address) override
    {
        if (auto* webView = qobject_cast<QWebEngineView*>(view))
            webView->load(address);
    }
};

} // namespace larkmend::parts

#include "web_view_part.moc"
