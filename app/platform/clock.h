#pragma once

#include <QDateTime>

#include <functional>

namespace larkmend::platform {

// The present moment, as everything that names or stamps things by time reads it; tests fix it.
class Clock {
public:
    static QDateTime now();
    // Tests: `now` answers the time until called again with an empty function.
    static void setForTests(std::function<QDateTime()> now);
};

} // namespace larkmend::platform
