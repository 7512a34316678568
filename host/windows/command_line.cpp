/*
 * Splits a Windows command line and converts each argument after the program path to UTF-8. A
 * failed conversion gives an empty string that is still appended, so later arguments keep their
 * positions.
 */
#include "windows/command_line.h"

#include <cwchar>

#include <windows.h>

#include <shellapi.h>

namespace larkmend::host::windows {

std::string wideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    // The size first, with its terminating NUL; invalid UTF-16 fails here.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // A failed call gives 0 and an empty text gives 1, its NUL alone.
    if (size <= 1)
        return {};
    std::string utf8(std::size_t(size - 1), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(std::wcslen(text)), utf8.data(),
                                            size - 1, nullptr, nullptr);
    if (written == 0)
        return {};
    return utf8;
}

std::vector<std::string> argumentsOf(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return {};
    std::vector<std::string> utf8;
    for (int i = 1; i < count; ++i)
        utf8.push_back(wideToUtf8(arguments[i]));
    // The array and its strings share one block, so it is freed only after the last conversion.
    LocalFree(arguments);
    return utf8;
}

std::vector<std::string> collectCommandLineArguments()
{
    return argumentsOf(GetCommandLineW());
}

} // namespace larkmend::host::windows
