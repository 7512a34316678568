#pragma once

#include "platform/sqlite/database.h"
#include "platform/sqlite/executor.h"

#include <QString>
#include <QVariantList>

namespace larkmend::data {

// The searched texts of the three longest lists (bills, payments, repair jobs) as FTS5 trigram tables in an
// in-memory database attached to the connection as "search": a search then reads the rows whose texts hold the
// searched text instead of walking every row of the company. The database file itself is never changed (other
// PCs and the mobile client read and replace it), and nothing of the index reaches the disk.
//
// The indexes are built in idle time on the database's worker (after a company's lists have loaded, and again
// after a search found its index missing or out of date), a few thousand rows per job, so the reads asked for
// meanwhile wait for one step at most. They are kept current by TEMP triggers on the connection's own writes and
// built again when PRAGMA data_version shows a write by another connection. Until a list's index is complete and
// current, and for a search text shorter than 3 characters or holding LIKE's wildcards, the LIKE statements
// alone serve. Either way the statements end with the LIKE conditions, so both forms list exactly the same rows.

// Starts building the indexes that are missing or out of date and returns at once; a build under way is left to
// finish.
void buildSearchIndexesInIdleTime(const sqlite::Database& db);

// Whether a search since the last call found its index missing or out of date; the caller starts the build.
bool takeSearchIndexWanted();

// Worker side: whether the index of the list whose table in "search" is `indexTable` ("bill_terms",
// "payment_terms", "job_terms") serves `search`; false when the LIKE form has to.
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
