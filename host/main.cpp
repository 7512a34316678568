#include "app_library.h"
#include "engine_host_window.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

int fail(const QString& why)
{
    std::fprintf(stderr, "larkmend: %s\n", why.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_LINUX
    // Without TZ, glibc reads /etc/localtime again for every local-time conversion, and a large shop's lists
    // convert hundreds of thousands of dates.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    // The web engine of the application's web pages needs shared OpenGL contexts, set before the application
    // object exists; the application library, which brings the engine, is loaded only after it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkmend"));
    QApplication::setOrganizationName(QStringLiteral("Larkmend"));
    QApplication::setApplicationVersion(QStringLiteral(LARKMEND_VERSION));

    EngineHostWindow window;
    if (!window.surface())
        return fail(QStringLiteral("cannot create the main window"));

    AppLibrary library;
    QString error;
    if (!library.load(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data")), &error))
        return fail(error);

    // The application receives the arguments without the program path, as UTF-8.
    const QStringList arguments = QApplication::arguments().mid(1);
    std::vector<QByteArray> utf8;
    std::vector<const char*> pointers;
    for (const QString& argument : arguments)
        utf8.push_back(argument.toUtf8());
    for (const QByteArray& argument : utf8)
        pointers.push_back(argument.constData());
    if (library.entryPoint()(&window, int(pointers.size()), pointers.data()) != 0)
        return fail(QStringLiteral("the application could not start"));

    // Smoke runs: end as soon as the window has come up.
    if (qEnvironmentVariableIsSet("LARKMEND_EXIT_AFTER_START"))
        QObject::connect(&window, &EngineHostWindow::shown, &window, &QWidget::close, Qt::QueuedConnection);

    return QApplication::exec();
}
