#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace larkmend::platform {

// The publisher whose signature a genuine installer package of the application carries: the environment
// variable LARKMEND_UPDATE_PUBLISHER, else the vendor's own name.
QString updatePublisher();

// Checks a downloaded installer package before anything runs it: it must carry a valid digital signature whose
// signer is the publisher. On Windows the system checks the signature (WinVerifyTrust) and the signer's name is
// compared; elsewhere no such check exists and every package is refused, so nothing unverified ever runs.
class PackageVerifier {
public:
    virtual ~PackageVerifier() = default;

    // Nothing when the package at `path` is signed by `publisher`; otherwise why it is not.
    virtual QCoro::Task<std::optional<QString>> verify(QString path, QString publisher) const;

    // The process's verifier: the system's unless a test put another in its place.
    static PackageVerifier& instance();
    // Tests: use `verifier` (not owned) until called again with nullptr.
    static void setInstanceForTests(PackageVerifier* verifier);
};

} // namespace larkmend::platform
