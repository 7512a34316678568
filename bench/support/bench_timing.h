#pragma once

#include <chrono>

namespace larkmend::bench {

// The milliseconds gone since `start`, as the benchmarks report their figures.
inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace larkmend::bench
