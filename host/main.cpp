#include "app_library.h"
#include "engine_host_window.h"
#include "plugin_set.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include "windows/com_apartment.h"
#include "windows/command_line.h"
#include "windows/console.h"
#endif

namespace {

int fail(const QString& why)
{
    std::fprintf(stderr, "larkmend: %s\n", why.toUtf8().constData());
    return 1;
}

// The application's arguments without the program path, as UTF-8. Windows's own are read again from the process's
// command line: an argument that is not valid UTF-16 then reaches the application as "" at its position.
std::vector<std::string> applicationArguments()
{
#ifdef Q_OS_WIN
    return larkmend::host::windows::collectCommandLineArguments();
#else
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    return arguments;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_WIN
    larkmend::host::windows::attachConsole();
    const larkmend::host::windows::ComApartment com;
#endif
#ifdef Q_OS_LINUX
    // Without TZ, glibc reads /etc/localtime again for every local-time conversion, and a large shop's lists
    // convert hundreds of thousands of dates.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    // Qt::AA_ShareOpenGLContexts is not set here: it would open the OpenGL driver before the window. The web view part
    // of the application sets up the shared context when the first web page opens.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkmend"));
    QApplication::setOrganizationName(QStringLiteral("Larkmend"));
    QApplication::setApplicationVersion(QStringLiteral(LARKMEND_VERSION));

    // A plugin whose native half was not deployed stops the start at once, not the first use of its channel.
    if (const QStringList missing = missingPlugins(); !missing.isEmpty())
        return fail(QStringLiteral("plugins cannot be registered: ") + missing.join(QStringLiteral("; ")));

    EngineHostWindow window;
    if (!window.surface())
        return fail(QStringLiteral("cannot create the main window"));

    AppLibrary library;
    QString error;
    if (!library.load(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data")), &error))
        return fail(error);

    const std::vector<std::string> arguments = applicationArguments();
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    if (library.entryPoint()(&window, int(pointers.size()), pointers.data()) != 0)
        return fail(QStringLiteral("the application could not start"));

    // Smoke runs and the start benchmark: once the window's first frame is on the screen, say so and end.
    if (qEnvironmentVariableIsSet("LARKMEND_EXIT_AFTER_START")) {
        QObject::connect(
            &window, &EngineHostWindow::firstPainted, &window,
            [&window] {
                std::puts("larkmend: window painted");
                std::fflush(stdout);
                window.close();
            },
            Qt::QueuedConnection);
    }

    return QApplication::exec();
}
