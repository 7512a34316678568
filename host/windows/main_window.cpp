#include "windows/main_window.h"

#include <windows.h>

namespace larkmend::host::windows {

namespace {

// The immersive dark mode attribute of the window manager (Windows 10 20H1 and later).
constexpr DWORD kUseImmersiveDarkMode = 20;

// A function of a system library that older Windows versions lack, looked up when it is called.
template<typename Function>
Function systemFunction(HMODULE library, const char* name)
{
    return library ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

} // namespace

unsigned dpiNear(int x, int y)
{
    using GetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    const HMODULE shcore = LoadLibraryW(L"Shcore.dll");
    UINT dpiX = 0;
    UINT dpiY = 0;
    const auto dpiForMonitor = systemFunction<GetDpiForMonitor>(shcore, "GetDpiForMonitor");
    // The effective DPI (type 0): the monitor's scale as the user set it.
    const bool known = dpiForMonitor && SUCCEEDED(dpiForMonitor(monitor, 0, &dpiX, &dpiY)) && dpiX > 0;
    if (shcore)
        FreeLibrary(shcore);
    return known ? dpiX : 96;
}

void placeMainWindow(void* window, const WindowRect& logical)
{
    const WindowRect physical = scaleLogical(logical, dpiNear(logical.x, logical.y));
    SetWindowPos(static_cast<HWND>(window), nullptr, physical.x, physical.y, physical.width, physical.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<std::uint32_t> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void applyThemeFromRegistry(void* window)
{
    const std::optional<bool> dark = isDarkFromValue(readAppsUseLightTheme());
    if (!dark)
        return;
    using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    const HMODULE dwm = LoadLibraryW(L"Dwmapi.dll");
    if (const auto setAttribute = systemFunction<SetWindowAttribute>(dwm, "DwmSetWindowAttribute")) {
        const BOOL useDark = *dark ? TRUE : FALSE;
        setAttribute(static_cast<HWND>(window), kUseImmersiveDarkMode, &useDark, sizeof(useDark));
    }
    if (dwm)
        FreeLibrary(dwm);
}

} // namespace larkmend::host::windows
