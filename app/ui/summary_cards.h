#pragma once

#include "ui/icons.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPainter;
class QRectF;
class QScrollArea;

namespace larkmend::ui {

// The icon of a card: a rounded tile of the colour's pale tint with the glyph on it, in the colour.
void drawTintedTile(QPainter& painter, const QRectF& tile, Glyph glyph, const QColor& color);

// A row of summary cards (icon on a tinted square, title, large value) sharing the width they are given: one
// column below 500 logical pixels, two below 850, four from 850, 16 apart. A list may instead keep its cards in
// one row: side by side down to a width, below it a sideways-scrolling row of cards of a fixed width.
class SummaryCards : public QWidget {
    Q_OBJECT
public:
    explicit SummaryCards(QWidget* parent = nullptr);

    // Adds a card; returns its index for setValue.
    int addCard(const QString& title, ui::Glyph glyph, const QColor& tint);
    void setValue(int card, const QString& value);
    QString value(int card) const;
    int columns() const { return m_columns; }
    // At most this many cards side by side (a row of two cards shares the width in halves).
    void setMaxColumns(int columns);
    // Below this width the cards form a sideways-scrolling row of kSidewaysCardWidth cards; from it they share
    // the width side by side, however many there are.
    void setSidewaysBelow(int width);
    bool isSideways() const { return m_sideways; }
    // From this width all cards stand side by side, below it one below the other (in place of the grid rule).
    void setSideBySideFrom(int width);

    static constexpr int kSidewaysCardWidth = 220;

    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);
    void fitHeight();

    QScrollArea* m_scroll;
    QWidget* m_row;
    QGridLayout* m_grid;
    QList<QWidget*> m_cards;
    QList<QLabel*> m_values;
    int m_columns = 0;
    int m_maxColumns = 4;
    int m_sidewaysBelow = 0;
    int m_sideBySideFrom = 0;
    bool m_sideways = false;
};

} // namespace larkmend::ui
