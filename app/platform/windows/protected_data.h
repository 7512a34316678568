#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larkmend::platform::windows {

// The system's per-user data protection: what one Windows user protects, only that user can read back on this
// PC. Bytes in, bytes out; nothing when the system refuses.
std::optional<std::string> protectForUser(std::string_view plain);
// Nothing for a blob of another user, another PC, or one that was altered.
std::optional<std::string> unprotectForUser(std::string_view blob);

} // namespace larkmend::platform::windows
