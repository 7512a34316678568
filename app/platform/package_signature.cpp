/*
 * Answers whether a package file is signed by a given publisher, as an optional reason: empty
 * means it passed, text says why it did not. On Windows the check runs as a background task and
 * its verdict is turned into that text; elsewhere the answer is a fixed refusal.
 */
#include "platform/package_signature.h"

#include "platform/background_task.h"

#ifdef Q_OS_WIN
#include "platform/windows/authenticode.h"
#endif

namespace larkmend::platform {

namespace {

PackageVerifier*& testVerifier()
{
    static PackageVerifier* verifier = nullptr;
    return verifier;
}

#ifdef Q_OS_WIN
// Why the file's signature is not a valid one of `publisher`; nothing when it is.
std::optional<QString> checkSignature(const QString& path, const QString& publisher)
{
    using Verdict = windows::SignatureCheck::Verdict;
    const windows::SignatureCheck check = windows::checkSignature(path.toStdWString(), publisher.toStdWString());
    switch (check.verdict) {
    case Verdict::SignedByPublisher:
        return std::nullopt;
    case Verdict::NoValidSignature:
        // The status is padded to eight hex digits, so 5 reads 0x00000005.
        return QStringLiteral("the package carries no valid signature (0x%1)").arg(check.status, 8, 16, QChar('0'));
    case Verdict::SignerUnreadable:
        return QStringLiteral("the package's signer cannot be read");
    case Verdict::OtherSigner:
        return QStringLiteral("the package is signed by \"%1\", not by \"%2\"")
            .arg(QString::fromStdWString(check.signer), publisher);
    }
    // Reached only when the verdict matches none of the cases; the package is still refused.
    return QStringLiteral("the package's signature cannot be checked");
}
#endif

} // namespace

QString updatePublisher()
{
    // A setting made of spaces trims to nothing and so counts as not set.
    const QString setting = qEnvironmentVariable("LARKMEND_UPDATE_PUBLISHER").trimmed();
    return setting.isEmpty() ? QStringLiteral("Larkmend Software") : setting;
}

QCoro::Task<std::optional<QString>> PackageVerifier::verify(QString path, QString publisher) const
{
#ifdef Q_OS_WIN
    // Path and publisher are captured by value, so the task works on its own copies.
    auto checking =
        runInBackground<std::optional<QString>>([path, publisher] { return checkSignature(path, publisher); });
    const std::optional<QString> failure = co_await checking;
    co_return failure;
#else
    Q_UNUSED(path)
    Q_UNUSED(publisher)
    co_return QStringLiteral("packages cannot be verified on this system");
#endif
}

PackageVerifier& PackageVerifier::instance()
{
    static PackageVerifier system;
    return testVerifier() ? *testVerifier() : system;
}

void PackageVerifier::setInstanceForTests(PackageVerifier* verifier)
{
    testVerifier() = verifier;
}

} // namespace larkmend::platform
