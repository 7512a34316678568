/*
 * Awaits a refresh task and turns an exception from it into one console line, so its awaiter
 * carries on as after success.
 */
#include "data/held_list.h"

#include "platform/app_error.h"
#include "platform/console.h"

namespace larkmend::data {

QCoro::Task<void> refreshAfterCommit(QCoro::Task<void> refreshing, QString what)
{
    try {
        co_await refreshing;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error refreshing after %1: ").arg(what) +
                              platform::describeError(std::current_exception()));
    }
}

} // namespace larkmend::data
