#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace larkmend::data {

// Every non-empty SQLite database file starts with these 16 bytes.
inline const QByteArray kSqliteHeader("SQLite format 3\0", 16);

// The database file lies on disk encrypted while the application is not using it: "LMENC" followed by the
// AES-256-CBC ciphertext (PKCS#7 padding) of the whole plain file. Other PCs, backups and the cloud exchange
// these files, so the format and the key derivation never change.
//
// Both operations rewrite the file in place through a temporary file in the same folder that is renamed over
// it, streaming on a worker thread; a failure leaves the file as it was and reaches the caller as an
// AppError. A missing file is left missing, and a file already in the wanted state is left untouched without
// a word.

// Encrypts the plain file at `path`; prints "Database encrypted at rest: " + path.
QCoro::Task<void> encryptDatabaseFile(QString path, QString passphrase);

// Decrypts the encrypted file at `path`; prints "Database decrypted from rest: " + path. Plain bytes that are
// not an SQLite database (a wrong passphrase whose padding happens to check) never replace the file.
QCoro::Task<void> decryptDatabaseFile(QString path, QString passphrase);

// Decrypts the encrypted file at `path` into `targetPath` (replacing it) and leaves `path` as it was; prints
// nothing. Returns false, doing nothing, when `path` is missing or plain.
QCoro::Task<bool> decryptDatabaseFileInto(QString path, QString targetPath, QString passphrase);

// True when the file at `path` starts with the encrypted file's magic; false for a plain or missing file.
QCoro::Task<bool> isEncryptedDatabaseFile(QString path);

// The passphrase's UTF-8 bytes repeated to 32 (key) and 16 (IV) bytes; an empty passphrase is refused.
QByteArray deriveDatabaseKey(const QString& passphrase);
QByteArray deriveDatabaseIv(const QString& passphrase);

// Tests: writes of the temporary file fail beyond this many bytes, as on a full disk; nullopt lifts the
// limit.
void setDatabaseFileWriteLimitForTests(std::optional<qint64> bytes);

} // namespace larkmend::data
