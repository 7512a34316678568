#pragma once

#include "ui/icons.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace larkmend::inventory {

// A row of summary cards (icon on a tinted square, title, large value) sharing the width they are given: one
// column below 500 logical pixels, two below 850, four from 850, 16 apart.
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

    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);

    QGridLayout* m_grid;
    QList<QWidget*> m_cards;
    QList<QLabel*> m_values;
    int m_columns = 0;
    int m_maxColumns = 4;
};

} // namespace larkmend::inventory
