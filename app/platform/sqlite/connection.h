#pragma once

#include "platform/sqlite/open_options.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace larkmend::sqlite {

// One open SQLite connection. Everything but isOpen() and path() is used on the worker thread only.
class Connection {
public:
    explicit Connection(QString path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file and runs the open sequence: configure, then, when the stored version differs, create or
    // upgrade inside one BEGIN EXCLUSIVE transaction. On failure nothing stays open and the error is thrown.
    void open(const OpenOptions& options);
    void close();

    bool isOpen() const { return m_open.load(); }
    const QString& path() const { return m_path; }

    // The raw handle; throws DatabaseError when the connection is closed.
    sqlite3* handle() const;
    [[noreturn]] void throwLastError() const;

    // Prepared statements are kept for reuse; a statement taken here is given back with giveBack().
    sqlite3_stmt* take(const QString& sql);
    void giveBack(const QString& sql, sqlite3_stmt* statement);

private:
    void runOpenSequence(const OpenOptions& options);
    void finalizeCache();

    QString m_path;
    sqlite3* m_db = nullptr;
    std::atomic<bool> m_open = false;
    QHash<QString, sqlite3_stmt*> m_cache;
};

} // namespace larkmend::sqlite
