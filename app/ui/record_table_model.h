#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace larkmend::ui {

// A cell's text: the text, or "-" where it is empty.
inline QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// One column of a record table: its header and how a record shows in it.
template<typename Record>
struct RecordColumn {
    QString title;
    std::function<QVariant(const Record&)> text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The text's weight, and its colour for a record (the table's own when none is given or it answers none).
    QFont::Weight weight = QFont::Normal;
    std::function<QColor(const Record&)> color;
    // An icon before the text of every row (none when null).
    QIcon icon;
};

// The table model every list screen binds its QTableView to: the rows a source holds (the page of a paged
// list), in the columns the screen gives. The whole model resets whenever the source says it changed, which a
// page of a few rows makes cheap; the view paints only the rows it shows.
template<typename Record>
class RecordTableModel : public QAbstractTableModel {
public:
    using Rows = std::function<const QList<Record>&()>;

    // `source` emits `changed` whenever `rows` may answer differently.
    template<typename Source, typename Signal>
    RecordTableModel(const Source* source, Signal changed, Rows rows, QList<RecordColumn<Record>> columns,
                     QObject* parent = nullptr)
        : QAbstractTableModel(parent)
        , m_rows(std::move(rows))
        , m_columns(std::move(columns))
    {
        QObject::connect(source, changed, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows().size());
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        const QList<Record>& rows = m_rows();
        if (!index.isValid() || index.row() >= rows.size() || index.column() >= m_columns.size())
            return {};
        const RecordColumn<Record>& column = m_columns.at(index.column());
        if (role == Qt::DisplayRole)
            return column.text(rows.at(index.row()));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(column.alignment);
        if (role == Qt::FontRole && column.weight != QFont::Normal) {
            QFont font;
            font.setWeight(column.weight);
            return font;
        }
        if (role == Qt::DecorationRole && !column.icon.isNull())
            return column.icon;
        if (role == Qt::ForegroundRole && column.color) {
            const QColor color = column.color(rows.at(index.row()));
            return color.isValid() ? QVariant(color) : QVariant();
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        // A column's title stands over its values: amounts' titles to the right.
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_columns.at(section).alignment);
        if (role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return m_columns.at(section).title;
    }

    // Answers anew, after something the columns read besides the rows changed (names read elsewhere).
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    // The record shown in `row`, for the screen's actions on it.
    const Record& recordAt(int row) const { return m_rows().at(row); }

private:
    Rows m_rows;
    QList<RecordColumn<Record>> m_columns;
};

} // namespace larkmend::ui
