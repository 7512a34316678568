/*
 * Exports the open database to a backup file and imports files in its place, checking what
 * survives a success and what a refusal leaves untouched. Each test starts from a database with
 * one company and a separate folder for the chosen files. Source files are made by exporting, or
 * by copying the live database plainly and then altering the copy. Results are judged by the
 * company names, by a checksum of the database file and by the helper files that must not be left
 * behind.
 */
#include "await.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "data/database_encryption.h"
#include "data/database_location.h"
#include "data/database_passphrase.h"
#include "platform/app_error.h"
#include "platform/preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Sorted by name, so the expected lists don't depend on the order in which companies were added or
// copied.
QStringList companyNames(const sqlite::Database& db)
{
    QStringList names;
    for (const sqlite::Row& row : await(db.rawQuery("SELECT name FROM companies ORDER BY name")))
        names << row.value("name").toString();
    return names;
}

// Hashes the whole file, so a refused operation that rewrote even one byte of the database is
// noticed although the companies still read the same.
QByteArray checksum(const QString& path)
{
    return QCryptographicHash::hash(test::readFile(path), QCryptographicHash::Sha256);
}

// A plain SQLite file made by `statements`, without the application's callbacks.
void makePlainFile(const QString& path, const QStringList& statements)
{
    // An existing file is changed in place and a missing one is created. The tests use both: a
    // copy of the real schema that loses a part, and a file that starts with nothing in it.
    sqlite::Database db = await(sqlite::Database::open(path, sqlite::OpenOptions{.singleInstance = false}));
    for (const QString& statement : statements)
        await(db.execute(statement));
    // Closed before returning, so that the caller can import the file without this connection
    // still holding it.
    await(db.close());
}

} // namespace

class DatabaseBackupTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_db->addCompany("Sharma Repairs");
        m_path = await(data::resolveDatabasePath());
        m_backups = m_db->environment().filePath("usb");
        QDir().mkpath(m_backups);
    }

    void cleanup() { m_db.reset(); }

    void anExportedBackupImportsBackTheSameData()
    {
        const QString backup = QDir(m_backups).filePath("larkmend_backup.db");
        await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), backup));
        // A plain SQLite file starts with "SQLite format 3", so this prefix shows that the export
        // was written in encrypted form.
        QVERIFY(test::readFile(backup).startsWith("LMENC"));
        // Nothing plain is left beside the database or at the target.
        QCOMPARE(QDir(m_backups).entryList(QDir::Files), QStringList{"larkmend_backup.db"});
        QVERIFY(!QFile::exists(m_path + ".export"));

        m_db->addCompany("Verma Electronics");
        // A second export to the same name replaces the first.
        await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), backup));
        // Three companies exist now, but the second export was taken with two. Getting exactly
        // Sharma and Verma back shows both that the second export replaced the first, which had
        // one, and that the import drops what came later.
        m_db->addCompany("Zed Mobiles");
        QCOMPARE(companyNames(m_db->database()).size(), 3);

        await(data::importDatabaseFile(data::AppDatabase::instance(), backup));
        QCOMPARE(companyNames(m_db->database()), (QStringList{"Sharma Repairs", "Verma Electronics"}));
        // The replaced database is kept beside it, encrypted like the database at rest.
        const QString kept = data::previousDatabasePath(m_path);
        QVERIFY(test::readFile(kept).startsWith("LMENC"));
        QVERIFY(!QFile::exists(m_path + ".import"));
        QVERIFY(!QFile::exists(m_path + ".previous"));
    }

    void aPlainDatabaseFileImportsWithoutDecryption()
    {
        const QString plain = QDir(m_backups).filePath("copy.db");
        // VACUUM INTO writes a consistent copy of the open database to a new file. SQLite refuses
        // a target that already has content, so each test picks a name not used before in its
        // folder.
        await(m_db->database().execute("VACUUM INTO ?", {plain}));
        // Added after the copy was made, so its absence afterwards proves that the file's data
        // took over.
        m_db->addCompany("Verma Electronics");
        await(data::importDatabaseFile(data::AppDatabase::instance(), plain));
        QCOMPARE(companyNames(m_db->database()), QStringList{"Sharma Repairs"});
    }

    // What an older version lacked is no reason to refuse its file: the migrations add it.
    void anOlderDatabaseIsMigratedWhenItOpens_data()
    {
        // The first column takes parts away from a current copy and lowers its version; the second
        // is a query that must find exactly one row once the migrations have run.
        QTest::addColumn<QStringList>("older");
        QTest::addColumn<QString>("added");
        QTest::newRow("version 25")
            << QStringList{"ALTER TABLE purchases DROP COLUMN consumed_input_gst", "PRAGMA user_version = 25"}
            << "SELECT name FROM pragma_table_info('purchases') WHERE name = 'consumed_input_gst'";
        // Having the table back is not enough here: the query needs a row, so the migration must
        // also create one Admin user.
        QTest::newRow("version 12, before the users")
            << QStringList{"DROP TABLE users", "DROP TABLE activity_logs", "PRAGMA user_version = 12"}
            << "SELECT username FROM users WHERE role = 'Admin'";
    }

    void anOlderDatabaseIsMigratedWhenItOpens()
    {
        QFETCH(QStringList, older);
        QFETCH(QString, added);
        const QString file = QDir(m_backups).filePath("older.db");
        await(m_db->database().execute("VACUUM INTO ?", {file}));
        makePlainFile(file, older);
        await(data::importDatabaseFile(data::AppDatabase::instance(), file));
        QCOMPARE(await(m_db->database().rawQuery(added)).size(), 1);
        // 26 is the version a migrated database ends at, whether it came from 25 or from 12. A new
        // schema version changes this number and the 27 of the refusal test.
        QCOMPARE(await(m_db->database().rawQuery("PRAGMA user_version")).first().value("user_version").toInt(), 26);
    }

    void aBackupThatFailsItsChecksLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "text"
                                        << "The file is not a Larkmend database backup.";
        QTest::newRow("another passphrase") << "otherPassphrase"
                                            << "";
        QTest::newRow("truncated backup") << "truncatedBackup"
                                          << "";
        QTest::newRow("truncated plain file") << "truncatedPlain"
                                              << "";
        QTest::newRow("newer version") << "newer"
                                       << "The backup comes from a newer version of Larkmend";
        const QString notOurs = "The file is not a Larkmend database backup: ";
        QTest::newRow("no companies") << "noCompanies" << notOurs + "it holds no table \"companies\".";
        // This file lacks users as well as clients, but the message names one missing table, and
        // clients is the one reported.
        QTest::newRow("companies only") << "companiesOnly" << notOurs + "it holds no table \"clients\".";
        QTest::newRow("no users") << "noUsers" << notOurs + "it holds no table \"users\".";
        // Users came in with version 13: a file of a later version must have them.
        QTest::newRow("version 20 without users") << "olderWithoutUsers" << notOurs + "it holds no table \"users\".";
        QTest::newRow("foreign table") << "foreignTable" << notOurs + "its table \"notes\" is not one of Larkmend's.";
        QTest::newRow("companies without the login")
            << "companiesMissingColumn" << notOurs + "its table \"companies\" has no column \"username\".";
        QTest::newRow("companies with a foreign column")
            << "companiesForeignColumn"
            << notOurs + "its table \"companies\" has a column \"owner_pin\" that is not Larkmend's.";
    }

    void aBackupThatFailsItsChecksLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString file = QDir(m_backups).filePath("chosen.db");
        const QString plain = QDir(m_backups).filePath("plain.db");
        // Made before the cases branch, as the undamaged base that most of them copy or cut. The
        // chosen file itself is built separately, so it holds just the intended damage.
        await(m_db->database().execute("VACUUM INTO ?", {plain}));
        if (kind == "text") {
            QVERIFY(test::writeFile(file, "Dear customer, your device is ready.\n"));
        } else if (kind == "otherPassphrase") {
            QVERIFY(QFile::copy(plain, file));
            // The copy is a valid database and is encrypted in place, so the passphrase is the
            // sole thing wrong with it.
            await(data::encryptDatabaseFile(file, "another shop's passphrase"));
        } else if (kind == "truncatedBackup") {
            await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), file));
            const QByteArray bytes = test::readFile(file);
            // Half of the bytes keep the start of the file intact. It still looks like a backup at
            // first sight, and the damage has to be found further in.
            QVERIFY(test::writeFile(file, bytes.left(bytes.size() / 2)));
        } else if (kind == "truncatedPlain") {
            const QByteArray bytes = test::readFile(plain);
            QVERIFY(test::writeFile(file, bytes.left(bytes.size() / 2)));
        } else if (kind == "newer") {
            QVERIFY(QFile::copy(plain, file));
            // Tables and columns stay complete and the version is one above the current 26, so the
            // refusal can come from the number alone.
            makePlainFile(file, {"PRAGMA user_version = 27"});
        } else if (kind == "noCompanies") {
            makePlainFile(file, {"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"});
        } else if (kind == "companiesOnly") {
            makePlainFile(file,
                          {"CREATE TABLE companies (id INTEGER PRIMARY KEY, name TEXT)", "PRAGMA user_version = 26"});
        } else {
            // Each of these makes one kind of change to a complete copy. A kind missing from this
            // table would leave the copy unaltered; the import would then succeed and the test
            // would fail for want of an error.
            const QHash<QString, QStringList> changes{
                {"noUsers", {"DROP TABLE users"}},
                {"olderWithoutUsers", {"DROP TABLE users", "PRAGMA user_version = 20"}},
                {"foreignTable", {"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"}},
                {"companiesMissingColumn", {"ALTER TABLE companies DROP COLUMN username"}},
                {"companiesForeignColumn", {"ALTER TABLE companies ADD COLUMN owner_pin TEXT"}},
            };
            QVERIFY(QFile::copy(plain, file));
            makePlainFile(file, changes.value(kind));
        }
        // Both are taken after the file is built and right before the import, because the
        // truncated case exports from the live database first. The handle is compared later to see
        // that the database was not reopened.
        const sqlite::Database before = m_db->database();
        const QByteArray sum = checksum(m_path);

        QString failure;
        // An AppError supplies its message directly and other exceptions are put into words by
        // describeError, so either kind can be searched for the expected reason.
        try {
            await(data::importDatabaseFile(data::AppDatabase::instance(), file));
        } catch (const platform::AppError& error) {
            failure = error.message();
        } catch (const std::exception& error) {
            failure = platform::describeError(error);
        }
        QVERIFY2(!failure.isEmpty(), "the import was not refused");
        QVERIFY2(failure.contains(reason), qPrintable(failure));
        QCOMPARE(checksum(m_path), sum);
        QCOMPARE(companyNames(m_db->database()), QStringList{"Sharma Repairs"});
        QVERIFY(m_db->database() == before); // refused before the database was touched
        QVERIFY(!QFile::exists(m_path + ".import"));
        QVERIFY(!QFile::exists(m_path + ".previous"));
        // The previous copy belongs to a completed replacement; a refused import must not create
        // one or suggest that the database was swapped.
        QVERIFY(!QFile::exists(data::previousDatabasePath(m_path)));
    }

    // An export over the database or a file kept beside it would destroy what it backs up.
    void anExportRefusesTheDatabaseAndItsCompanions_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("the database") << "";
        QTest::newRow("the previous file") << ".bak";
        QTest::newRow("the lock") << ".lock";
        QTest::newRow("the copy being opened") << ".opening";
    }

    void anExportRefusesTheDatabaseAndItsCompanions()
    {
        QFETCH(QString, suffix);
        // Named through a detour, as a file dialog may hand it over.
        const QFileInfo database(m_path);
        // The path climbs out of the folder and back in, as in data/../data/name, so it differs as
        // text but leads to the same file. Comparing the strings alone would let the export
        // through.
        const QString target =
            database.absolutePath() + "/../" + database.absoluteDir().dirName() + "/" + database.fileName() + suffix;
        // A companion file may not exist at this moment. The word "absent" stands for that, so the
        // later comparison also catches an export that created the file before it was refused.
        const auto contents = [&target] { return QFile::exists(target) ? test::readFile(target) : "absent"; };
        const QByteArray before = contents();
        const QByteArray sum = checksum(m_path);
        QVERIFY_THROWS_EXCEPTION(platform::AppError,
                                 await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), target)));
        QCOMPARE(contents(), before);
        QCOMPARE(checksum(m_path), sum);
        QCOMPARE(companyNames(m_db->database()), QStringList{"Sharma Repairs"});
    }

    void aPairedClientRefusesToImport()
    {
        // A plain copy like this one imports without trouble in an earlier test, so the refusal
        // here is due to the pairing settings and not to the file.
        const QString plain = QDir(m_backups).filePath("plain.db");
        await(m_db->database().execute("VACUUM INTO ?", {plain}));
        platform::Preferences* preferences = await(platform::Preferences::instance());
        await(preferences->setBool("isPairedClient", true));
        await(preferences->setString("pairedHostIp", "192.168.1.20"));
        QVERIFY_THROWS_EXCEPTION(platform::AppError,
                                 await(data::importDatabaseFile(data::AppDatabase::instance(), plain)));
        await(preferences->setBool("isPairedClient", false));
        QCOMPARE(companyNames(m_db->database()), QStringList{"Sharma Repairs"});
    }

private:
    std::unique_ptr<test::DatabaseFixture> m_db;
    // The database file on disk, whose checksum and neighbouring files the tests inspect;
    // m_backups is a folder apart from it, so leftovers in either place can be told from each
    // other.
    QString m_path;
    QString m_backups;
};

LARKMEND_TEST_MAIN(DatabaseBackupTest)
#include "tst_database_backup.moc"
