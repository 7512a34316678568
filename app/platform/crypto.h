#pragma once

#include <QByteArray>

namespace larkmend::platform {

// Thin wrappers over OpenSSL's primitives for the few places that need them.
QByteArray randomBytes(int count);
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);
// Compares without leaking where the first difference lies; different lengths are simply unequal.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace larkmend::platform
