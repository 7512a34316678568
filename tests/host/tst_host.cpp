#include "test_environment.h"

#include <QtTest>

class HostTest : public QObject {
    Q_OBJECT

private slots:
    void startsAndEndsCleanly()
    {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LARKMEND_EXIT_AFTER_START", "1");
        env.insert("HOME", m_env.path());
        env.insert("XDG_CONFIG_HOME", m_env.filePath("config"));
        env.insert("XDG_DATA_HOME", m_env.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        host.setProcessEnvironment(env);
        host.start(LARKMEND_BINARY, {});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
    }

    void missingLibraryEndsWithOne()
    {
        // The program alone, without its data folder beside it.
        const QString lonely = m_env.filePath("larkmend");
        QVERIFY(QFile::copy(LARKMEND_BINARY, lonely));
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        host.setProcessEnvironment(env);
        host.start(lonely, {});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitCode(), 1);
        const QList<QByteArray> lines = host.readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("larkmend: cannot load the application library"), lines[0].constData());
    }

private:
    // Qt warns on standard error when the runtime folder is missing; the tests read standard error.
    QString runtimeDir()
    {
        const QString dir = m_env.filePath("runtime");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir;
    }

    larkmend::test::TestEnvironment m_env;
};

QTEST_GUILESS_MAIN(HostTest)
#include "tst_host.moc"
