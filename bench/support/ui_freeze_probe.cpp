/*
 * Times the UI thread by its own event loop: a held thread delays the next tick, and that delay is
 * the gap.
 */
#include "ui_freeze_probe.h"

#include "bench_timing.h"

#include <algorithm>

namespace larkmend::bench {

UiFreezeProbe::UiFreezeProbe()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(2);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    restart();
}

void UiFreezeProbe::restart()
{
    m_lastTick = std::chrono::steady_clock::now();
    m_longestMs = 0.0;
    m_timer.start();
}

double UiFreezeProbe::longestGapMs() const
{
    // A gap is recorded only by the tick that ends it, so the current one is added here.
    return std::max(m_longestMs, millisecondsSince(m_lastTick));
}

void UiFreezeProbe::tick()
{
    m_longestMs = std::max(m_longestMs, millisecondsSince(m_lastTick));
    m_lastTick = std::chrono::steady_clock::now();
}

} // namespace larkmend::bench
