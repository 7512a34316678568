#pragma once

#include <QString>

#include <exception>

namespace larkmend::inventory {

// The reason a write failed, as the message bar shows it: an application error's own words, otherwise the
// error's printed form.
QString failureReason(std::exception_ptr error);

} // namespace larkmend::inventory
