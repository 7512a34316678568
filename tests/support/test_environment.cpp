#include "test_environment.h"

#include "platform/drive_roots.h"
#include "platform/preferences.h"
#include "platform/standard_folders.h"

#include <QDir>

namespace larkmend::test {

TestEnvironment::TestEnvironment()
{
    platform::StandardFolders::setRootForTests(m_dir.path());
    platform::DriveRoots::setRootsForTests({});
    platform::Preferences::resetForTests();
}

TestEnvironment::~TestEnvironment()
{
    platform::Preferences::resetForTests();
    platform::DriveRoots::clearRootsForTests();
    platform::StandardFolders::setRootForTests({});
}

QStringList TestEnvironment::makeDrives(int count)
{
    QStringList roots;
    for (int i = 0; i < count; ++i) {
        const QString root = m_dir.filePath(QStringLiteral("drive%1").arg(i));
        QDir().mkpath(root);
        roots.append(root);
    }
    platform::DriveRoots::setRootsForTests(roots);
    return roots;
}

} // namespace larkmend::test
