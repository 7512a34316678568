#include "platform/package_signature.h"

#include "platform/background_task.h"

#ifdef Q_OS_WIN
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// clang-format on
#endif

namespace larkmend::platform {

namespace {

PackageVerifier*& testVerifier()
{
    static PackageVerifier* verifier = nullptr;
    return verifier;
}

#ifdef Q_OS_WIN
// Why the file's Authenticode signature is not a valid one of `publisher`; nothing when it is.
std::optional<QString> checkSignature(const QString& path, const QString& publisher)
{
    const std::wstring file = path.toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    std::optional<QString> failure;
    if (status != ERROR_SUCCESS) {
        failure =
            QStringLiteral("the package carries no valid signature (0x%1)").arg(quint32(status), 8, 16, QChar('0'));
    } else {
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(trust.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        wchar_t name[512] = {};
        if (!certificate ||
            !CertGetNameStringW(certificate->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512))
            failure = QStringLiteral("the package's signer cannot be read");
        else if (QString::fromWCharArray(name) != publisher)
            failure = QStringLiteral("the package is signed by \"%1\", not by \"%2\"")
                          .arg(QString::fromWCharArray(name), publisher);
    }
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return failure;
}
#endif

} // namespace

QString updatePublisher()
{
    const QString setting = qEnvironmentVariable("LARKMEND_UPDATE_PUBLISHER").trimmed();
    return setting.isEmpty() ? QStringLiteral("Larkmend Software") : setting;
}

QCoro::Task<std::optional<QString>> PackageVerifier::verify(QString path, QString publisher) const
{
#ifdef Q_OS_WIN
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
