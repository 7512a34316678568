#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace larkmend::test {

// Gives one test its own folders: the standard folders, the drive roots (none unless given) and a fresh
// preferences store, all inside a temporary folder removed afterwards.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Creates `count` drive folders (drive0, drive1, ...) and makes them the drive roots.
    QStringList makeDrives(int count);

private:
    QTemporaryDir m_dir;
    QByteArray m_vendorSite;
};

} // namespace larkmend::test
