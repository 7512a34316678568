#include "platform/drive_roots.h"

#include <QDir>

#include <optional>

namespace larkmend::platform {

namespace {
std::optional<QStringList>& testRoots()
{
    static std::optional<QStringList> roots;
    return roots;
}
} // namespace

QStringList DriveRoots::roots()
{
    if (testRoots())
        return *testRoots();
#ifdef Q_OS_WIN
    return {QStringLiteral("D:/"), QStringLiteral("E:/"), QStringLiteral("F:/"),
            QStringLiteral("G:/"), QStringLiteral("H:/"), QStringLiteral("I:/")};
#else
    const QString setting = qEnvironmentVariable("LARKMEND_DRIVE_ROOTS");
    return setting.split(QDir::listSeparator(), Qt::SkipEmptyParts);
#endif
}

void DriveRoots::setRootsForTests(const QStringList& roots)
{
    testRoots() = roots;
}

void DriveRoots::clearRootsForTests()
{
    testRoots().reset();
}

} // namespace larkmend::platform
