#pragma once

#include <QCoroTask>
#include <QString>

namespace larkmend::shell {

// Passwords are stored as one self-describing text: "pbkdf2-sha256$<iterations>$<salt>$<digest>" (salt and
// digest in base64), made with a fresh 16-byte random salt. The derivation is slow on purpose, so both
// functions run off the UI thread.
QCoro::Task<QString> hashPassword(QString password);

// True when `password` matches `stored`. A stored value that is not in the hash form (written before
// passwords were hashed) is compared directly; the caller then replaces it with its hash.
QCoro::Task<bool> verifyPassword(QString password, QString stored);

bool isPasswordHash(const QString& stored);

} // namespace larkmend::shell
