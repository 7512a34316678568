#pragma once

#include "ui/list_page.h"
#include "ui/page_parts.h"
#include "ui/record_table_model.h"

#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace larkmend::reports {

// A report's table of rows: read-only, no row numbers, in a card; `widths`, `stretched`, `kept` (the money
// columns) and `scrollsSideways` as setListColumns takes them.
template<typename Row, typename Source, typename Signal>
QTableView* reportTable(const Source* source, Signal changed, std::function<const QList<Row>&()> rows,
                        QList<ui::RecordColumn<Row>> columns, const QList<int>& widths, int stretched, QWidget* parent,
                        const QList<int>& kept = {}, bool scrollsSideways = false)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QStringLiteral("reportTable"));
    table->setModel(new ui::RecordTableModel<Row>(source, changed, std::move(rows), std::move(columns), table));
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui::setListColumns(table, widths, stretched, kept, scrollsSideways);
    return table;
}

// The card a report's table (with what goes under it) stands in.
inline QFrame* reportTableCard(const QList<QWidget*>& contents, QWidget* parent)
{
    QFrame* frame = ui::card(parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* content : contents)
        column->addWidget(content, content == contents.first() ? 1 : 0);
    return frame;
}

} // namespace larkmend::reports
