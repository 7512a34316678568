#pragma once

#include <string>
#include <string_view>

namespace larkmend::host {

// UTF-16 to UTF-8 with the host's rule for command-line arguments: a text that is not valid UTF-16 (an unpaired
// surrogate) gives the empty text, never a text with replacement characters.
std::string utf16ToUtf8Strict(std::u16string_view text);

} // namespace larkmend::host
