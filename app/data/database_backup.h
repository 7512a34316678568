#pragma once

#include "data/app_database.h"

#include <QCoroTask>
#include <QString>

namespace larkmend::data {

// A copy of the whole database kept outside the application (a local backup), in the encrypted form the file
// has at rest, so that it is as protected on a memory stick as the database itself.

// Writes a consistent snapshot of the open database to `target`, replacing a file there: the snapshot is taken
// on the database's worker into a file beside the database, encrypted there, and only then moved to `target`,
// so no plain copy ever reaches the target's drive and a failure leaves no half file at `target`. The open
// database is not closed. A target that is the database itself or one of the files kept beside it (the
// previous file, the lock, the copy an open works on) is refused. Failures reach the caller.
QCoro::Task<void> exportDatabaseSnapshot(AppDatabase& database, QString target);

// Replaces the database by the backup at `source` (encrypted at rest or a plain SQLite file). The backup is
// copied beside the database, decrypted and checked there (an SQLite file that passes its integrity check, is
// of this version or older and, migrated there, holds exactly this version's tables and columns; a missing or
// foreign table or column is named); only then is the database closed, its file kept as "<path>.bak" (encrypted;
// `keptSuffix` names another suffix) and the backup put in its place and opened, migrating it where it is older.
// A failure at any step leaves the database file as it was and open again, and reaches the caller. A PC that
// uses a host's database refuses: the host's file is the host's to replace.
QCoro::Task<void> importDatabaseFile(AppDatabase& database, QString source,
                                     QString keptSuffix = QStringLiteral(".bak"));

// The file that "<path>.bak" names for the database at `databasePath`.
QString previousDatabasePath(const QString& databasePath);

} // namespace larkmend::data
