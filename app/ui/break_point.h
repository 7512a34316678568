#pragma once

namespace larkmend::ui {

// Window widths, in logical pixels, at which a layout changes. A window narrower than the break point takes
// the narrow layout; one exactly as wide takes the wide layout.
enum class BreakPoint {
    // Login and company registration: the brand above the form, or a brand panel beside it.
    BrandPanel = 600,
    // Navigation shell: app bar, drawer and bottom bar, or sidebar and top bar.
    Sidebar = 768,
    // Bill editor: the header in one row and the adjustments in the footer, or all of it in one column.
    BillEditor = 850,
};

constexpr bool isNarrow(int windowWidth, BreakPoint breakPoint)
{
    return windowWidth < static_cast<int>(breakPoint);
}

} // namespace larkmend::ui
