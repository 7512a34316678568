// The Windows halves of the host and the platform layer, run on Windows itself (or wine): a console program with
// checks of its own, since Qt for Windows is not at hand where it is built. Exit code 0 when every check held.

#include "platform/windows/authenticode.h"
#include "platform/windows/drive_probe.h"
#include "platform/windows/protected_data.h"
#include "platform/windows/session_end.h"
#include "utf8_text.h"
#include "window_geometry.h"
#include "windows/com_apartment.h"
#include "windows/command_line.h"
#include "windows/main_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <objbase.h>

namespace {

using namespace larkmend;

// Grows with each check that does not hold; main turns it into the last line printed and the exit
// code.
int failures = 0;

// Reports and carries on, so a function that goes on to use a checked handle or value has to test
// it again and return by itself.
void check(bool holds, const char* what, int line)
{
    if (!holds) {
        ++failures;
        std::printf("FAIL line %d: %s\n", line, what);
    }
}

// A macro, so that the text and line printed are the caller's. A condition with commas inside
// braces needs parentheses of its own, or the preprocessor splits it into several arguments.
#define CHECK(condition) check((condition), #condition, __LINE__)

// The cast relies on wchar_t being 16 bits wide, as it is on Windows. The text is read up to its
// terminating null.
std::u16string asUtf16(const wchar_t* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

void argumentConversion()
{
    struct Case {
        const wchar_t* text;
        const char* utf8;
    };
    // Ill-formed UTF-16 is expected to give an empty string as a whole: "a", a lone surrogate, "z"
    // yields "" and not "az" or a replacement character. The empty result therefore stands both
    // for empty input and for refused input.
    const Case cases[] = {
        {L"web_view_title_bar", "web_view_title_bar"},
        {L"", ""},
        {L"\u20B9 caf\u00E9 \u0928\u092E\u0938\u094D\u0924\u0947",
         "\xE2\x82\xB9 caf\xC3\xA9 \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
        {L"\xD834\xDD1E", "\xF0\x9D\x84\x9E"}, // a pair of surrogates: one character beyond the first plane
        {L"a\xD800z", ""},                     // an unpaired high surrogate
        {L"\xDC00", ""},                       // a lone low surrogate
        {L"end\xD83D", ""},                    // a high surrogate at the end
    };
    for (const Case& c : cases) {
        CHECK(host::windows::wideToUtf8(c.text) == c.utf8);
        // The portable converter that the Linux tests cover agrees with the system's.
        CHECK(host::utf16ToUtf8Strict(asUtf16(c.text)) == c.utf8);
    }
    CHECK(host::windows::wideToUtf8(nullptr).empty());

    // The program name is dropped. The argument with the lone surrogate becomes "" but keeps its
    // place, so "last" is still the fifth and does not move up.
    const std::vector<std::string> split =
        host::windows::argumentsOf(L"C:\\Larkmend\\larkmend.exe web_view_title_bar \"\" \"a b\" x\xD800y last");
    CHECK((split == std::vector<std::string>{"web_view_title_bar", "", "a b", "", "last"}));
    CHECK(host::windows::argumentsOf(L"larkmend.exe").empty());
}

// The test's own command line: started as `windows_checks.exe web_view_title_bar "" "₹ café"`.
void ownArguments()
{
    // These are the arguments of the running process, so the check holds only when the program is
    // started with exactly the three named above.
    const std::vector<std::string> arguments = host::windows::collectCommandLineArguments();
    CHECK((arguments == std::vector<std::string>{"web_view_title_bar", "", "\xE2\x82\xB9 caf\xC3\xA9"}));
}

void dpiScaling()
{
    struct Case {
        unsigned dpi;
        host::WindowRect physical;
    };
    // The factor is dpi / 96 and fractions are dropped: at 120 the position 10 becomes 12.5 and
    // then 12, at 168 it becomes 17.5 and then 17, while 1280 x 720 at 168 gives exactly 2240 x
    // 1260.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},   {120, {12, 12, 1600, 900}},  {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}}, {192, {20, 20, 2560, 1440}},
    };
    for (const Case& c : cases)
        CHECK(host::scaleLogical(host::kMainWindowRect, c.dpi) == c.physical);
}

const wchar_t* const kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Writes to the registry of the user who runs the program; RegSetKeyValueW creates the key if it
// is not there yet.
void writeThemeValue(DWORD type, const void* data, DWORD size)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", type, data, size);
}

// Takes the value through four states: 0 reads as dark, 1 as light, and both a value of the wrong
// type and an absent one read as nothing. It ends with the value deleted.
void themeFromRegistry()
{
    const DWORD dark = 0;
    writeThemeValue(REG_DWORD, &dark, sizeof(dark));
    CHECK(host::isDarkFromValue(host::windows::readAppsUseLightTheme()) == true);
    const DWORD light = 1;
    writeThemeValue(REG_DWORD, &light, sizeof(light));
    CHECK(host::isDarkFromValue(host::windows::readAppsUseLightTheme()) == false);
    // With its terminator this text takes 4 bytes, the same as a DWORD, so only the type tells the
    // two apart.
    const wchar_t text[] = L"0";
    writeThemeValue(REG_SZ, text, sizeof(text));
    CHECK(!host::windows::readAppsUseLightTheme());
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    CHECK(!host::windows::readAppsUseLightTheme());
}

// A window placed by the host's rule on this system's monitor; the test's prefix sets 175 %.
void windowPlacement()
{
    // STATIC is a class the system registers itself, so the window needs no class or procedure
    // from here.
    const HWND window = CreateWindowExW(0, L"STATIC", L"Larkmend", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    CHECK(window != nullptr);
    if (!window)
        return;
    // The main window's rectangle, and one small enough for wine's screen, which would cap the size.
    const unsigned dpi = host::windows::dpiNear(10, 10);
    for (const host::WindowRect& logical : {host::kMainWindowRect, host::WindowRect{10, 10, 400, 300}}) {
        host::windows::placeMainWindow(window, logical);
        RECT placed{};
        GetWindowRect(window, &placed);
        std::printf("monitor DPI %u: %d x %d at (%d, %d) placed at (%ld, %ld), %ld x %ld\n", dpi, logical.width,
                    logical.height, logical.x, logical.y, placed.left, placed.top, placed.right - placed.left,
                    placed.bottom - placed.top);
        const host::WindowRect physical = host::scaleLogical(logical, dpi);
        CHECK(placed.left == physical.x && placed.top == physical.y);
        // The size may come out smaller because the system can cap a window to the screen, so the
        // large rectangle is only held to an upper bound.
        CHECK(placed.right - placed.left <= physical.width && placed.bottom - placed.top <= physical.height);
    }
    // The loop placed the small rectangle last, so the window still has it and its size can be
    // compared exactly: at 168 DPI, 400 x 300 becomes 700 x 525.
    const host::WindowRect small = host::scaleLogical(host::WindowRect{10, 10, 400, 300}, dpi);
    RECT placed{};
    GetWindowRect(window, &placed);
    CHECK(placed.right - placed.left == small.width && placed.bottom - placed.top == small.height);
    // Both title bar themes are applied without a fault; the window manager itself is not there to ask.
    const DWORD dark = 0;
    // The dark value is applied first, then the state with no value at all.
    writeThemeValue(REG_DWORD, &dark, sizeof(dark));
    host::windows::applyThemeFromRegistry(window);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    host::windows::applyThemeFromRegistry(window);
    DestroyWindow(window);
}

// A null module means the running executable. A path that does not fit in MAX_PATH characters
// comes back cut short.
std::wstring ownPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

void signatureCheck()
{
    using Verdict = platform::windows::SignatureCheck::Verdict;
    // This program carries no signature at all.
    const auto unsigned_ = platform::windows::checkSignature(ownPath(), L"Larkmend Software");
    CHECK(unsigned_.verdict == Verdict::NoValidSignature);
    CHECK(unsigned_.status != 0);
    // A file that does not exist gets the same verdict as an unsigned one, so callers need no
    // separate case for it.
    const auto missing = platform::windows::checkSignature(L"C:\\no such folder\\setup.msi", L"Larkmend Software");
    CHECK(missing.verdict == Verdict::NoValidSignature);
}

void protectedStorage()
{
    const std::string secret = "1//0g-refresh-token \xE2\x82\xB9";
    const std::optional<std::string> blob = platform::windows::protectForUser(secret);
    CHECK(blob.has_value());
    if (!blob)
        return;
    // The readable middle of the text must not show up in the blob.
    CHECK(blob->find("refresh-token") == std::string::npos);
    CHECK(platform::windows::unprotectForUser(*blob) == secret);
    std::string altered = *blob;
    // XOR with a nonzero value always changes the byte, so the blob surely differs, and it must
    // then be refused rather than opened to other text.
    altered[altered.size() / 2] = char(altered[altered.size() / 2] ^ 0x5A);
    CHECK(!platform::windows::unprotectForUser(altered));
    // Empty text still yields a blob, which keeps an empty secret distinct from a failure.
    CHECK(platform::windows::protectForUser("").has_value());
}

void driveProbe()
{
    // Wine's prefix has C: (its own Windows folder) and Z: (the root of the file system); Windows has C:.
    const std::wstring present = platform::windows::presentDrives(L"CDEFGHIZ");
    CHECK(!present.empty() && present.front() == L'C');
    // Bit 0 stands for A, so D is bit 3 with mask 8. For each letter the probe must return the
    // letter exactly when its bit is set, which holds whichever drives the machine has.
    const DWORD drives = GetLogicalDrives();
    for (const wchar_t letter : std::wstring(L"DEFGHI"))
        CHECK((platform::windows::presentDrives(std::wstring(1, letter)) == std::wstring(1, letter)) ==
              bool(drives & (1u << (letter - L'A'))));
    CHECK(platform::windows::presentDrives(L"1?").empty());
}

// What the window procedure needs, reached through the window's user data. It points to objects on
// the stack of sessionEnd(), so the window must be destroyed before that function returns.
struct SessionWindow {
    platform::windows::SessionEnd* sessionEnd = nullptr;
    int closesStarted = 0;
};

LRESULT CALLBACK sessionWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent while CreateWindowExW is still running arrive before the pointer is stored, so
    // state can be null here and they take the default path.
    auto* state = reinterpret_cast<SessionWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state && state->sessionEnd) {
        // An empty result means the message is not one for the session's end, and it goes on to
        // DefWindowProcW. The 200 is the longest wait, in milliseconds, that the end message may
        // spend on an unfinished close.
        if (const auto result = state->sessionEnd->handle(
                window, message, wParam, [state] { ++state->closesStarted; }, 200))
            return *result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Follows one session end in order: queries refused while the close runs, an end that waits in
// vain, the finish, then a query that is granted. Each step depends on the state left by the one
// before.
void sessionEnd()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = sessionWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LarkmendSessionCheck";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Larkmend", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        nullptr, nullptr, windowClass.hInstance, nullptr);
    CHECK(window != nullptr);
    if (!window)
        return;
    platform::windows::SessionEnd sessionEnd;
    SessionWindow state{&sessionEnd};
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(&state));

    // The query holds the end back while the close runs, and starts the close once.
    CHECK(SendMessageW(window, WM_QUERYENDSESSION, 0, 0) == FALSE);
    // SendMessageW calls the procedure directly on this thread, so the count below is already up
    // to date when it returns.
    CHECK(SendMessageW(window, WM_QUERYENDSESSION, 0, 0) == FALSE);
    CHECK(state.closesStarted == 1);
    // A timeout of 0 only asks whether the close has finished, without waiting.
    CHECK(!sessionEnd.waitForFinish(0));
    // The end, before the close has finished, waits no longer than it was told.
    const ULONGLONG before = GetTickCount64();
    CHECK(SendMessageW(window, WM_ENDSESSION, TRUE, 0) == 0);
    // The bound lies under the 200 ms wait because the tick count moves in coarse steps.
    CHECK(GetTickCount64() - before >= 150);

    // Another thread waits for the close as the console's handler does, and the finish lets it go.
    HANDLE waiter = CreateThread(
        nullptr, 0,
        [](void* end) -> DWORD {
            return static_cast<platform::windows::SessionEnd*>(end)->waitForFinish(INFINITE) ? 0 : 1;
        },
        &sessionEnd, 0, nullptr);
    // The new thread may not have begun to wait yet. The finish has to be remembered, so that a
    // wait started after it returns at once too.
    sessionEnd.finish();
    // The limit turns a wait that is never released into a failed check instead of a hanging
    // program.
    CHECK(WaitForSingleObject(waiter, 5000) == WAIT_OBJECT_0);
    // Starts at the failing value, so the check below also fails if the exit code cannot be read.
    DWORD waited = 1;
    GetExitCodeThread(waiter, &waited);
    CHECK(waited == 0);
    CloseHandle(waiter);
    CHECK(SendMessageW(window, WM_QUERYENDSESSION, 0, 0) == TRUE);
    CHECK(SendMessageW(window, WM_ENDSESSION, TRUE, 0) == 0);
    // Still one: neither the end messages nor the query after the finish started another close.
    CHECK(state.closesStarted == 1);
    DestroyWindow(window);
    // A class can be unregistered only once its windows are gone, hence after DestroyWindow.
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

void comApartment()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    {
        // The inner block ends the object's life before the last check, which expects COM to be
        // uninitialized on this thread again. Which of the two types is seen depends on whether
        // this is the first single-threaded apartment in the process.
        const host::windows::ComApartment apartment;
        CHECK(SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && (type == APTTYPE_MAINSTA || type == APTTYPE_STA));
    }
    CHECK(CoGetApartmentType(&type, &qualifier) == CO_E_NOTINITIALIZED);
}

// The program's resources, linked into this program from the same resource file.
void resources()
{
    CHECK(FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)) != nullptr);            // RT_GROUP_ICON
    const HRSRC manifestResource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    CHECK(manifestResource != nullptr);
    if (manifestResource) {
        // Resource data has no terminating null, so the length is passed along with the pointer.
        const std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, manifestResource))),
                                   SizeofResource(nullptr, manifestResource));
        CHECK(manifest.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos);
        CHECK(manifest.find(">PerMonitorV2<") != std::string::npos);
    }
    const std::wstring path = ownPath();
    DWORD ignored = 0;
    // A size of 0 leaves the vector empty, and the later calls test for that before they use its
    // data.
    std::vector<char> version(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    CHECK(!version.empty() && GetFileVersionInfoW(path.c_str(), 0, DWORD(version.size()), version.data()));
    // Gives an empty string when the block or the name is missing, so the comparison fails without
    // reading a null pointer. VerQueryValueW points into the version buffer, and the text is
    // copied out of it.
    const auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        if (version.empty() || !VerQueryValueW(version.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
            return std::wstring();
        return std::wstring(value);
    };
    CHECK(text(L"FileVersion") == L"1.0.0+1");
    CHECK(text(L"ProductVersion") == L"1.0.0+1");
    CHECK(text(L"OriginalFilename") == L"larkmend.exe");
    CHECK(text(L"ProductName") == L"larkmend");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    CHECK(!version.empty() && VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    if (fixed)
        CHECK(fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001);
}

} // namespace

int main()
{
    argumentConversion();
    ownArguments();
    dpiScaling();
    themeFromRegistry();
    windowPlacement();
    signatureCheck();
    protectedStorage();
    driveProbe();
    sessionEnd();
    comApartment();
    resources();
    std::printf("%s: %d failed\n", failures ? "FAIL" : "PASS", failures);
    // The exit code is 1 however many checks failed; the number itself is only printed.
    return failures ? 1 : 0;
}
