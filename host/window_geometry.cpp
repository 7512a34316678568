/*
 * Works out the main window's physical rectangle and title bar theme from plain values, without
 * asking the system.
 */
#include "window_geometry.h"

namespace larkmend::host {

int scaleLogical(int logical, unsigned dpi)
{
    const double scale = dpi / 96.0;
    return static_cast<int>(logical * scale);
}

WindowRect scaleLogical(const WindowRect& logical, unsigned dpi)
{
    // Each value is truncated on its own: at 144 DPI, 10, 10, 1280, 720 becomes 15, 15, 1920,
    // 1080.
    return {scaleLogical(logical.x, dpi), scaleLogical(logical.y, dpi), scaleLogical(logical.width, dpi),
            scaleLogical(logical.height, dpi)};
}

std::optional<bool> isDarkFromValue(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

} // namespace larkmend::host
