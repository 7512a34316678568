/*
 * Tests signing in to Google Drive, backing the database up to it and restoring from it, against a
 * fake Drive and a captured console. For each test init builds a fixture database with one
 * company, the fake and the capture, and cleanup takes them down again. Most tests get a connected
 * service from connectService, which stores granted tokens and loads them back instead of going
 * through the browser. They then run the service's coroutines to their end with await and compare
 * four places: the fake's files and requests, the secret store, the console lines and the database
 * file itself.
 */
#include "await.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "fake_google_drive.h"
#include "file_contents.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "data/database_encryption.h"
#include "data/database_location.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/standard_folders.h"
#include "shell/app_root.h"
#include "sync/drive_backup_service.h"
#include "sync/drive_credentials.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::fileChecksum;
using Google = larkmend::test::FakeGoogleDrive;

namespace {

// The same name is looked up in the secret store and in the preferences, so a test can tell which
// of the two holds the tokens.
const QString kCredentialsKey = QStringLiteral("google_drive_credentials");
const QString kRestoringRefusal = QStringLiteral("Database is currently being restored. Please wait.");

// Sorted by name, so that a test can compare the whole list whatever the order of insertion. A
// restored database shows by its names which state it holds.
QStringList companyNames(const sqlite::Database& db)
{
    QStringList names;
    for (const sqlite::Row& row : await(db.rawQuery("SELECT name FROM companies ORDER BY name")))
        names << row.value("name").toString();
    return names;
}

// While a restore holds the database, asks for it once and keeps the refusal.
QCoro::Task<void> askDuringRestore(QString* refusal)
{
    // Only a throw changes the text. If the database is handed out after all, the caller's own
    // marker stays in place and its comparison fails.
    try {
        co_await data::AppDatabase::instance().getDatabase();
    } catch (const std::exception& error) {
        *refusal = QString::fromUtf8(error.what());
    }
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and for a function with a _data
// table once for each row. Every row therefore starts with a new database and an empty fake Drive.
class DriveBackupServiceTest : public QObject {
    Q_OBJECT

private slots:
    // The path is resolved last, when the fixture's database is already set up. Tests use it to
    // look at the raw file beside the open database.
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_db->addCompany("Sharma Repairs");
        m_google = std::make_unique<Google>();
        m_console = std::make_unique<test::ConsoleCapture>();
        m_path = await(data::resolveDatabasePath());
    }

    // Runs after a failed test too. The clock, the restoring flag and the message for the next
    // start are shared by the whole process, so a test that stops halfway would otherwise pass
    // them on to the next one.
    void cleanup()
    {
        platform::Clock::setForTests({});
        data::AppDatabase::instance().setRestoring(false);
        // The result is dropped on purpose. A restore leaves a message behind, and a later test
        // that expects none must not find it.
        shell::takeMessageAfterRestart();
        m_console.reset();
        m_google.reset();
        m_db.reset();
    }

    // Follows one sign-in from the consent address through the browser's callback to the token
    // exchange, then checks where the tokens ended up. The fake keeps the consent address and the
    // token requests, so both ends can be compared.
    void signingInRunsTheLoopbackFlowWithPkceAndKeepsTheTokensProtected()
    {
        sync::DriveBackupService service;
        await(service.signInToDrive());
        QVERIFY(service.isConnected());

        const QUrlQuery consent(m_google->consentUrl);
        QCOMPARE(consent.queryItemValue("client_id", QUrl::FullyDecoded), Google::clientId);
        QCOMPARE(consent.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(consent.queryItemValue("scope", QUrl::FullyDecoded),
                 QStringLiteral("https://www.googleapis.com/auth/drive.file "
                                "https://www.googleapis.com/auth/drive.appdata"));
        // The state is what ties the browser's answer to this sign-in, so it has to be long enough
        // not to be hit by chance. The row "another state" below shows an answer with a different
        // one being turned down.
        QVERIFY(consent.queryItemValue("state").size() >= 16);
        const QUrl redirect(consent.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
        // QUrl::port gives -1 when the address names no port. A positive value means that the
        // listener was already bound when the consent address was built.
        QVERIFY(redirect.port() > 0);

        // The code went back with the verifier whose challenge the consent address carried.
        QCOMPARE(m_google->tokenRequests.size(), 1);
        const QUrlQuery exchange = m_google->tokenRequests.first();
        QCOMPARE(exchange.queryItemValue("grant_type"), QStringLiteral("authorization_code"));
        QCOMPARE(exchange.queryItemValue("code", QUrl::FullyDecoded), m_google->authorizationCode);
        const QByteArray verifier = exchange.queryItemValue("code_verifier").toLatin1();
        // 32 bytes written as base64url without padding give 43 characters (256 bits at 6 bits
        // each, rounded up), which is also the shortest verifier PKCE allows.
        QCOMPARE(verifier.size(), 43);
        QCOMPARE(sync::pkceChallenge(verifier), consent.queryItemValue("code_challenge").toLatin1());
        // The sign-in can finish before the browser has read its reply, so the status is polled
        // for instead of compared at once.
        QTRY_COMPARE(m_google->callbackStatus, 200);
        // The token is used as long as it lasts.
        QVERIFY(await(service.ensureDriveBackupFolder()));
        QVERIFY(await(service.ensureDriveBackupFolder()));
        QCOMPARE(m_google->tokenRequests.size(), 1);

        // The listener took its one callback and is gone.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
        // connectToHost only starts the attempt, and waitForConnected gives its outcome. A
        // listener still open on the redirect port would accept within the two seconds.
        QVERIFY(!late.waitForConnected(2000));

        // The tokens live in the protected storage only, and nothing secret reached the console.
        const QString stored = m_db->secrets().values().value(kCredentialsKey);
        const sync::OAuthTokens tokens = sync::credentialsFromJson(stored);
        QCOMPARE(tokens.accessToken, m_google->accessToken);
        QCOMPARE(tokens.refreshToken, m_google->refreshToken);
        const platform::Preferences* preferences = await(platform::Preferences::instance());
        const QByteArray preferencesFile = test::readFile(preferences->filePath());
        QVERIFY(!preferences->contains(kCredentialsKey));
        QVERIFY(!preferencesFile.contains(m_google->refreshToken.toUtf8()));
        for (const QString& secret :
             {m_google->accessToken, m_google->refreshToken, m_google->authorizationCode, Google::clientSecret})
            QVERIFY2(!m_console->lines().join('\n').contains(secret), qPrintable(secret));
    }

    // The status is what the browser gets back from the listener. A wrong state earns 400. A
    // denial carries the right state and is a proper answer, so it gets 200. With no browser there
    // is no callback, and the status stays 0.
    void aFailedSignInConnectsNothing_data()
    {
        QTest::addColumn<Google::Browser>("browser");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("callbackStatus");
        QTest::newRow("another state") << Google::Browser::ForgesState
                                       << "The browser's answer did not belong to this sign-in." << 400;
        QTest::newRow("access denied") << Google::Browser::DeniesAccess << "The sign-in was refused: access_denied"
                                       << 200;
        QTest::newRow("no browser") << Google::Browser::CannotOpen << "The browser could not be opened for the sign-in."
                                    << 0;
    }

    // All three failures must end before the token exchange: no token request is made and nothing
    // is stored. The reason reaches the caller in the exception and the console behind a fixed
    // prefix.
    void aFailedSignInConnectsNothing()
    {
        QFETCH(Google::Browser, browser);
        QFETCH(QString, reason);
        QFETCH(int, callbackStatus);
        m_google->browser = browser;
        sync::DriveBackupService service;
        // Stays empty if nothing is thrown, so a sign-in that wrongly succeeds fails the
        // comparison with the reason.
        QString failure;
        try {
            await(service.signInToDrive());
        } catch (const platform::AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, reason);
        QVERIFY(!service.isConnected());
        QVERIFY(m_google->tokenRequests.isEmpty());
        QVERIFY(m_db->secrets().values().isEmpty());
        QVERIFY(m_console->lines().contains("Error signing in to Google Drive: Exception: " + reason));
        // Without a browser the address is printed, so that the user can still find it.
        if (browser == Google::Browser::CannotOpen)
            QVERIFY(m_console->lines().contains("Could not launch " + m_google->consentUrl.toString()));
        QTRY_COMPARE(m_google->callbackStatus, callbackStatus);
    }

    // Moves the clock past the token's lifetime, then makes an ordinary call. The service has to
    // renew the token on its own and store the new one, or the next start would load the expired
    // token again.
    void anExpiredAccessTokenIsRenewedAndStored()
    {
        connectService();
        const QString first = m_google->accessToken;
        // Taken from the real clock before the test clock replaces it. The lambda below holds a
        // copy, because the clock may still be asked after this function has returned.
        const QDateTime later = QDateTime::currentDateTime().addSecs(2 * 3600);
        platform::Clock::setForTests([later] { return later; });
        QVERIFY(await(m_service->ensureDriveBackupFolder()));
        // connectService makes no token request of its own, so the one counted here is the
        // renewal.
        QCOMPARE(m_google->tokenRequests.size(), 1);
        QCOMPARE(m_google->tokenRequests.first().queryItemValue("grant_type"), QStringLiteral("refresh_token"));
        QVERIFY(m_google->accessToken != first);
        const sync::OAuthTokens stored = sync::credentialsFromJson(m_db->secrets().values().value(kCredentialsKey));
        QCOMPARE(stored.accessToken, m_google->accessToken);
        QCOMPARE(stored.refreshToken, m_google->refreshToken);
        // The new expiry has to be reckoned from the shifted clock. Counted from the real time it
        // could lie before "later", and the fresh token would look expired straight away.
        QVERIFY(stored.expiry > later);
    }

    // "kind" says where the credentials are put and in what state, "connects" whether the service
    // may end up connected. Only the "legacy" row writes to the preferences; the others go to the
    // secret store.
    void storedCredentialsConnectOrAreRemoved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("connects");
        QTest::newRow("protected") << "protected" << true;
        QTest::newRow("plain value of an older version") << "legacy" << true;
        QTest::newRow("unreadable") << "unreadable" << false;
        QTest::newRow("expired and refused") << "refused" << false;
        QTest::newRow("expired and renewed") << "renewed" << true;
    }

    // Loading has two lasting outcomes. Usable credentials end up in the secret store, also when
    // they came from the preferences. Unusable ones are removed, so that the next start does not
    // stumble over them again.
    void storedCredentialsConnectOrAreRemoved()
    {
        QFETCH(QString, kind);
        QFETCH(bool, connects);
        sync::OAuthTokens tokens = m_google->grantedTokens();
        // One minute in the past makes loading depend on a renewal, which refusesRefresh below
        // then grants or turns down.
        if (kind == "refused" || kind == "renewed")
            tokens.expiry = QDateTime::currentDateTimeUtc().addSecs(-60);
        m_google->refusesRefresh = kind == "refused";
        // The unreadable text is cut off before its closing brace and has a number where the token
        // text belongs.
        const QString json =
            kind == "unreadable" ? QStringLiteral("{\"accessToken\": 5") : sync::credentialsJson(tokens);
        platform::Preferences* preferences = await(platform::Preferences::instance());
        if (kind == "legacy")
            await(preferences->setString(kCredentialsKey, json));
        else
            await(platform::SecretStore::instance().write(kCredentialsKey, json));

        sync::DriveBackupService service;
        await(service.restoreDriveCredentials());
        QCOMPARE(service.isConnected(), connects);
        // Holds for each row: even the legacy value must not stay behind in the plain preferences
        // file.
        QVERIFY(!preferences->contains(kCredentialsKey));
        QCOMPARE(m_db->secrets().values().contains(kCredentialsKey), connects);
        if (connects)
            QVERIFY(await(service.ensureDriveBackupFolder()));
        else
            QVERIFY(m_console->lines().first().startsWith("Error restoring Google Drive credentials: "));
    }

    // Two backups in a row must leave one file in one folder. The second is sent as a PATCH, which
    // changes the existing Drive file instead of adding another beside it.
    void eachBackupReplacesTheOneEncryptedFile()
    {
        connectService();
        // A trashed folder of an earlier backup is not used.
        m_google->addFile(
            {.name = "Larkmend_Backups", .mimeType = "application/vnd.google-apps.folder", .trashed = true});
        // Connected before the first backup, so that the count of two below covers both. The
        // events object is shared by all services, so listeners need not know which one made the
        // backup.
        QSignalSpy changed(&sync::DriveBackupEvents::instance(), &sync::DriveBackupEvents::driveBackupsChanged);

        QVERIFY(await(m_service->backupToDrive()));
        const QList<Google::File> folders = m_google->filesNamed("Larkmend_Backups");
        QCOMPARE(folders.size(), 1);
        QList<Google::File> backups = m_google->filesNamed("larkmend.db");
        QCOMPARE(backups.size(), 1);
        QCOMPARE(backups.first().parents, QStringList{folders.first().id});
        QCOMPARE(backups.first().appProperties.value("larkmend").toString(), QStringLiteral("backup"));
        // Encrypted as the database is at rest: no plain copy of the books leaves the PC.
        QVERIFY(backups.first().content.startsWith("LMENC"));
        const QByteArray first = backups.first().content;

        m_db->addCompany("Verma Electronics");
        QVERIFY(await(m_service->backupToDrive()));
        backups = m_google->filesNamed("larkmend.db");
        QCOMPARE(backups.size(), 1);
        QVERIFY(backups.first().content != first);
        QCOMPARE(m_google->requests().last().method, QByteArray("PATCH"));
        QTRY_COMPARE(changed.size(), 2);
        // Each backup's temporary file went with it.
        QCOMPARE(QDir(platform::StandardFolders::temporary()).entryList({"larkmend_*"}, QDir::Files), QStringList());
    }

    // The running backup belongs to one service and the request to another, so the rule of one
    // backup at a time has to hold across service objects.
    void aSecondBackupWhileOneRunsIsTurnedDown()
    {
        connectService();
        sync::DriveBackupService other;
        await(other.restoreDriveCredentials());
        // A QCoro task starts running when it is called, up to its first suspension. The first
        // backup is therefore already under way when the other service asks, though nothing has
        // awaited it yet.
        QCoro::Task<bool> running = m_service->backupToDrive();
        QVERIFY(!await(other.backupToDrive()));
        QCOMPARE(other.lastError(), QStringLiteral("Another backup is still running."));
        QVERIFY(await(std::move(running)));
        QCOMPARE(m_google->filesNamed("larkmend.db").size(), 1);
    }

    // Puts two strangers into the backup folder: a file with another name, and one with the right
    // name but without the application's property. The property decides, not the name or the
    // folder.
    void onlyTheApplicationsOwnBackupsAreListed()
    {
        connectService();
        QVERIFY(await(m_service->backupToDrive()));
        const QString folder = m_google->filesNamed("Larkmend_Backups").first().id;
        m_google->addFile({.name = "notes.txt", .parents = {folder}, .content = "shop notes"});
        m_google->addFile({.name = "larkmend.db", .parents = {folder}, .content = "someone else's file"});
        const QList<sync::DriveFileEntry> listed = await(m_service->listDriveBackups());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().id, m_google->filesNamed("larkmend.db").first().id);
        QCOMPARE(listed.first().name, QStringLiteral("larkmend.db"));
        QVERIFY(listed.first().size);

        QVERIFY(await(m_service->deleteDriveBackup(listed.first())));
        // Empty although both strangers are still in the folder, which shows again that they are
        // not listed.
        QVERIFY(await(m_service->listDriveBackups()).isEmpty());
    }

    // The company added after the backup tells the two states apart: it has to be gone once the
    // backup is back in place.
    void aRestoreBringsBackTheBackedUpDataAndRestarts()
    {
        connectService();
        QVERIFY(await(m_service->backupToDrive()));
        m_db->addCompany("Verma Electronics");
        const sync::DriveFileEntry backup = await(m_service->listDriveBackups()).first();

        // Every other request for the database is refused while the file is replaced.
        QString refusal;
        QTimer probe;
        // With an interval of 0 the timer fires on each pass of the event loop, which keeps
        // turning while the restore is awaited. That way it catches the short time in which the
        // restoring flag is set.
        connect(&probe, &QTimer::timeout, this, [&] {
            if (data::AppDatabase::instance().isRestoring() && refusal.isEmpty()) {
                // Set before asking, so that later ticks do not ask again. The refusal then
                // overwrites it. If "asked" is still there at the end, the database was handed out
                // during the restore.
                refusal = QStringLiteral("asked");
                askDuringRestore(&refusal);
            }
        });
        probe.start(0);
        QVERIFY(await(m_service->restoreDriveBackup(backup)));
        probe.stop();
        QCOMPARE(refusal, kRestoringRefusal);

        QVERIFY(!data::AppDatabase::instance().isRestoring());
        QCOMPARE(companyNames(m_db->database()), QStringList{"Sharma Repairs"});
        // The replaced database stays beside it, encrypted at rest.
        QVERIFY(test::readFile(m_path + ".local_backup").startsWith("LMENC"));
        QCOMPARE(shell::takeMessageAfterRestart(), std::optional<QString>("Database restored from Google Drive."));
        QCOMPARE(QDir(platform::StandardFolders::temporary()).entryList({"larkmend_*"}, QDir::Files), QStringList());

        // A second restore replaces what the first kept.
        QVERIFY(await(m_service->restoreDriveBackup(backup)));
        QCOMPARE(companyNames(m_db->database()), QStringList{"Sharma Repairs"});
    }

    // The rows fail at different stages. "text", "truncated", "newer" and "foreign" are wrong in
    // content, version or key. "afterSwap" is a readable database whose fault shows only when it
    // is opened in place of the old one, so the old file has to be put back.
    void aBadDownloadLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("newer version") << "newer";
        QTest::newRow("another shop's encryption") << "foreign";
        QTest::newRow("fails to open after the swap") << "afterSwap";
    }

    // Plants one broken backup on the fake Drive and restores it. Whatever the stage of the
    // failure, the database file must be the same byte for byte, with no kept copy, temporary file
    // or restart message left over.
    void aBadDownloadLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, kind);
        connectService();
        const QString plain = m_db->environment().filePath("plain.db");
        // VACUUM INTO writes a complete, unencrypted copy from the open connection, so the live
        // file need not be closed or copied. The "newer" and "foreign" rows build on this copy.
        await(m_db->database().execute("VACUUM INTO ?", {plain}));
        QByteArray content;
        if (kind == "text") {
            content = "Dear customer, your device is ready.\n";
        } else if (kind == "truncated") {
            QVERIFY(await(m_service->backupToDrive()));
            content = m_google->filesNamed("larkmend.db").first().content;
            content.truncate(content.size() / 2);
        } else if (kind == "newer") {
            // One above the 26 that the "afterSwap" file carries. The data is otherwise good, so
            // the version alone has to cause the refusal.
            makePlainFile(plain, {"PRAGMA user_version = 27"});
            content = test::readFile(plain);
        } else if (kind == "foreign") {
            await(data::encryptDatabaseFile(plain, "another shop's passphrase"));
            content = test::readFile(plain);
        } else {
            const QString bare = m_db->environment().filePath("bare.db");
            // Version 26 with a bare companies table: the number promises a current schema that
            // the file does not have.
            makePlainFile(bare,
                          {"CREATE TABLE companies (id INTEGER PRIMARY KEY, name TEXT)", "PRAGMA user_version = 26"});
            content = test::readFile(bare);
        }
        const QString folder = *await(m_service->ensureDriveBackupFolder());
        // The "truncated" row has just made a real backup. It is trashed here so that the planted
        // file is the only one listed and first() below cannot pick the good one.
        for (Google::File& file : m_google->files)
            file.trashed = file.trashed || file.name == "larkmend.db";
        // The property is needed for the file to be listed at all.
        m_google->addFile({.name = "larkmend.db",
                           .parents = {folder},
                           .appProperties = {{"larkmend", "backup"}},
                           .content = content});
        const sync::DriveFileEntry backup = await(m_service->listDriveBackups()).first();
        const QByteArray before = fileChecksum(m_path);

        QVERIFY(!await(m_service->restoreDriveBackup(backup)));
        QVERIFY(!data::AppDatabase::instance().isRestoring());
        // Compared before companyNames asks for the database again, so that reopening it cannot
        // affect the result.
        QCOMPARE(fileChecksum(m_path), before);
        QCOMPARE(companyNames(m_db->database()), QStringList{"Sharma Repairs"});
        QVERIFY(!QFile::exists(m_path + ".local_backup"));
        QVERIFY(m_console->lines().last().startsWith("Error restoring database: "));
        QVERIFY(!shell::takeMessageAfterRestart());
        QCOMPARE(QDir(platform::StandardFolders::temporary()).entryList({"larkmend_*"}, QDir::Files), QStringList());
    }

    // A paired client works on the host's database, so a restore there would replace the file
    // under every other PC. It is refused with a pointer to the host PC, and the restoring flag is
    // not left set.
    void aPairedClientDoesNotRestore()
    {
        connectService();
        QVERIFY(await(m_service->backupToDrive()));
        const sync::DriveFileEntry backup = await(m_service->listDriveBackups()).first();
        platform::Preferences* preferences = await(platform::Preferences::instance());
        await(preferences->setBool("isPairedClient", true));
        await(preferences->setString("pairedHostIp", "192.168.1.20"));
        QVERIFY(!await(m_service->restoreDriveBackup(backup)));
        await(preferences->setBool("isPairedClient", false));
        QVERIFY(m_service->lastError().contains("host PC"));
        QVERIFY(!data::AppDatabase::instance().isRestoring());
    }

private:
    // Goes through the secret store as a normal start does, but without a browser or a token
    // request. Tests that count token requests rely on that.
    void connectService()
    {
        await(sync::storeCredentials(m_google->grantedTokens()));
        m_service = std::make_unique<sync::DriveBackupService>();
        await(m_service->restoreDriveCredentials());
        QVERIFY(m_service->isConnected());
    }

    // Runs the statements on the file at path, creating it if there is none. It is closed before
    // returning because the callers read its bytes next, and these must be complete.
    static void makePlainFile(const QString& path, const QStringList& statements)
    {
        sqlite::Database db = await(sqlite::Database::open(path, sqlite::OpenOptions{.singleInstance = false}));
        for (const QString& statement : statements)
            await(db.execute(statement));
        await(db.close());
    }

    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<Google> m_google;
    std::unique_ptr<test::ConsoleCapture> m_console;
    // Made by connectService. Tests of the sign-in and of loading credentials use a local service
    // instead, since they need one that is not connected yet.
    std::unique_ptr<sync::DriveBackupService> m_service;
    QString m_path;
};

Q_DECLARE_METATYPE(larkmend::test::FakeGoogleDrive::Browser)

LARKMEND_TEST_MAIN(DriveBackupServiceTest)
#include "tst_drive_backup_service.moc"
