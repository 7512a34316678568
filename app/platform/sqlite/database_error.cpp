/*
 * Keeps the text both for what() and as a QString, unchanged.
 */
#include "platform/sqlite/database_error.h"

#include <sqlite3.h>

namespace larkmend::sqlite {

DatabaseError::DatabaseError(const QString& message, int code)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
{
}

bool DatabaseError::isBusy() const
{
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY.
    return (m_code & 0xff) == SQLITE_BUSY;
}

} // namespace larkmend::sqlite
