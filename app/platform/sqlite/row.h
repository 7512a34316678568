#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <memory>
#include <utility>

namespace larkmend::sqlite {

// One row: column name -> value. SQLite's storage classes stay apart: integers are qlonglong, reals double,
// texts QString, blobs QByteArray and NULL an invalid QVariant. The rows of one result share their column
// list, so a large result costs one value list per row.
class Row {
public:
    Row() = default;
    Row(std::initializer_list<std::pair<QString, QVariant>> values);
    static Row fromMap(const QVariantMap& map);

    QVariant value(const QString& column, const QVariant& fallback = {}) const;
    bool contains(const QString& column) const { return indexOf(column) >= 0; }
    // The position of the column in values(), -1 when absent.
    int indexOf(const QString& column) const;
    // True when the column is absent or holds NULL.
    bool isNull(const QString& column) const;

    void insert(const QString& column, const QVariant& value);
    void remove(const QString& column);

    const QStringList& columns() const;
    const QVariantList& values() const { return m_values; }
    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    QVariantMap toMap() const;

    bool operator==(const Row& other) const;

    // Used by the layer: all rows of one result share `columns`.
    struct Columns {
        QStringList names;
        QHash<QString, int> index;
    };
    Row(std::shared_ptr<const Columns> columns, QVariantList values);
    static std::shared_ptr<const Columns> makeColumns(QStringList names);
    // The column list this row shares with the other rows of its result.
    const std::shared_ptr<const Columns>& sharedColumns() const { return m_columns; }

private:
    // Both refill one row in place while they walk a result.
    friend class Executor;
    friend class RowHandOff;

    std::shared_ptr<const Columns> m_columns;
    QVariantList m_values;
};

using Rows = QList<Row>;

} // namespace larkmend::sqlite

// A row is a shared pointer and a list: both can be moved in memory, which keeps large results cheap to grow.
Q_DECLARE_TYPEINFO(larkmend::sqlite::Row, Q_RELOCATABLE_TYPE);
