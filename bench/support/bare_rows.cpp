/*
 * Runs SQL straight through the SQLite C API and copies each answer into memory. bareQuery
 * prepares and binds a statement, hands it to readBareRows to be stepped to its end, then
 * finalizes it and keeps only the row count. The rows own their values, so they outlive the
 * statement.
 */
#include "bare_rows.h"

BareRows readBareRows(sqlite3_stmt* statement)
{
    BareRows rows;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                row.emplace_back(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                // The byte count is passed along so that a text with a NUL inside is copied whole.
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                             size_t(sqlite3_column_bytes(statement, i))));
                break;
            default:
                // NULL and blob columns both land here, so a row still has one entry per column.
                row.emplace_back(std::monostate());
            }
        }
    }
    return rows;
}

size_t bareQuery(sqlite3* db, const char* sql, const std::vector<BareArg>& args)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    for (size_t i = 0; i < args.size(); ++i) {
        // SQLite numbers parameters from 1, so args[0] binds to parameter 1.
        const int index = int(i) + 1;
        if (const auto* number = std::get_if<sqlite3_int64>(&args[i]))
            sqlite3_bind_int64(statement, index, *number);
        else
            sqlite3_bind_text(statement, index, std::get<std::string>(args[i]).c_str(), -1, SQLITE_TRANSIENT);
    }
    const size_t rows = readBareRows(statement).size();
    sqlite3_finalize(statement);
    return rows;
}
