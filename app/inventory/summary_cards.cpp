/*
 * Builds cards in a grid and lays them out again when the width, the number of cards or the column
 * limit changes. Adding a card, setting the limit and resizing all end in place, which returns
 * early when the column count equals m_columns; the first two set m_columns to 0 to get past that
 * test. The index from addCard fits both m_cards and m_values, which grow together.
 */
#include "inventory/summary_cards.h"

#include "ui/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace larkmend::inventory {

namespace {

// The card's icon: the glyph on a square of its colour's pale tint.
class TintedIcon : public QWidget {
public:
    TintedIcon(ui::Glyph glyph, const QColor& color, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_color(color)
    {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A copy, so the glyph below still gets the full colour; an alpha of 30 out of 255 is
        // about 12 percent.
        QColor tint = m_color;
        tint.setAlpha(30);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect(), 8, 8);
        // Ten pixels off each side of 44 leave a square of 24 for the glyph.
        ui::drawGlyph(painter, QRectF(rect()).adjusted(10, 10, -10, -10), m_glyph, m_color);
    }

private:
    ui::Glyph m_glyph;
    QColor m_color;
};

} // namespace

SummaryCards::SummaryCards(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(16);
}

int SummaryCards::columnsFor(int width)
{
    // Three is not among the steps: 849 gives two and 850 gives four. Three columns come about in
    // place, when three cards or a limit of three cap the four.
    return width < 500 ? 1 : width < 850 ? 2 : 4;
}

int SummaryCards::addCard(const QString& title, ui::Glyph glyph, const QColor& tint)
{
    auto* card = new QFrame(this);
    card->setProperty("card", true);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(new TintedIcon(glyph, tint, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* valueLabel = new QLabel(card);
    valueLabel->setObjectName(QStringLiteral("summaryValue"));
    QFont valueFont = valueLabel->font();
    valueFont.setBold(true);
    valueFont.setPointSizeF(valueFont.pointSizeF() * 1.5);
    valueLabel->setFont(valueFont);
    valueLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    m_cards.append(card);
    m_values.append(valueLabel);
    // A fifth card at four columns leaves the count at four, so without this reset place would
    // return before putting the card in the grid.
    m_columns = 0;
    place(columnsFor(width()));
    return int(m_cards.size()) - 1;
}

void SummaryCards::setMaxColumns(int columns)
{
    m_maxColumns = columns;
    m_columns = 0;
    place(columnsFor(width()));
}

void SummaryCards::setValue(int card, const QString& value)
{
    // The index must be one that addCard returned.
    m_values.at(card)->setText(value);
}

QString SummaryCards::value(int card) const
{
    return m_values.at(card)->text();
}

void SummaryCards::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(columnsFor(event->size().width()));
}

void SummaryCards::place(int columns)
{
    // Fewer cards than columns share the whole width.
    columns = std::min({columns, m_maxColumns, std::max(1, int(m_cards.size()))});
    if (columns == m_columns)
        return;
    m_columns = columns;
    // This takes the cards out of the layout but does not delete them.
    for (QWidget* card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Fills row by row: with two columns, card 3 lands in row 1, column 1.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    // Goes through all four possible columns, so those no longer used lose their stretch and take
    // no share of the width.
    for (int column = 0; column < 4; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
}

} // namespace larkmend::inventory
