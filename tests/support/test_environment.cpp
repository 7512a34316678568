/*
 * Redirects process-wide folders, drives, preferences and the vendor's address for one test, and
 * puts them back in the destructor. As this state is shared by the whole process, two overlapping
 * objects would undo each other's settings.
 */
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
    // The update check at every start asks the vendor's site: here a port of this PC where nothing listens.
    m_vendorSite = qgetenv("LARKMEND_VENDOR_SITE");
    qputenv("LARKMEND_VENDOR_SITE", "http://127.0.0.1:9");
}

TestEnvironment::~TestEnvironment()
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so either one ends
    // up unset.
    if (m_vendorSite.isEmpty())
        qunsetenv("LARKMEND_VENDOR_SITE");
    else
        qputenv("LARKMEND_VENDOR_SITE", m_vendorSite);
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
    // The new list replaces the earlier roots, so a second call with 1 leaves only drive0 as a
    // root.
    platform::DriveRoots::setRootsForTests(roots);
    return roots;
}

} // namespace larkmend::test
