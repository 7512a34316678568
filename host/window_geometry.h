#pragma once

#include <cstdint>
#include <optional>

namespace larkmend::host {

// The main window's place in logical pixels (96 DPI).
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// Where the main window opens, in logical pixels.
inline constexpr WindowRect kMainWindowRect{10, 10, 1280, 720};

// A logical length in physical pixels on a monitor of `dpi`: scaled by dpi / 96 and truncated toward zero, so
// 10 at 175 % is 17, not 18.
int scaleLogical(int logical, unsigned dpi);
WindowRect scaleLogical(const WindowRect& logical, unsigned dpi);

// The title bar's theme from the user's "AppsUseLightTheme" value: dark when it is 0, light otherwise; nothing
// when the value could not be read, which leaves the system's default frame.
std::optional<bool> isDarkFromValue(std::optional<std::uint32_t> appsUseLightTheme);

} // namespace larkmend::host
