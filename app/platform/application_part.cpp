#include "platform/application_part.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <iterator>
#include <map>
#include <memory>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <dlfcn.h>
#endif

namespace larkmend::platform {

namespace {

// The folder of the application library itself: the program's data folder, or the build's when tests and
// benchmarks link the library.
QString applicationLibraryFolder()
{
    static const QString folder = [] {
        const auto address = reinterpret_cast<const void*>(&loadApplicationPart);
#ifdef Q_OS_WIN
        HMODULE module = nullptr;
        wchar_t path[MAX_PATH * 4] = {};
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                static_cast<LPCWSTR>(address), &module) ||
            GetModuleFileNameW(module, path, DWORD(std::size(path))) == 0)
            return QString();
        return QFileInfo(QString::fromWCharArray(path)).absolutePath();
#else
        Dl_info info{};
        if (dladdr(address, &info) == 0 || !info.dli_fname)
            return QString();
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    }();
    return folder;
}

} // namespace

QObject* loadApplicationPart(const QString& name)
{
    // A loaded part stays for the life of the process, as its library's objects may.
    static std::map<QString, std::unique_ptr<QPluginLoader>> loaders;
    std::unique_ptr<QPluginLoader>& loader = loaders[name];
    const QString folder = applicationLibraryFolder();
    if (!loader)
        loader = std::make_unique<QPluginLoader>(QDir(folder).filePath(name));
    // The loader names no file when it found none for the name.
    if (loader->fileName().isEmpty())
        throw AppError(
            QStringLiteral("The application part %1 is missing from %2").arg(name, QDir::toNativeSeparators(folder)));
    if (QObject* root = loader->instance())
        return root;
    throw AppError(QStringLiteral("Cannot load the application part %1: %2").arg(name, loader->errorString()));
}

} // namespace larkmend::platform
