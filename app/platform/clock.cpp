/*
 * Reads the time through a replaceable function; while that function is empty, the system's local
 * time is answered.
 */
#include "platform/clock.h"

namespace larkmend::platform {

namespace {

std::function<QDateTime()>& clockReplacement()
{
    static std::function<QDateTime()> now;
    return now;
}

} // namespace

QDateTime Clock::now()
{
    return clockReplacement() ? clockReplacement()() : QDateTime::currentDateTime();
}

void Clock::setForTests(std::function<QDateTime()> now)
{
    clockReplacement() = std::move(now);
}

} // namespace larkmend::platform
