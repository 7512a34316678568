#pragma once

namespace larkmend::bench {

// The process's resident memory, in MiB: the most it has held so far (the high-water mark) and what it holds now.
// Zero where the system tells neither.
struct ResidentMemory {
    double peakMib = 0.0;
    double currentMib = 0.0;
};

ResidentMemory residentMemory();

} // namespace larkmend::bench
