/*
 * Keeps a table exactly as high as its rows, or shows a text in its place. The owner sets a model
 * on the view and calls refit after each change, since nothing here listens to the model.
 */
#include "reports/whole_table.h"

#include "ui/page_parts.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

namespace larkmend::reports {

WholeTable::WholeTable(const QString& emptyText, QWidget* parent)
    : QStackedWidget(parent)
    , m_view(new QTableView(this))
    , m_empty(ui::mutedLabel(emptyText, this))
{
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(80);
    // The order sets the indexes used by refit: 0 for the text, 1 for the table.
    addWidget(m_empty);
    addWidget(m_view);
    // No model is set yet, so this picks the text and its height.
    refit();
}

void WholeTable::refit()
{
    const int rows = m_view->model() ? m_view->model()->rowCount() : 0;
    setCurrentIndex(rows > 0 ? 1 : 0);
    if (rows == 0) {
        setFixedHeight(m_empty->minimumHeight());
        return;
    }
    // Adds up header, frame, rows and sideways scroll bar. With a header of 24, a frame of 1, 10
    // rows of 30 and a bar of 14 the height is 340. Rows are counted at the default height, so a
    // row made taller would be cut off.
    const int height = m_view->horizontalHeader()->sizeHint().height() + 2 * m_view->frameWidth() +
                       rows * m_view->verticalHeader()->defaultSectionSize() +
                       m_view->horizontalScrollBar()->sizeHint().height();
    setFixedHeight(height);
}

} // namespace larkmend::reports
