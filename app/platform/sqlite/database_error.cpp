#include "platform/sqlite/database_error.h"

namespace larkmend::sqlite {

DatabaseError::DatabaseError(const QString& message, int code)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
{
}

} // namespace larkmend::sqlite
