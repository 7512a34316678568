/*
 * Opens the library named "app" in the data folder and looks up its entry point, stopping with a
 * reason at the first step that fails.
 */
#include "app_library.h"

#include <QDir>

bool AppLibrary::load(const QString& dataFolder, QString* error)
{
    // The name has no suffix because QLibrary tries the platform's own.
    m_library.setFileName(QDir(dataFolder).filePath(QStringLiteral("app")));
    if (!m_library.load()) {
        *error = QStringLiteral("cannot load the application library: %1").arg(m_library.errorString());
        return false;
    }
    m_entryPoint = reinterpret_cast<LarkmendAppMain>(m_library.resolve(LARKMEND_APP_MAIN_SYMBOL));
    if (!m_entryPoint) {
        *error = QStringLiteral("the application library has no entry point: %1").arg(m_library.errorString());
        return false;
    }
    return true;
}
