#pragma once

#include <string>
#include <vector>

namespace larkmend::host::windows {

// UTF-16 to UTF-8 through the system's converter; null, empty and invalid texts (an unpaired surrogate) give "".
std::string wideToUtf8(const wchar_t* text);

// The arguments of `commandLine` as UTF-8, split by the system's rules, without the program path. An argument
// that is not valid UTF-16 keeps its position as "".
std::vector<std::string> argumentsOf(const wchar_t* commandLine);

// The process's own arguments (GetCommandLineW), as argumentsOf gives them.
std::vector<std::string> collectCommandLineArguments();

} // namespace larkmend::host::windows
