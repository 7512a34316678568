/*
 * Passes bytes through the Windows data protection calls in either direction, with one helper
 * doing the call, the copy and the clean-up for both.
 */
#include "platform/windows/protected_data.h"

#include <windows.h>

#include <dpapi.h>

namespace larkmend::platform::windows {

namespace {

// Runs the system's protect or unprotect over the bytes; never shows a prompt.
std::optional<std::string> transform(std::string_view bytes, bool protect)
{
    // The API takes a non-const pointer, though it only reads the input.
    DATA_BLOB in{DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
    DATA_BLOB out{};
    const BOOL done =
        protect ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!done)
        return std::nullopt;
    std::string result(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // After unprotecting, this buffer holds the plain text, so it is wiped before it is freed; the
    // system allocated it, so LocalFree must release it.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

} // namespace

std::optional<std::string> protectForUser(std::string_view plain)
{
    return transform(plain, true);
}

std::optional<std::string> unprotectForUser(std::string_view blob)
{
    return transform(blob, false);
}

} // namespace larkmend::platform::windows
