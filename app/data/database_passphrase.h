#pragma once

#include <QCoroTask>
#include <QString>

namespace larkmend::data {

// The passphrase of the database file's encryption at rest. Every PC that exchanges database files must use
// the same one: it is read from the protected storage under "databasePassphrase" and, when that holds none,
// is the application's default. An empty passphrase is refused.
QCoro::Task<QString> databasePassphrase();

} // namespace larkmend::data
