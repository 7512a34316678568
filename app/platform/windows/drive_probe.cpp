/*
 * Filters the letters through the system's drive mask.
 */
#include "platform/windows/drive_probe.h"

#include <windows.h>

namespace larkmend::platform::windows {

std::wstring presentDrives(std::wstring_view letters)
{
    const DWORD drives = GetLogicalDrives();
    std::wstring present;
    for (const wchar_t letter : letters) {
        // Bit 0 stands for A, so C tests bit 2; the range check comes first to keep the shift
        // within 0 to 25.
        if (letter >= L'A' && letter <= L'Z' && (drives & (1u << (letter - L'A'))))
            present += letter;
    }
    return present;
}

} // namespace larkmend::platform::windows
