#include "platform/drive_roots.h"

#include <QDir>

#include <optional>

#ifdef Q_OS_WIN
#include "platform/windows/drive_probe.h"
#endif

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
    // Of D to I, the drives this PC has: a missing letter is never touched.
    QStringList roots;
    for (const wchar_t letter : windows::presentDrives(L"DEFGHI"))
        roots << QString(QChar(letter)) + QStringLiteral(":/");
    return roots;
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
