/*
 * Lays cards out in a grid inside a scroll area and fits the area's height to them. Adding a card,
 * changing a layout rule or resizing leads to place(), which refills the grid only when the column
 * count or the sideways mode differs from the last one; the setters zero the remembered count to
 * force this. Both place() and setValue() end in fitHeight(). A card's index is its position in
 * two lists that grow together, the frames and their value labels.
 */
#include "ui/summary_cards.h"

#include "ui/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace larkmend::ui {

void drawTintedTile(QPainter& painter, const QRectF& tile, Glyph glyph, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = color;
    tint.setAlpha(30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(tile, 8, 8);
    // Restored before the glyph is drawn, so that the tint brush and the missing pen do not carry
    // over to it.
    painter.restore();
    // The glyph keeps a margin of 10 on a tile of 44.
    const qreal inset = tile.width() * 10 / 44;
    // A square tile of 22 gets an inset of 5, which leaves the glyph a square of 12.
    drawGlyph(painter, tile.adjusted(inset, inset, -inset, -inset), glyph, color);
}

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
        ui::drawTintedTile(painter, rect(), m_glyph, m_color);
    }

private:
    ui::Glyph m_glyph;
    QColor m_color;
};

// The card's figure: large type, made smaller when the figure would not fit the card's width, so that a big
// amount is never cut and widens its card beyond its share of the row only when even the smallest type would not
// fit (the row then scrolls sideways).
class FigureLabel : public QLabel {
public:
    // Both limits are read from the font the label starts with. fit() later replaces that font, so
    // limits read from it afterwards would drift. A font of 10 points gives a range of 7.5 to 15.
    explicit FigureLabel(QWidget* parent)
        : QLabel(parent)
        , m_largest(font().pointSizeF() * 1.5)
        , m_smallest(font().pointSizeF() * 0.75)
    {
        // Ignored keeps the current text's width out of the layout, so only the minimum set by
        // setFigure() holds the card open.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        fit();
    }

    void setFigure(const QString& text)
    {
        setText(text);
        QFont smallest = font();
        smallest.setPointSizeF(m_smallest);
        // Measured at the smallest type and rounded up, so the layout may narrow the card as far
        // as fit() can shrink the figure.
        setMinimumWidth(int(std::ceil(QFontMetricsF(smallest).horizontalAdvance(text))) + margin() * 2);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Starts from the largest size each time, so a figure grows back when its card widens. With
    // limits of 15 and 7.5, a figure that fits at 13.2 points is tried at 15, 14.5, 14 and 13.5
    // and stays at 13.
    void fit()
    {
        QFont sized = font();
        qreal size = m_largest;
        sized.setPointSizeF(size);
        while (size > m_smallest && QFontMetricsF(sized).horizontalAdvance(text()) > contentsRect().width()) {
            size = std::max(m_smallest, size - 0.5);
            sized.setPointSizeF(size);
        }
        // A new font can make the layout resize the label and lead back here; leaving an equal
        // font alone ends that round.
        if (sized != font())
            setFont(sized);
    }

    const qreal m_largest;
    const qreal m_smallest;
};

} // namespace

SummaryCards::SummaryCards(QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_grid(new QGridLayout(m_row))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(16);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    // The scroll area takes ownership of the row here; until now the row has had no parent.
    m_scroll->setWidget(m_row);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SummaryCards::columnsFor(int width)
{
    // Three is not a result here, yet place() can arrive at it with three cards or a maximum of
    // three.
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
    auto* valueLabel = new FigureLabel(card);
    valueLabel->setObjectName(QStringLiteral("summaryValue"));
    texts->addWidget(titleLabel);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    m_cards.append(card);
    m_values.append(valueLabel);
    // Makes place() refill the grid: a fifth card leaves the count at four and would otherwise
    // never be put in.
    m_columns = 0;
    place(width());
    return int(m_cards.size()) - 1;
}

void SummaryCards::setMaxColumns(int columns)
{
    // Must be at least 1, since place() divides by the column count.
    m_maxColumns = columns;
    m_columns = 0;
    place(width());
}

void SummaryCards::setSideBySideFrom(int width)
{
    m_sideBySideFrom = width;
    m_columns = 0;
    place(this->width());
}

void SummaryCards::setSidewaysBelow(int width)
{
    m_sidewaysBelow = width;
    m_columns = 0;
    place(this->width());
}

void SummaryCards::setValue(int card, const QString& value)
{
    // The cast holds because addCard() puts nothing but FigureLabels in this list. The index must
    // be one that addCard() returned.
    static_cast<FigureLabel*>(m_values.at(card))->setFigure(value);
    fitHeight();
}

QString SummaryCards::value(int card) const
{
    return m_values.at(card)->text();
}

void SummaryCards::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void SummaryCards::place(int width)
{
    const int cardCount = std::max(1, int(m_cards.size()));
    const bool sideways = m_sidewaysBelow > 0 && width < m_sidewaysBelow;
    // Fewer cards than columns share the whole width.
    const int gridColumns = m_sideBySideFrom > 0 ? (width >= m_sideBySideFrom ? cardCount : 1)
                                                 : std::min({columnsFor(width), m_maxColumns, cardCount});
    // A sideways limit overrules both other rules: the cards stay in one row and only their width
    // changes. With a limit of 600, five cards at 599 form a row of 5 * 220 + 4 * 16 = 1164
    // pixels; at 600 they share the width.
    const int columns = m_sidewaysBelow > 0 ? cardCount : gridColumns;
    if (columns != m_columns || sideways != m_sideways) {
        m_columns = columns;
        m_sideways = sideways;
        for (QWidget* card : std::as_const(m_cards)) {
            m_grid->removeWidget(card);
            card->setMinimumWidth(sideways ? kSidewaysCardWidth : 0);
            card->setMaximumWidth(sideways ? kSidewaysCardWidth : QWIDGETSIZE_MAX);
        }
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
        for (int column = 0; column < std::max(4, columns); ++column)
            m_grid->setColumnStretch(column, column < columns && !sideways ? 1 : 0);
    }
    fitHeight();
}

// The scroll area takes the height of its cards (wrapped at the width they get) and, when they overflow
// sideways, of its scroll bar.
void SummaryCards::fitHeight()
{
    const int available = width();
    // A row that cannot shrink to the view is measured at its own minimum: 1164 in a view of 599,
    // with the scroll bar's height added below.
    const int rowWidth = std::max(available, m_row->minimumSizeHint().width());
    int height = m_row->hasHeightForWidth() ? m_row->heightForWidth(rowWidth) : m_row->sizeHint().height();
    if (rowWidth > available)
        height += m_scroll->horizontalScrollBar()->sizeHint().height();
    m_scroll->setFixedHeight(std::max(height, 0));
}

} // namespace larkmend::ui
