/*
 * Runs the built program as a child process and judges it from outside, by its exit status, its
 * output and the files it leaves. Each test gives the child an environment that points into the
 * folder of m_env. The tests that need an encrypted database first call seedDatabase, which makes
 * one through a complete run of the program, then start the program again with the same
 * environment and wait for a line of output before they act. The helpers poll with deadlines, so a
 * hanging child fails a test instead of blocking it.
 */
#include "test_environment.h"
#include "test_registry.h"

#include <QtTest>

class HostTest : public QObject {
    Q_OBJECT

private slots:
    void startsAndEndsCleanly()
    {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Makes the program end by itself, so this test sends no signal and only waits.
        env.insert("LARKMEND_EXIT_AFTER_START", "1");
        env.insert("HOME", m_env.path());
        env.insert("XDG_CONFIG_HOME", m_env.filePath("config"));
        env.insert("XDG_DATA_HOME", m_env.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        host.setProcessEnvironment(env);
        host.start(LARKMEND_BINARY, {});
        QVERIFY(host.waitForFinished(60000));
        // Checked before the exit code, because QProcess gives a meaningful code only after a
        // normal exit, not after a crash.
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
    }

    void missingLibraryEndsWithOne()
    {
        // The program alone, without its data folder beside it.
        const QString lonely = m_env.filePath("larkmend");
        // QFile::copy does not overwrite, so this also fails if the target name is already taken.
        QVERIFY(QFile::copy(LARKMEND_BINARY, lonely));
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        host.setProcessEnvironment(env);
        host.start(lonely, {});
        QVERIFY(host.waitForFinished(60000));
        QCOMPARE(host.exitCode(), 1);
        // Without trimmed() the final line break would add an empty element, and one line of
        // output would count as two.
        const QList<QByteArray> lines = host.readAllStandardError().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("larkmend: cannot load the application library"), lines[0].constData());
    }

    void aTerminateSignalEncryptsBeforeTheEnd()
    {
        const QString database = seedDatabase();
        QProcess host;
        startHost(host);
        // The signal must come after decryption. Before it the file would still be encrypted from
        // the seeding run, and the check of its head would prove nothing.
        QVERIFY(waitForLine(host, "Database decrypted from rest: "));
        host.terminate(); // SIGTERM, as a logout or a shutdown sends it
        QVERIFY(host.waitForFinished(60000));
        // A process killed by an unhandled SIGTERM is reported as CrashExit, so NormalExit shows
        // that the program caught the signal and ended by its own path.
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
        QCOMPARE(head(database), QByteArray("LMENC"));
        QVERIFY(!QFileInfo::exists(database + ".lock"));
    }

    void aSecondCopyEndsWithoutTouchingTheFile()
    {
        const QString database = seedDatabase();
        QProcess first;
        startHost(first);
        QVERIFY(waitForLine(first, "Database decrypted from rest: "));
        // Taken while the first copy holds the database decrypted, as the reference for the
        // comparison after the second copy has run.
        const QByteArray open = readAll(database);

        QProcess second;
        startHost(second);
        QVERIFY(waitForLine(second, "Larkmend is already running"));
        // The second copy is ended by force once its message is seen; only the first gets a
        // regular end.
        second.kill();
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(readAll(database), open);
        QVERIFY(!second.readAllStandardOutput().contains("Database"));

        first.terminate();
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        // The first copy still encrypts at its end, so the second has not disturbed its shutdown.
        QCOMPARE(head(database), QByteArray("LMENC"));
    }

private:
    QProcessEnvironment hostEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", m_env.path());
        env.insert("XDG_CONFIG_HOME", m_env.filePath("config"));
        env.insert("XDG_DATA_HOME", m_env.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", runtimeDir());
        // The folder is made before the child starts. Both copies in a test get the same root and
        // so meet at the same database.
        QDir().mkpath(m_env.filePath("drive"));
        env.insert("LARKMEND_DRIVE_ROOTS", m_env.filePath("drive"));
        return env;
    }

    void startHost(QProcess& host)
    {
        host.setProcessEnvironment(hostEnvironment());
        host.start(LARKMEND_BINARY, {});
        QVERIFY(host.waitForStarted());
    }

    // A first run makes the database (after its splash) and, ended, leaves it encrypted.
    QString seedDatabase()
    {
        const QString database = m_env.filePath("drive/Larkmend/larkmend.db");
        QProcess host;
        startHost(host);
        QDeadlineTimer deadline(60000);
        // Ends on the first of three events: the file appears, a minute passes or the child stops.
        // The wait inside also lets QProcess notice that the child has ended, as no event loop
        // runs here.
        while (!QFileInfo::exists(database) && !deadline.hasExpired() && host.state() == QProcess::Running)
            host.waitForReadyRead(200);
        host.terminate();
        host.waitForFinished(60000);
        // Only warns and still returns the path; the calling test fails later at its own checks.
        if (head(database) != "LMENC")
            qWarning() << "the first run left no encrypted database:" << host.readAll();
        return database;
    }

    // Output arrives in pieces of any size, so it is collected and the whole is searched each
    // time; a text split over two reads is still found. What is read here is gone from the
    // process's buffer for later reads.
    static bool waitForLine(QProcess& host, const QByteArray& line)
    {
        QByteArray seen;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            host.waitForReadyRead(200);
            seen += host.readAllStandardOutput();
            if (seen.contains(line))
                return true;
            // Tested after reading, so the last output of a child that has just ended is still
            // searched.
            if (host.state() == QProcess::NotRunning)
                break;
        }
        qWarning() << "waited for" << line << "and saw" << seen;
        return false;
    }

    // Five bytes are the length of the "LMENC" mark. A file that is missing or cannot be opened
    // gives an empty array, which never equals the mark.
    static QByteArray head(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Qt warns on standard error when the runtime folder is missing; the tests read standard error.
    QString runtimeDir()
    {
        const QString dir = m_env.filePath("runtime");
        QDir().mkpath(dir);
        // Qt also warns when others have access to the runtime folder, so the rights are cut down
        // to the owner's (0700).
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir;
    }

    // One instance serves all tests of the class, so files left by one test are still there for
    // the next.
    larkmend::test::TestEnvironment m_env;
};

LARKMEND_TEST_GUILESS_MAIN(HostTest)
#include "tst_host.moc"
