#pragma once

#include "platform/app_lifecycle.h"
#include "platform/sqlite/database.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace larkmend::data {

// The one owner of the application's database for the whole run. It opens the file on first use (finding
// it, taking off the encryption at rest, creating or migrating the schema), keeps the handle, and closes it
// and encrypts the file again when the application pauses or ends, before a restore and when a paired PC
// disconnects. Opening and closing never overlap; callers that arrive during an open share it.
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
    // The last close of the run (the main window is closing): afterwards every getDatabase fails, so work still
    // under way cannot reopen and decrypt the file while the process ends.
    QCoro::Task<void> closeForShutdown();
    // Tests run many starts and shutdowns in one process.
    void resetShutdownForTests() { m_shutDown = false; }

    bool isRestoring() const { return m_restoring; }
    // Set and cleared only by a backup restore while it replaces the file.
    void setRestoring(bool restoring) { m_restoring = restoring; }

    // The application-lifecycle handlers.
    void encryptOnAppPause(platform::AppLifecycleState state);
    platform::AppExitAnswer allowAppExit() const { return platform::AppExitAnswer::Exit; }

signals:
    // Emitted whenever an open or a close has finished, whatever its outcome.
    void settled();

private:
    enum class Busy { No, Opening, Closing };

    // An open database and what its close has to do. The close encrypts the file that was opened, wherever
    // the drives and the pairing settings point by then.
    struct Opened {
        sqlite::Database database;
        QString path;
        bool encryptedAtRest = false;
    };

    QCoro::Task<Opened> openFile();
    static sqlite::OpenOptions openOptions(bool pairedClient);

    bool m_restoring = false;
    bool m_shutDown = false;
    Busy m_busy = Busy::No;
    std::optional<Opened> m_cached;
    quint64 m_openAttempts = 0;
    std::exception_ptr m_lastOpenFailure;
};

} // namespace larkmend::data
