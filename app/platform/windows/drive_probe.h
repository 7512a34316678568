#pragma once

#include <string>
#include <string_view>

namespace larkmend::platform::windows {

// Of the drive letters asked about (upper case), those the system has now (mounted or mapped), in the order asked.
std::wstring presentDrives(std::wstring_view letters);

} // namespace larkmend::platform::windows
