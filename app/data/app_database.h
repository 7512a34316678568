#pragma once

#include "platform/app_error.h"
#include "platform/app_lifecycle.h"
#include "platform/sqlite/database.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

class QLockFile;

namespace larkmend::data {

// The lock file that keeps a second copy of the application off the database at `databasePath`.
QString lockFilePath(const QString& databasePath);
// The decrypted copy that an open works on before it replaces the encrypted file.
QString stagingFilePath(const QString& databasePath);

// Another copy of the application holds the database.
class DatabaseInUseError : public platform::AppError {
public:
    using AppError::AppError;
};

// Why the last open failed, in words for the user: the reason, the file and what to try.
struct OpenFailure {
    QString reason;
    QString path; // empty when the failure came before the file was found
    QString advice;
};

// The one owner of the application's database for the whole run. It opens the file on first use (finding
// it, taking off the encryption at rest, creating or migrating the schema), keeps the handle, and closes it
// and encrypts the file again when the application pauses (unless it hosts the database for paired PCs) or ends,
// before a restore and when a paired PC disconnects. Opening and closing never overlap; callers that arrive
// during an open share it.
//
// One copy of the application per database: a lock file beside the database is taken before the file is
// touched and kept until the last close of the run. An encrypted file is decrypted into a file beside it,
// opened there, and put in place only once that open succeeded, so a failed open leaves the file encrypted.
class AppDatabase : public QObject {
    Q_OBJECT
public:
    AppDatabase();

    // The process's instance.
    static AppDatabase& instance();

    QCoro::Task<sqlite::Database> getDatabase();
    // Opens the database without keeping the handle.
    QCoro::Task<sqlite::Database> openAppDatabase();
    QCoro::Task<void> closeAndEncryptDatabase();

    // Replacing the file under the database (a local backup import). closeForReplacing waits for any open or
    // close under way, then closes the open database without encrypting the file and keeps every later open and
    // close waiting. reopenAfterReplacing opens whatever now lies at the path (decrypting and migrating it as
    // any open does), keeps the handle and lets the waiting calls go on; when it fails nothing is open and the
    // next getDatabase tries again. Every closeForReplacing is followed by one reopenAfterReplacing.
    QCoro::Task<void> closeForReplacing();
    QCoro::Task<sqlite::Database> reopenAfterReplacing();
    // The last close of the run (the main window is closing, the session ends): afterwards every getDatabase
    // fails, so work still under way cannot reopen and decrypt the file while the process ends; the lock is
    // given up. Returns why the file could not be encrypted, when it could not.
    QCoro::Task<std::optional<QString>> closeForShutdown();
    // Tests run many starts and shutdowns in one process.
    void resetShutdownForTests() { m_shutDown = false; }

    // Takes the lock of this PC's database at start, before anything opens it. `claimed` is false when
    // another copy of the application holds it; a database that cannot be located is left for the open to
    // report (claimed, with no path).
    struct Claim {
        bool claimed = true;
        QString path;
    };
    QCoro::Task<Claim> claimDatabase();

    // Why the last open failed; nullopt after a successful one.
    const std::optional<OpenFailure>& lastOpenFailure() const { return m_openFailure; }

    bool isRestoring() const { return m_restoring; }
    // Set and cleared only by a backup restore while it replaces the file.
    void setRestoring(bool restoring) { m_restoring = restoring; }

    // The application-lifecycle handlers. A pause closes and encrypts the database unless this PC hosts it for
    // paired PCs; the application's end always does.
    void encryptOnAppPause(platform::AppLifecycleState state);
    platform::AppExitAnswer allowAppExit() const { return platform::AppExitAnswer::Exit; }

signals:
    // Emitted whenever an open or a close has finished, whatever its outcome.
    void settled();

private:
    enum class Busy { No, Opening, Closing, Replacing };

    // An open database and what its close has to do. The close encrypts the file that was opened, wherever
    // the drives and the pairing settings point by then.
    struct Opened {
        sqlite::Database database;
        QString path;
        bool encryptedAtRest = false;
    };

    enum class Stage { Locating, Locking, Decrypting, Opening };

    QCoro::Task<void> encryptUnlessHosting();
    QCoro::Task<Opened> openFile();
    // Closes the kept database and forgets it: the database that was kept, and the close's failure if any.
    QCoro::Task<std::pair<Opened, std::exception_ptr>> closeKept();
    // Opens the file, keeps the handle (none after a failure), ends the busy state and tells the waiting calls.
    QCoro::Task<sqlite::Database> openAndKeep();
    // Opens `path`, migrating it, and makes the list indexes. A trial open (of the decrypted copy) says nothing.
    QCoro::Task<sqlite::Database> openAndPrepare(QString path, bool pairedClient, bool trial);
    QCoro::Task<void> lockDatabaseAt(QString path);
    void releaseLock();
    void noteOpenFailure(std::exception_ptr failure);
    static sqlite::OpenOptions openOptions(bool pairedClient);

    bool m_restoring = false;
    bool m_shutDown = false;
    Busy m_busy = Busy::No;
    std::optional<Opened> m_cached;
    quint64 m_openAttempts = 0;
    std::exception_ptr m_lastOpenFailure;
    Stage m_stage = Stage::Locating;
    QString m_openingPath;
    std::optional<OpenFailure> m_openFailure;
    std::optional<QString> m_encryptionFailure;
    std::shared_ptr<QLockFile> m_lock;
    QString m_lockedPath;
};

} // namespace larkmend::data
