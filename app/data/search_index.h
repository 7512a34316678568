#pragma once

#include "platform/sqlite/executor.h"

#include <QString>
#include <QVariantList>

namespace larkmend::data {

// The searched texts of the three longest lists (bills, payments, repair jobs) as FTS5 trigram tables in an
// in-memory database attached to the connection as "search": a search then reads the rows whose texts hold the
// searched text instead of walking every row of the company. The database file itself is never changed (other
// PCs and the mobile client read and replace it), and nothing of the index reaches the disk.
//
// Each list's index is built on the connection's first search of that list that can use it, kept current by
// TEMP triggers on the connection's own writes, and built again when PRAGMA data_version shows a write by another
// connection. A
// search text shorter than 3 characters, or holding LIKE's wildcards, is read by the LIKE statements alone.
// Either way the statements end with the LIKE conditions, so both forms list exactly the same rows.

// Worker side: readies the index of the list whose table in "search" is `indexTable` ("bill_terms",
// "payment_terms", "job_terms") for `search`; false when the LIKE form has to serve it.
bool prepareSearchIndex(sqlite::Executor& e, const QString& search, const QString& indexTable);

// The MATCH argument that finds the rows whose searched texts contain `search` (case ignored).
QString searchIndexMatch(const QString& search);

// Worker side: the rows of `indexedSql` (which takes the MATCH argument first, then `args`) when the index serves
// `search`, else of `likeSql` with `args`.
sqlite::Rows searchRows(sqlite::Executor& e, const QString& search, const QString& indexTable, const QString& likeSql,
                        const QString& indexedSql, const QVariantList& args);

// The same for a page of the list, whose statements read in the list's order: when the index finds many rows, the
// LIKE form reaches a page's rows after a short walk of the list's order and serves instead, so the index never
// sorts thousands of rows for ten.
sqlite::Rows searchPageRows(sqlite::Executor& e, const QString& search, const QString& indexTable,
                            const QString& likeSql, const QString& indexedSql, const QVariantList& args);

} // namespace larkmend::data
