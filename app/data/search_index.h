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
// A list's index is built only once a search of that list needs it: the first search of 3 characters or more
// finds it missing and starts its build in idle time on the database's worker, a few thousand rows per job, so
// the reads asked for meanwhile wait for one step at most. Opening a company builds nothing, and a list that is
// never searched holds no memory for its index. The index covers every company's rows, so a switch of company
// keeps it. An index keeps no positions of its trigrams, which halves its memory (some 7 to 9 MB for a list of
// 100,000 rows) and still finds every row that holds the text.
//
// An index is kept current by TEMP triggers on the connection's own writes. A write by another connection (PRAGMA
// data_version) leaves it out of date: the next build drops it, its triggers with it, and gives its memory back,
// and the next search of its list builds it again. Until a list's index is complete and current, and for a search
// text shorter than 3 characters or holding LIKE's wildcards, the LIKE statements alone serve. Either way the
// statements end with the LIKE conditions, so both forms list exactly the same rows.

// Starts building the index of the list whose table in "search" is `indexTable` ("bill_terms", "payment_terms",
// "job_terms") when it is missing or out of date, and returns at once; a build under way is left to finish.
void buildSearchIndexInIdleTime(const sqlite::Database& db, const QString& indexTable);

// Starts the builds of the indexes that searches since the last call found missing or out of date.
void buildWantedSearchIndexes(const sqlite::Database& db);

// Worker side: whether the index of the list whose table in "search" is `indexTable` serves `search`; false when
// the LIKE form has to (and then, when the index is missing or out of date, the list's build is wanted).
bool prepareSearchIndex(sqlite::Executor& e, const QString& search, const QString& indexTable);

// The MATCH argument that finds the rows whose searched texts contain `search` (case ignored), and possibly some
// that only hold all its trigrams: the statements' LIKE conditions leave those out.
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
