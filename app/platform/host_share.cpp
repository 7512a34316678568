/*
 * Builds the path of a host's data folder from its IP address. A root set by tests wins, then off
 * Windows the environment's root, and with neither a UNC path.
 */
#include "platform/host_share.h"

#include <QDir>

namespace larkmend::platform {

namespace {
QString& testRoot()
{
    static QString root;
    return root;
}
} // namespace

QString HostShare::folder(const QString& hostIp)
{
    QString root = testRoot();
#ifndef Q_OS_WIN
    if (root.isEmpty())
        root = qEnvironmentVariable("LARKMEND_SHARE_ROOT");
#endif
    if (root.isEmpty())
        return QStringLiteral("//%1/Larkmend").arg(hostIp);
    return QDir(root).filePath(hostIp + QStringLiteral("/Larkmend"));
}

void HostShare::setRootForTests(const QString& root)
{
    testRoot() = root;
}

} // namespace larkmend::platform
