/*
 * Asks WinVerifyTrust about the file, then, only for a valid signature, reads the signer's display
 * name out of the verification's state and compares it with the expected publisher. The state is
 * opened by the first call and released by the second, so what is needed from it is copied into
 * the result in between.
 */
#include "platform/windows/authenticode.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace larkmend::platform::windows {

SignatureCheck checkSignature(const std::wstring& path, const std::wstring& publisher)
{
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);

    SignatureCheck check;
    // The cast keeps the code's bits; unless it is zero, the verdict stays at its default,
    // NoValidSignature.
    check.status = std::uint32_t(status);
    if (status == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(trust.hWVTStateData);
        // Signer 0 is the primary signer, and certificate 0 of its chain is the signer's own; a
        // null at one step passes through to the last.
        CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        wchar_t name[512] = {};
        if (!certificate ||
            !CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512)) {
            check.verdict = SignatureCheck::Verdict::SignerUnreadable;
        } else {
            check.signer = name;
            check.verdict = check.signer == publisher ? SignatureCheck::Verdict::SignedByPublisher
                                                      : SignatureCheck::Verdict::OtherSigner;
        }
    }
    // The verification holds state until it is closed, whatever its result.
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return check;
}

} // namespace larkmend::platform::windows
