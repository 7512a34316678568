#include "platform/web_view_part.h"

#include "platform/application_part.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <utility>

// Qt's process-wide OpenGL context that the contexts of web views share textures with. Qt creates it with the
// application when Qt::AA_ShareOpenGLContexts is set beforehand, and Qt WebEngine creates it the same way when it is
// loaded before the application; both cost the start an OpenGL driver. Qt exports the setter without declaring it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace larkmend::platform {

namespace {

QOpenGLContext*& sharedContext()
{
    static QOpenGLContext* context = nullptr;
    return context;
}

// Creates the shared context as Qt WebEngine would have before the application, once, unless the application has
// one. It goes with the application.
void prepareSharedOpenGlContext()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QOpenGLContext::globalShareContext())
        return;
    sharedContext() = new QOpenGLContext;
    sharedContext()->setFormat(QSurfaceFormat::defaultFormat());
    sharedContext()->create();
    qt_gl_set_global_share_context(sharedContext());
    // Widgets that draw with OpenGL share with it when the attribute is set.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete std::exchange(sharedContext(), nullptr);
    });
}

} // namespace

WebViewPart& webViewPart()
{
    prepareSharedOpenGlContext();
    return applicationPart<WebViewPart>(QStringLiteral("web_view_part"));
}

} // namespace larkmend::platform
