#pragma once

#include "window_geometry.h"

#include <cstdint>
#include <optional>

namespace larkmend::host::windows {

// The message Windows sends when the user switches between light and dark applications.
inline constexpr unsigned kColorizationChangedMessage = 0x320;

// The DPI of the monitor nearest to the point (in the virtual screen's pixels); 96 when the system cannot say.
unsigned dpiNear(int x, int y);

// Places the window (an HWND) at `logical`, scaled by the DPI of the monitor nearest to its origin.
void placeMainWindow(void* window, const WindowRect& logical);

// The user's "AppsUseLightTheme" value; nothing when it is missing or not a DWORD.
std::optional<std::uint32_t> readAppsUseLightTheme();

// Gives the window (an HWND) a dark or light title bar after the user's theme; a theme that cannot be read, or a
// system without dark title bars, leaves the frame as it is.
void applyThemeFromRegistry(void* window);

} // namespace larkmend::host::windows
