/*
 * Asks the operating system for the process's peak and current resident memory and converts both
 * to MiB. The platform decides which of the bodies of residentMemory() is compiled; a system with
 * no query here, or one whose query fails, gets zeros.
 */
#include "process_memory.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#elif defined(Q_OS_LINUX)
#include <QByteArray>
#include <QFile>

#include <optional>
#endif

namespace larkmend::bench {

namespace {

[[maybe_unused]] constexpr double kBytesPerMib = 1024.0 * 1024.0;

} // namespace

#if defined(Q_OS_WIN)

ResidentMemory residentMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return {};
    return {.peakMib = double(counters.PeakWorkingSetSize) / kBytesPerMib,
            .currentMib = double(counters.WorkingSetSize) / kBytesPerMib};
}

#elif defined(Q_OS_LINUX)

// Lines such as "VmHWM:	  149436 kB".
ResidentMemory residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    ResidentMemory memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Answers nothing for a line with another key. simplified() strips the tab and padding, so
        // "149436 kB" remains, the first word is taken, and 149436 / 1024 gives about 145.9 MiB.
        const auto kibibytesOf = [&line](const char* key) -> std::optional<double> {
            if (!line.startsWith(key))
                return std::nullopt;
            return line.mid(qsizetype(qstrlen(key))).simplified().split(' ').value(0).toDouble() / 1024.0;
        };
        if (const auto peak = kibibytesOf("VmHWM:"))
            memory.peakMib = *peak;
        else if (const auto current = kibibytesOf("VmRSS:"))
            memory.currentMib = *current;
    }
    return memory;
}

#else

ResidentMemory residentMemory()
{
    return {};
}

#endif

} // namespace larkmend::bench
