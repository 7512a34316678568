#pragma once

struct sqlite3;

namespace larkmend::sync {

// Keeps a peer's statement inside the database while it is prepared and run: no ATTACH or DETACH (VACUUM
// attaches its target, so no VACUUM either), no PRAGMA that writes, no loading of extensions, and no
// transaction control of its own (the peer has txBegin, txCommit and txRollback). No database may be attached
// meanwhile. Set and cleared around each statement on the database's thread, so the application's own
// statements on the same connection are unaffected.
class PeerSqlGuard {
public:
    explicit PeerSqlGuard(sqlite3* db);
    ~PeerSqlGuard();
    PeerSqlGuard(const PeerSqlGuard&) = delete;
    PeerSqlGuard& operator=(const PeerSqlGuard&) = delete;

private:
    sqlite3* m_db;
    int m_attachedLimit;
};

} // namespace larkmend::sync
