/*
 * Rethrows a stored exception to sort it by type, which works only inside a catch; the pointer
 * must not be null.
 */
#include "inventory/failure_reason.h"

#include "platform/app_error.h"

namespace larkmend::inventory {

QString failureReason(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const platform::AppError& appError) {
        return appError.message();
    } catch (...) {
        return platform::describeError(std::current_exception());
    }
}

} // namespace larkmend::inventory
