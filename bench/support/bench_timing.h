#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace larkmend::bench {

// The milliseconds gone since `start`, as the benchmarks report their figures.
inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Registers a benchmark timed by its own clock (SetIterationTime), in milliseconds, run `iterations` times; `args`
// follow the state into `function`, as with RegisterBenchmark.
template<typename Function, typename... Args>
benchmark::internal::Benchmark* registerTimed(const char* name, Function function, int iterations, Args&&... args)
{
    return benchmark::RegisterBenchmark(name, function, std::forward<Args>(args)...)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

} // namespace larkmend::bench
