#include "ui/line_items_table.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

namespace larkmend::ui {

namespace {

QLabel* headerCell(const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    QFont font = boldFont(label->font(), 0.9);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Theme::mutedText)));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setContentsMargins(12, 12, 12, 12);
    return label;
}

QPushButton* stepButton(const QString& text, const QColor& color, const QString& toolTip)
{
    auto* button = new QPushButton(text);
    button->setToolTip(toolTip);
    button->setFixedSize(28, 28);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; padding: 0; border-radius: 14px; }").arg(cssColor(color)));
    return button;
}

} // namespace

QList<LineItemsColumn> productLineColumns(const QString& priceTitle)
{
    return {{.title = {}, .fixedWidth = 120},
            {.title = QStringLiteral("PRODUCT NAME"), .share = 35},
            {.title = QStringLiteral("SERIAL/SKU"), .share = 25, .dropsInNarrowRoom = true},
            {.title = QStringLiteral("QTY"), .alignment = Qt::AlignRight, .fixedWidth = 140},
            {.title = priceTitle, .alignment = Qt::AlignRight, .share = 18},
            {.title = QStringLiteral("TOTAL"), .alignment = Qt::AlignRight, .share = 18}};
}

LineItemsTable::LineItemsTable(QList<LineItemsColumn> columns, QWidget* parent)
    : QScrollArea(parent)
    , m_columns(std::move(columns))
    , m_table(new QWidget)
    , m_grid(new QGridLayout(m_table))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its rows and no taller: a scroll area would take a share of the page's spare height and show the
    // rows in the middle of it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    setWidget(m_table);
    // The cells' sizes settle once they are polished and shown, after the rows were set: the height follows.
    m_table->installEventFilter(this);
    setRows({});
}

void LineItemsTable::setRows(const QList<QList<QWidget*>>& rows)
{
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        // Later, not now: the click that changed the lines may still be running in one of the cells.
        if (QWidget* cell = item->widget(); cell && !m_entryCells.contains(cell)) {
            cell->hide();
            cell->deleteLater();
        }
        delete item;
    }
    int row = 0;
    for (int column = 0; column < m_columns.size(); ++column)
        place(headerCell(m_columns.at(column).title, m_columns.at(column).alignment), row, column);
    for (const QList<QWidget*>& cells : rows) {
        ++row;
        for (int column = 0; column < m_columns.size(); ++column) {
            QWidget* cell = column < cells.size() ? cells.at(column) : nullptr;
            place(cell ? cell : new QWidget, row, column);
        }
    }
    m_entryRow = row + 1;
    placeEntryRow();
    fit();
}

void LineItemsTable::placeEntryRow()
{
    for (int column = 0; column < m_entryCells.size(); ++column) {
        QWidget* cell = m_entryCells.at(column);
        if (m_entryRowShown) {
            place(cell, m_entryRow, column);
        } else {
            m_grid->removeWidget(cell);
            cell->hide();
        }
    }
}

void LineItemsTable::setEntryCells(const QList<QWidget*>& cells)
{
    m_entryCells = cells;
    for (QWidget* cell : cells) {
        cell->setParent(m_table);
        cell->hide();
    }
}

void LineItemsTable::setEntryRowShown(bool shown)
{
    if (shown == m_entryRowShown)
        return;
    m_entryRowShown = shown;
    placeEntryRow();
    fit();
}

void LineItemsTable::setFitsNarrowRoom(bool fits)
{
    m_fitsNarrowRoom = fits;
    fit();
}

bool LineItemsTable::showsFullShape() const
{
    return !m_fitsNarrowRoom || width() >= kFullWidth;
}

QLabel* LineItemsTable::textCell(const QString& text, bool bold, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    if (bold)
        label->setFont(boldFont(label->font()));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setContentsMargins(12, 12, 12, 12);
    label->setWordWrap(true);
    return label;
}

QLabel* LineItemsTable::amountCell(const QString& text, bool bold)
{
    QLabel* label = textCell(text, bold, Qt::AlignRight);
    label->setWordWrap(false);
    return label;
}

QWidget* LineItemsTable::inputCell(QLineEdit* input)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->addWidget(input);
    return cell;
}

QWidget* LineItemsTable::buttonsCell(const QList<QToolButton*>& buttons)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 8, 6, 8);
    for (QToolButton* button : buttons)
        layout->addWidget(button);
    layout->addStretch();
    return cell;
}

QWidget* LineItemsTable::actionsCell(const std::function<void()>& edit, const std::function<void()>& remove,
                                     bool enabled)
{
    QToolButton* editButton = glyphButton(Glyph::Edit, Theme::primary, QStringLiteral("Edit Item"));
    editButton->setObjectName(QStringLiteral("editItem"));
    QToolButton* removeButton = glyphButton(Glyph::Delete, Theme::error, QStringLiteral("Delete Item"));
    removeButton->setObjectName(QStringLiteral("deleteItem"));
    QObject::connect(editButton, &QToolButton::clicked, editButton, edit);
    QObject::connect(removeButton, &QToolButton::clicked, removeButton, remove);
    editButton->setEnabled(enabled);
    removeButton->setEnabled(enabled);
    return buttonsCell({editButton, removeButton});
}

QWidget* LineItemsTable::stepperCell(qint64 quantity, const std::function<void(int delta)>& step, bool enabled)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("lineQuantityStepper"));
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 8, 12, 8);
    QPushButton* minus = stepButton(QStringLiteral("−"), Theme::error, QStringLiteral("Less"));
    minus->setObjectName(QStringLiteral("minus"));
    QPushButton* plus = stepButton(QStringLiteral("+"), Theme::success, QStringLiteral("More"));
    plus->setObjectName(QStringLiteral("plus"));
    auto* count = new QLabel(QString::number(quantity));
    count->setObjectName(QStringLiteral("lineQuantity"));
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(28);
    QObject::connect(minus, &QPushButton::clicked, minus, [step] { step(-1); });
    QObject::connect(plus, &QPushButton::clicked, plus, [step] { step(+1); });
    minus->setEnabled(enabled);
    plus->setEnabled(enabled);
    layout->addStretch();
    layout->addWidget(minus);
    layout->addWidget(count);
    layout->addWidget(plus);
    return cell;
}

void LineItemsTable::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        fit();
}

bool LineItemsTable::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == m_table && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void LineItemsTable::place(QWidget* cell, int row, int column)
{
    m_grid->addWidget(cell, row, column);
    // Shown at once, so the table measures its new rows.
    cell->show();
}

void LineItemsTable::fit()
{
    const bool full = showsFullShape();
    m_table->setMinimumWidth(full ? kFullWidth : 0);
    for (int column = 0; column < m_columns.size(); ++column) {
        const LineItemsColumn& shape = m_columns.at(column);
        const bool dropped = shape.dropsInNarrowRoom && !full;
        m_grid->setColumnMinimumWidth(column, full ? shape.fixedWidth : 0);
        m_grid->setColumnStretch(column, dropped ? 0 : shape.share);
        if (!shape.dropsInNarrowRoom)
            continue;
        for (int row = 0; row < m_grid->rowCount(); ++row)
            if (QLayoutItem* cell = m_grid->itemAtPosition(row, column); cell && cell->widget())
                cell->widget()->setVisible(!dropped);
    }
    m_grid->activate();
    fitHeight();
}

void LineItemsTable::fitHeight()
{
    // As tall as its rows at the width the table gets (wrapped names make rows taller), with room for the
    // sideways scroll bar where the table is wider than its room.
    // The cells take their look (padding, fonts) when polished; measured before that, the rows come out short.
    m_table->ensurePolished();
    m_grid->invalidate();
    const int room = width();
    const int needed = std::max(m_table->minimumWidth(), m_grid->minimumSize().width());
    const int laidOut = std::max(room, needed);
    const int rows =
        m_grid->hasHeightForWidth() ? m_grid->totalHeightForWidth(laidOut) : m_grid->totalSizeHint().height();
    const int scrollBar = needed > room ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(rows + scrollBar);
}

} // namespace larkmend::ui
