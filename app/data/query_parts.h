#pragma once

#include "platform/sqlite/row.h"

#include <QString>

// Pieces shared by the statements of the repositories.
namespace larkmend::data {

// The condition of a row reached by its id within its own company (arguments: the id, then the company's id), so
// one company never reads or changes another's rows.
inline const QString kIdInCompany = QStringLiteral("id = ? AND company_id = ?");

// The LIKE argument of a search text: the text between two "%", as typed (not trimmed, not escaped, so "%" and
// "_" in it act as wildcards).
QString searchPattern(const QString& search);

// The first value of the first row, as a count or a sum reads it: 0 when there is no row or the value is null.
qint64 firstInteger(const sqlite::Rows& rows);
double firstReal(const sqlite::Rows& rows);

} // namespace larkmend::data
