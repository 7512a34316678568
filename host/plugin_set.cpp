#include "plugin_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace {

// A Qt plugin of `kind` (the folder Qt loads such plugins from) in one of the program's library paths.
std::function<QString()> qtPluginOf(const QString& kind)
{
    return [kind] {
        for (const QString& path : QCoreApplication::libraryPaths()) {
            const QDir folder(path + QLatin1Char('/') + kind);
            if (!folder.entryList(QDir::Files).isEmpty())
                return QString();
        }
        return QStringLiteral("no Qt %1 plugin beside the program or in Qt's plugin folder").arg(kind);
    };
}

// The web engine's helper program, where the web engine looks for it.
QString webEngineProcessMissing()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("QtWebEngineProcess.exe");
#else
    const QString name = QStringLiteral("QtWebEngineProcess");
#endif
    const QString configured = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? QString() : configured + QStringLiteral(" is not a program");
    for (const QString& folder :
         {QCoreApplication::applicationDirPath(), QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)}) {
        if (QFileInfo(QDir(folder).filePath(name)).isExecutable())
            return {};
    }
    return name + QStringLiteral(" is missing");
}

// Served by the Qt platform integration the program runs on, or by the application library itself: present
// whenever the program has started and loaded the library.
QString alwaysPresent()
{
    return {};
}

} // namespace

std::vector<HostPlugin> pluginSet()
{
    return {
        // Camera list, preview and capture: Qt Multimedia with its backend.
        {QStringLiteral("camera"), qtPluginOf(QStringLiteral("multimedia"))},
        // Not called by the application; the cloud HTTP client of the application library would serve it.
        {QStringLiteral("cloud_document_database"), alwaysPresent},
        // The web page's own window: Qt WebEngine and its helper program.
        {QStringLiteral("desktop_web_view_window"), webEngineProcessMissing},
        // Qt's file dialogs.
        {QStringLiteral("file_selector"), alwaysPresent},
        // The cloud settings and the cloud storage client of the application library.
        {QStringLiteral("cloud_app_core"), alwaysPresent},
        {QStringLiteral("cloud_storage"), alwaysPresent},
        // Not called by the application.
        {QStringLiteral("text_to_speech"), alwaysPresent},
        // The system asks for the camera and the files itself.
        {QStringLiteral("permission_handler"), alwaysPresent},
        // Printer list and direct printing: Qt Print Support with the system's print plugin.
        {QStringLiteral("printing"), qtPluginOf(QStringLiteral("printsupport"))},
        // Qt's screens.
        {QStringLiteral("screen_retriever"), alwaysPresent},
        // Not called by the application; the share sheet of the application library would serve it.
        {QStringLiteral("share"), alwaysPresent},
        // Qt's desktop services.
        {QStringLiteral("url_launcher"), alwaysPresent},
        // The embedded web page: Qt WebEngine and its helper program.
        {QStringLiteral("web_view"), webEngineProcessMissing},
        // The host's main window (WindowManagerPlugin), handed to the application with the window.
        {QStringLiteral("window_manager"), alwaysPresent},
    };
}

QStringList missingPlugins()
{
    QStringList missing;
    for (const HostPlugin& plugin : pluginSet()) {
        if (const QString what = plugin.missing(); !what.isEmpty())
            missing << plugin.name + QStringLiteral(": ") + what;
    }
    return missing;
}
