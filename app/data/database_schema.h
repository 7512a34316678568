#pragma once

#include <QString>
#include <QStringList>

namespace larkmend::sqlite {
class Executor;
}

namespace larkmend::data {

// The schema version a database file holds in its user_version once it has the tables below.
constexpr int kDatabaseVersion = 26;

// "CREATE TABLE <table> (...)" with the table's columns and constraints of the current version. `columns`
// names an older shape of the table: only those columns, in the order given, each with its current
// definition.
enum class IfTableExists { Fail, Skip };
QString createTableStatement(const QString& table, IfTableExists ifExists = IfTableExists::Fail);
QString createTableStatement(const QString& table, const QStringList& columns,
                             IfTableExists ifExists = IfTableExists::Fail);

// "ALTER TABLE <table> ADD COLUMN ..." with the column's current definition.
QString addColumnStatement(const QString& table, const QString& column);

// The table's columns of the current version, in order.
QStringList columnNames(const QString& table);

// The tables of the current version, in creation order.
QStringList tableNames();

// The create callback of the open: builds every table of the current version in a new, empty file. The
// version argument is not used; the open stamps the file afterwards.
void onCreateDatabase(sqlite::Executor& db, int version);

} // namespace larkmend::data
