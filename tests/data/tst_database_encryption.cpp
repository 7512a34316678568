/*
 * Exercises in-place encryption and decryption of a database file: the bytes written, the console
 * line reported and what stays on disk when the work fails. Before each test and data row, init
 * makes a fresh folder, a path in it and a console sink that collects lines in m_lines. The tests
 * write bytes to the path, await a task, then compare the file, the folder listing and those
 * lines. The openssl command line acts as a second implementation of the cipher, so it must be
 * installed. The write limit and the console sink outlive a test, so cleanup puts both back.
 */
#include "await.h"
#include "test_environment.h"
#include "test_registry.h"

#include "data/database_encryption.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Twenty ASCII characters, fewer than the 32 bytes of the key, so encrypting with it also
// exercises the repetition: the key is these twenty bytes and then the first twelve again.
const QString kPassphrase = QStringLiteral("Kp4-shop-secret-2024");
// The explicit length keeps the zero byte that ends the header; without it the array would stop at
// 15 bytes.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);
constexpr qsizetype kLarge = 3 * 1024 * 1024 + 7; // spans several chunks and ends mid-block

enum class Operation { Encrypt, Decrypt };

// Not a coroutine itself: it hands on the task of the chosen call, so one test body serves both
// directions. The strings go on by reference, so callers await the task while they still hold
// them.
QCoro::Task<void> start(Operation operation, const QString& path, const QString& passphrase)
{
    return operation == Operation::Encrypt ? data::encryptDatabaseFile(path, passphrase)
                                           : data::decryptDatabaseFile(path, passphrase);
}

// Ends the whole program when the file can't be opened: QVERIFY and QCOMPARE return without a
// value, so they don't compile in a function that returns one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Replaces whatever the path holds. The file is closed on return, which flushes it, so whoever
// opens the path next finds the bytes there.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The first n bytes of something shaped like a database file: the SQLite header, then varied bytes.
QByteArray databaseBytes(qsizetype n)
{
    QByteArray bytes = kSqliteHeader;
    // The fixed seed gives the same bytes in each run, and a shorter result is the start of a
    // longer one.
    QRandomGenerator random(42);
    while (bytes.size() < n)
        bytes.append(char(random.generate() & 0xff));
    // Below 16 bytes this cuts into the header: 4 gives "SQLi" and 0 gives an empty array.
    return bytes.left(n);
}

// What the openssl command line makes of the same bytes, key and IV: the reference for the format.
QByteArray opensslEncrypt(const QByteArray& plain, const QString& passphrase)
{
    QTemporaryDir dir;
    writeAll(dir.filePath("plain"), plain);
    QProcess openssl;
    // -K and -iv take raw values in hex, so openssl derives nothing and writes no salt header: the
    // output is ciphertext from its first byte, padded to whole blocks. Key and IV come from the
    // code under test, so this confirms the cipher and not the derivation, which has its own test
    // with literal values.
    openssl.start("openssl",
                  {"enc", "-aes-256-cbc", "-K", QString::fromLatin1(data::deriveDatabaseKey(passphrase).toHex()), "-iv",
                   QString::fromLatin1(data::deriveDatabaseIv(passphrase).toHex()), "-in", dir.filePath("plain"),
                   "-out", dir.filePath("cipher")});
    // waitForFinished also returns false when the program can't be started, so a machine without
    // openssl stops here.
    if (!openssl.waitForFinished() || openssl.exitCode() != 0)
        qFatal("openssl enc failed: %s", openssl.readAllStandardError().constData());
    return readAll(dir.filePath("cipher"));
}

// The message of the AppError the task throws; empty when it completes.
QString failureOf(QCoro::Task<void> task)
{
    try {
        // The failure surfaces when the task is awaited, so the await must be inside the try. A
        // task can't be copied, hence the move. Exceptions of other types pass through.
        await(std::move(task));
    } catch (const platform::AppError& error) {
        return error.message();
    }
    return {};
}

} // namespace

// Lets Operation be a column of the data tables. The macro specializes a Qt template, so it must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class DatabaseEncryptionTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        QVERIFY(QDir().mkpath(m_env->filePath("store")));
        // The database gets a folder of its own, so a listing that shows anything besides
        // larkmend.db means a leftover temporary file.
        m_folder = QDir(m_env->filePath("store"));
        m_path = m_folder.filePath("larkmend.db");
        m_lines.clear();
        m_previousSink = platform::setConsoleSink([this](const QString& line) { m_lines << line; });
    }

    // Runs after failed tests too, so a write limit set by one row can't reach the next. The
    // earlier sink goes back because the one from init holds a pointer to this object.
    void cleanup()
    {
        data::setDatabaseFileWriteLimitForTests(std::nullopt);
        platform::setConsoleSink(std::move(m_previousSink));
        m_env.reset();
    }

    void keyAndIvRepeatThePassphrase_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("iv");
        // Ten times "abc" makes 30 bytes and "ab" fills the key to 32; five times and an "a" make
        // the 16 of the IV.
        QTest::newRow("short") << "abc" << QByteArray("abcabcabcabcabcabcabcabcabcabcab")
                               << QByteArray("abcabcabcabcabca");
        QTest::newRow("twenty characters") << "0123456789ABCDEFGHIJ" << QByteArray("0123456789ABCDEFGHIJ0123456789AB")
                                           << QByteArray("0123456789ABCDEF");
        QTest::newRow("longer than the key")
            << "abcdefghijklmnopqrstuvwxyz0123456789" << QByteArray("abcdefghijklmnopqrstuvwxyz012345")
            << QByteArray("abcdefghijklmnop");
        // The length that counts is in UTF-8 bytes: the rupee sign takes three and the digit one,
        // so eight repeats fill the key and four the IV. The literal is split because a hex escape
        // takes in all hex digits that follow, and the 9 would become part of it.
        QTest::newRow("UTF-8 bytes") << QString::fromUtf8("\u20b99")
                                     << QByteArray("\xe2\x82\xb9"
                                                   "9")
                                            .repeated(8)
                                     << QByteArray("\xe2\x82\xb9"
                                                   "9")
                                            .repeated(4);
    }

    void keyAndIvRepeatThePassphrase()
    {
        QFETCH(QString, passphrase);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, iv);
        QCOMPARE(data::deriveDatabaseKey(passphrase), key);
        QCOMPARE(data::deriveDatabaseIv(passphrase), iv);
    }

    void encryptsIntoTheExchangedFormat_data()
    {
        QTest::addColumn<qsizetype>("size");
        // Sizes on both sides of the 16-byte block edge. Those below 16 don't hold a whole header,
        // yet encryption accepts them.
        for (const qsizetype size : {0, 4, 15, 16, 32, 1000})
            QTest::addRow("%lld bytes", qlonglong(size)) << size;
        QTest::newRow("several chunks") << kLarge;
    }

    void encryptsIntoTheExchangedFormat()
    {
        QFETCH(qsizetype, size);
        const QByteArray plain = databaseBytes(size);
        const QString copy = m_folder.filePath("copy.db");
        writeAll(m_path, plain);
        writeAll(copy, plain);

        await(data::encryptDatabaseFile(m_path, kPassphrase));
        await(data::encryptDatabaseFile(copy, kPassphrase));

        const QByteArray encrypted = readAll(m_path);
        // Five bytes of magic, then whole blocks. The padding is at least one byte, so a full last
        // block brings another: 15 bytes give 21, but 16 give 37.
        QCOMPARE(encrypted.size(), 5 + 16 * (size / 16 + 1));
        QVERIFY(encrypted.startsWith("LMENC"));
        QVERIFY(encrypted.sliced(5) == opensslEncrypt(plain, kPassphrase)); // QCOMPARE would print megabytes
        QVERIFY(readAll(copy) == encrypted);                                // the IV is fixed
        QCOMPARE(m_lines,
                 QStringList({"Database encrypted at rest: " + m_path, "Database encrypted at rest: " + copy}));
    }

    void decryptionGivesBackTheSameBytes_data()
    {
        QTest::addColumn<qsizetype>("size");
        // Sizes 4 and 15 are absent here: decryption refuses plain bytes that are a cut-off
        // header, while an empty file does come back.
        for (const qsizetype size : {0, 16, 32, 1000})
            QTest::addRow("%lld bytes", qlonglong(size)) << size;
        QTest::newRow("several chunks") << kLarge;
    }

    void decryptionGivesBackTheSameBytes()
    {
        QFETCH(qsizetype, size);
        const QByteArray plain = databaseBytes(size);
        writeAll(m_path, plain);

        await(data::encryptDatabaseFile(m_path, kPassphrase));
        // Without this check the test would also pass if neither call did anything, since the file
        // would still equal plain.
        QVERIFY(await(data::isEncryptedDatabaseFile(m_path)));
        await(data::decryptDatabaseFile(m_path, kPassphrase));

        QVERIFY(readAll(m_path) == plain);
        QCOMPARE(m_lines,
                 QStringList({"Database encrypted at rest: " + m_path, "Database decrypted from rest: " + m_path}));
        QCOMPARE(m_folder.entryList(QDir::Files | QDir::Hidden), QStringList{"larkmend.db"});
    }

    void fileAlreadyInStateIsLeftAlone_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("bytes");
        // What follows the magic is no real ciphertext, which shows that the first five bytes
        // alone decide that a file counts as encrypted.
        QTest::newRow("encrypt encrypted") << Operation::Encrypt << QByteArray("LMENC").append(databaseBytes(48));
        QTest::newRow("encrypt magic alone") << Operation::Encrypt << QByteArray("LMENC");
        QTest::newRow("decrypt database") << Operation::Decrypt << databaseBytes(64);
        QTest::newRow("decrypt shorter than magic") << Operation::Decrypt << QByteArray("LMEN");
        QTest::newRow("decrypt empty") << Operation::Decrypt << QByteArray();
    }

    void fileAlreadyInStateIsLeftAlone()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, bytes);
        writeAll(m_path, bytes);

        // Nothing to do is not an error: the task must complete without throwing and without a
        // console line.
        await(start(operation, m_path, kPassphrase));

        QCOMPARE(readAll(m_path), bytes);
        QCOMPARE(m_lines, QStringList());
        QCOMPARE(m_folder.entryList(QDir::Files | QDir::Hidden), QStringList{"larkmend.db"});
    }

    // A path with no file is accepted by both operations in silence, and the check answers false.
    void missingFileIsNotCreated()
    {
        await(data::encryptDatabaseFile(m_path, kPassphrase));
        await(data::decryptDatabaseFile(m_path, kPassphrase));
        QVERIFY(!await(data::isEncryptedDatabaseFile(m_path)));
        QVERIFY(!QFile::exists(m_path));
        QCOMPARE(m_lines, QStringList());
    }

    void undecryptableFileIsLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray encrypted = QByteArray("LMENC").append(opensslEncrypt(databaseBytes(1000), kPassphrase));
        QTest::newRow("other passphrase")
            << QByteArray("LMENC").append(opensslEncrypt(databaseBytes(1000), "another passphrase"));
        // The 1000 plain bytes become 1008 of ciphertext; three fewer leave 1005, no multiple of
        // 16.
        QTest::newRow("cut off") << encrypted.first(encrypted.size() - 3);
        // Here 62 whole blocks remain and the header still decrypts, so the refusal must come from
        // the end: the last block now holds plain bytes 976 to 991 where padding is expected. The
        // fixed seed keeps that result the same in each run.
        QTest::newRow("last block missing") << encrypted.first(encrypted.size() - 16);
        QTest::newRow("magic alone") << QByteArray("LMENC");
        // The padding checks, but the plain bytes are no database: they must not replace the file.
        QTest::newRow("not a database") << QByteArray("LMENC").append(
            opensslEncrypt(QByteArray(100, 'x'), kPassphrase));
        QTest::newRow("shorter than a database")
            << QByteArray("LMENC").append(opensslEncrypt(kSqliteHeader.first(15), kPassphrase));
    }

    void undecryptableFileIsLeftUntouched()
    {
        QFETCH(QByteArray, bytes);
        writeAll(m_path, bytes);

        // All causes share one message, so a caller can't tell a wrong passphrase from a damaged
        // file.
        QCOMPARE(failureOf(data::decryptDatabaseFile(m_path, kPassphrase)),
                 "Cannot decrypt " + m_path + ": wrong passphrase or damaged file");

        QCOMPARE(readAll(m_path), bytes);
        QCOMPARE(m_lines, QStringList());
        QCOMPARE(m_folder.entryList(QDir::Files | QDir::Hidden), QStringList{"larkmend.db"});
    }

    void emptyPassphraseIsRefused()
    {
        const QByteArray plain = databaseBytes(64);
        writeAll(m_path, plain);
        const QString refusal = QStringLiteral("The database passphrase is empty");
        QCOMPARE(failureOf(data::encryptDatabaseFile(m_path, QString())), refusal);
        // With a passphrase, decrypting this plain file would quietly do nothing. The refusal
        // shows that the passphrase is checked before the state of the file.
        QCOMPARE(failureOf(data::decryptDatabaseFile(m_path, QString())), refusal);
        QVERIFY_THROWS_EXCEPTION(platform::AppError, data::deriveDatabaseKey(QString()));
        QVERIFY_THROWS_EXCEPTION(platform::AppError, data::deriveDatabaseIv(QString()));
        QCOMPARE(readAll(m_path), plain);
        QCOMPARE(m_lines, QStringList());
    }

    void failedWriteLeavesTheFileIntact_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("encrypt, nothing written") << Operation::Encrypt << qint64(0);
        QTest::newRow("encrypt, in the second chunk") << Operation::Encrypt << qint64(1536 * 1024);
        // The finished file has 3145749 bytes and the limit is 3145740, so writing fails 9 bytes
        // before the end, inside the padded last block.
        QTest::newRow("encrypt, at the last block") << Operation::Encrypt << qint64(5 + kLarge);
        QTest::newRow("decrypt, nothing written") << Operation::Decrypt << qint64(0);
        QTest::newRow("decrypt, in the second chunk") << Operation::Decrypt << qint64(1536 * 1024);
        // One byte short of the whole plain file, so everything but the last byte fits.
        QTest::newRow("decrypt, at the last block") << Operation::Decrypt << qint64(kLarge - 1);
    }

    // A full disk halfway through the rewrite: the temporary file goes, the original stays.
    void failedWriteLeavesTheFileIntact()
    {
        QFETCH(Operation, operation);
        QFETCH(qint64, limit);
        const QByteArray plain = databaseBytes(kLarge);
        const QByteArray original =
            operation == Operation::Encrypt ? plain : QByteArray("LMENC").append(opensslEncrypt(plain, kPassphrase));
        writeAll(m_path, original);

        // Set once the original is in place; cleanup lifts it again.
        data::setDatabaseFileWriteLimitForTests(limit);
        QCOMPARE(failureOf(start(operation, m_path, kPassphrase)),
                 "Cannot write " + m_path + ": No space left on device");

        QVERIFY(readAll(m_path) == original);
        QCOMPARE(m_folder.entryList(QDir::Files | QDir::Hidden), QStringList{"larkmend.db"});
        QCOMPARE(m_lines, QStringList());
    }

    void checkSeesTheMagic_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("encrypted");
        // The check doesn't try to decrypt: magic in front of plain database bytes counts as
        // encrypted.
        QTest::newRow("encrypted") << QByteArray("LMENC").append(databaseBytes(32)) << true;
        QTest::newRow("magic alone") << QByteArray("LMENC") << true;
        QTest::newRow("shorter than magic") << QByteArray("LMEN") << false;
        QTest::newRow("database") << databaseBytes(100) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void checkSeesTheMagic()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, encrypted);
        writeAll(m_path, bytes);
        QCOMPARE(await(data::isEncryptedDatabaseFile(m_path)), encrypted);
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
    QDir m_folder;
    QString m_path;
    QStringList m_lines;
    platform::ConsoleSink m_previousSink;
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file, and it
// has to follow the class definition.
LARKMEND_TEST_GUILESS_MAIN(DatabaseEncryptionTest)
#include "tst_database_encryption.moc"
