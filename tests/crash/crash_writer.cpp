// The program that the crash test kills. It drives the application's own database helper: it opens the
// database (decrypting it), writes rows one transaction at a time and prints "done <n>" once each write has
// been committed, and now and then closes and encrypts the database and reopens it, so that a kill lands during
// writes, closes, encryptions and the decrypt-and-swap of an open. "check" then says whether what a kill left
// is whole and holds every write that was reported done; "check-each" answers such checks one after another.

#include "await.h"
#include "memory_secret_store.h"

#include "data/app_database.h"
#include "data/database_encryption.h"
#include "data/database_passphrase.h"
#include "platform/console.h"
#include "platform/sqlite/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

using namespace larkmend;
using larkmend::test::await;

namespace {

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int seed()
{
    data::AppDatabase& database = data::AppDatabase::instance();
    const sqlite::Database db = await(database.getDatabase());
    await(db.rawInsert("INSERT INTO companies (name, username, password, created_at) VALUES ('Crash Test Repairs', "
                       "'owner', 'x', '2026-12-17T10:00:00.000')"));
    await(database.closeForShutdown());
    say("seeded");
    return 0;
}

int write(int firstRow, quint32 randomSeed)
{
    QRandomGenerator random(randomSeed);
    data::AppDatabase& database = data::AppDatabase::instance();
    // The kill's random delay counts from here, so that it lands in the database work, not in the start-up.
    say("started");
    for (int row = firstRow;; ++row) {
        const sqlite::Database db = await(database.getDatabase());
        await(db.transaction([row](sqlite::Executor& e) {
            e.rawInsert("INSERT INTO activity_logs (company_id, username, action_type, details, timestamp) VALUES "
                        "(1, 'owner', 'CRASH_TEST', ?, '2026-12-17T10:00:00.000')",
                        {QString::number(row)});
            // Enough pages per write that a kill finds the journal busy.
            e.rawInsert("INSERT INTO activity_logs (company_id, username, action_type, details, timestamp) VALUES "
                        "(1, 'owner', 'PADDING', ?, '2026-12-17T10:00:00.000')",
                        {QString(4000, QLatin1Char('x'))});
            return 0;
        }));
        say(QStringLiteral("done %1").arg(row));
        if (random.bounded(4) == 0) {
            await(database.closeAndEncryptDatabase());
            say(QStringLiteral("closed"));
        }
    }
}

// Exit code 0: the file opens (plain or encrypted), passes the integrity check and holds every row of
// `reported` (one "done <n>" line each).
int check(const QString& path, const QString& reported)
{
    const QString passphrase = await(data::databasePassphrase());
    QString opened = path;
    if (await(data::isEncryptedDatabaseFile(path))) {
        opened = path + ".check";
        QFile::remove(opened);
        await(data::decryptDatabaseFileInto(path, opened, passphrase));
    }
    const sqlite::Database db = await(sqlite::Database::open(opened, {.createIfMissing = false}));
    const QString integrity = await(db.rawQuery("PRAGMA integrity_check")).first().values().first().toString();
    if (integrity != QLatin1String("ok")) {
        say("integrity check failed: " + integrity);
        return 1;
    }
    QSet<QString> stored;
    const sqlite::Rows rows = await(db.rawQuery("SELECT details FROM activity_logs WHERE action_type = 'CRASH_TEST'"));
    for (const sqlite::Row& row : rows)
        stored.insert(row.value("details").toString());
    await(db.close());
    if (opened != path)
        QFile::remove(opened);

    QFile log(reported);
    if (!log.open(QIODevice::ReadOnly)) {
        say("cannot read " + reported);
        return 1;
    }
    int highest = -1;
    QTextStream lines(&log);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (!line.startsWith(QLatin1String("done ")))
            continue;
        const QString row = line.mid(5);
        if (!stored.contains(row)) {
            say("a write reported done is missing: " + row);
            return 1;
        }
        highest = std::max(highest, row.toInt());
    }
    say(QStringLiteral("ok %1 %2").arg(stored.size()).arg(highest));
    return 0;
}

// Answers one check per request on its input (a database path and a reported log, a line each) until the input
// ends: one program for all the checks of a run, started once.
int checkEach()
{
    std::string path;
    std::string reported;
    while (std::getline(std::cin, path) && std::getline(std::cin, reported)) {
        try {
            check(QString::fromStdString(path), QString::fromStdString(reported));
        } catch (const std::exception& error) {
            say(QStringLiteral("failed: ") + QString::fromUtf8(error.what()));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("crash_writer"));
    // No keyring in a test: the default passphrase, as on a PC that never set one.
    test::MemorySecretStore secrets;
    platform::setConsoleSink([](const QString&) {});
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    try {
        if (mode == QLatin1String("seed"))
            return seed();
        if (mode == QLatin1String("write"))
            return write(arguments.value(2).toInt(), arguments.value(3).toUInt());
        if (mode == QLatin1String("check") && arguments.size() == 4)
            return check(arguments.value(2), arguments.value(3));
        if (mode == QLatin1String("check-each"))
            return checkEach();
    } catch (const std::exception& error) {
        say(QStringLiteral("failed: ") + QString::fromUtf8(error.what()));
        return 1;
    }
    say("usage: crash_writer seed | write FIRST_ROW SEED | check DATABASE REPORTED_LOG | check-each");
    return 2;
}
