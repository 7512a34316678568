#pragma once

#include <cstdint>
#include <string>

namespace larkmend::platform::windows {

// What the system says of a file's digital signature.
struct SignatureCheck {
    enum class Verdict {
        SignedByPublisher,
        NoValidSignature, // unsigned, tampered with, expired, revoked or untrusted: `status` says which
        SignerUnreadable,
        OtherSigner, // valid, but `signer` is not the publisher
    };
    Verdict verdict = Verdict::NoValidSignature;
    std::uint32_t status = 0;
    std::wstring signer;
};

// Checks the Authenticode signature of the file at `path` (revocation checked along the whole chain, no user
// interface) and compares its signer's name with `publisher`.
SignatureCheck checkSignature(const std::wstring& path, const std::wstring& publisher);

} // namespace larkmend::platform::windows
