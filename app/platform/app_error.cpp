/*
 * Turns exceptions into text to print. The exception_ptr overload rethrows what it holds to get a
 * typed reference back and passes that to the other overload, which chooses the wording by dynamic
 * type and falls back to what().
 */
#include "platform/app_error.h"

#include "platform/sqlite/database_error.h"

namespace larkmend::platform {

AppError::AppError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString describeError(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return QStringLiteral("Exception: ") + appError->message();
    if (const auto* databaseError = dynamic_cast<const sqlite::DatabaseError*>(&error)) {
        // Another PC's write outlasted the wait: nothing is wrong with this one, it can simply be repeated.
        if (databaseError->isBusy())
            return QStringLiteral("Another PC is saving; try again in a moment.");
        return QStringLiteral("DatabaseException(%1)").arg(databaseError->message());
    }
    return QString::fromUtf8(error.what());
}

QString describeError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        // Something thrown that does not derive from std::exception, such as an int, has no text
        // to read.
        return QStringLiteral("unknown error");
    }
}

} // namespace larkmend::platform
