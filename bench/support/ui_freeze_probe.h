#pragma once

#include <QTimer>

#include <chrono>

namespace larkmend::bench {

// What a user feels as a freeze: a timer that asks to run every 2 ms on the UI thread, and the longest gap between
// two of its runs since the last restart. Work that holds the UI thread (a long slot, a whole list turned into
// records) shows as a long gap; time spent waiting for the database worker does not.
class UiFreezeProbe {
public:
    UiFreezeProbe();
    UiFreezeProbe(const UiFreezeProbe&) = delete;
    UiFreezeProbe& operator=(const UiFreezeProbe&) = delete;

    void restart();
    // The longest gap so far, counting the one still open.
    double longestGapMs() const;

private:
    void tick();

    QTimer m_timer;
    std::chrono::steady_clock::time_point m_lastTick;
    double m_longestMs = 0.0;
};

} // namespace larkmend::bench
