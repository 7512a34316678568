#include "platform/clock.h"

namespace larkmend::platform {

namespace {

std::function<QDateTime()>& replacement()
{
    static std::function<QDateTime()> now;
    return now;
}

} // namespace

QDateTime Clock::now()
{
    return replacement() ? replacement()() : QDateTime::currentDateTime();
}

void Clock::setForTests(std::function<QDateTime()> now)
{
    replacement() = std::move(now);
}

} // namespace larkmend::platform
