#include "sync/peer_sql_guard.h"

#include <QByteArray>
#include <QLatin1StringView>

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace larkmend::sync {

namespace {

// Pragmas that only read, asked without a value.
constexpr std::array kReadPragmas{
    "application_id",  "auto_vacuum",    "busy_timeout",       "cache_size", "collation_list",    "compile_options",
    "data_version",    "database_list",  "defer_foreign_keys", "encoding",   "foreign_key_check", "foreign_key_list",
    "foreign_keys",    "freelist_count", "function_list",      "index_info", "index_list",        "index_xinfo",
    "integrity_check", "journal_mode",   "module_list",        "page_count", "page_size",         "pragma_list",
    "quick_check",     "schema_version", "synchronous",        "table_info", "table_list",        "table_xinfo",
    "temp_store",      "user_version",
};

// Pragmas whose value names what to read rather than a setting to change.
constexpr std::array kLookupPragmas{
    "foreign_key_check", "foreign_key_list", "index_info", "index_list", "index_xinfo",
    "integrity_check",   "quick_check",      "table_info", "table_list", "table_xinfo",
};

template<std::size_t N>
bool listed(const std::array<const char*, N>& names, const char* name)
{
    const QByteArray lower = QByteArray(name).toLower();
    return std::any_of(names.begin(), names.end(), [&lower](const char* entry) { return lower == entry; });
}

int authorize(void*, int action, const char* first, const char* second, const char*, const char*)
{
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        if (!first)
            return SQLITE_DENY;
        return (second ? listed(kLookupPragmas, first) : listed(kReadPragmas, first)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return second && QByteArray(second).toLower() == "load_extension" ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

} // namespace

PeerSqlGuard::PeerSqlGuard(sqlite3* db)
    : m_db(db)
    , m_attachedLimit(sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0))
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Setting an authorizer also makes SQLite prepare cached statements again before their next step, so a
    // statement the application prepared earlier is checked too.
    sqlite3_set_authorizer(db, &authorize, nullptr);
}

PeerSqlGuard::~PeerSqlGuard()
{
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, m_attachedLimit);
}

} // namespace larkmend::sync
