/*
 * Draws the hub's report cards, lays them out in a grid that reflows with the width, and opens a
 * report's page when its card is clicked. The screen builds one heading and one grid for each
 * catalog group, and the grid positions its cards by hand instead of through a Qt layout. A click
 * passes the card's report to open(), which looks up the page factory and pushes the new page onto
 * the enclosing navigator. The same lookup decides at construction whether a card is enabled.
 */
#include "reports/reports_hub_screen.h"

#include "shell/app_scope.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/navigator.h"
#include "ui/page_parts.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace larkmend::reports {

ReportHubCardButton::ReportHubCardButton(ReportHubCard card, QWidget* parent)
    : QAbstractButton(parent)
    , m_card(std::move(card))
{
    setObjectName(QStringLiteral("reportCard"));
    // Painting reads m_card and not the button's text; the text is set so that assistive tools
    // have a name for the button.
    setText(m_card.title);
    setAccessibleDescription(m_card.subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ReportHubCardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A report without a page yet is drawn faded.
    if (!isEnabled())
        painter.setOpacity(0.45);
    // Half a pixel inwards on each side puts the centre of the 1-wide pen in the middle of a
    // pixel, so the antialiased border stays sharp and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool lit = isEnabled() && (underMouse() || hasFocus() || isDown());
    painter.setPen(QPen(lit ? ui::Theme::primary : ui::Theme::border, 1));
    painter.setBrush(isDown() ? ui::Theme::fieldFill : ui::Theme::card);
    painter.drawRoundedRect(frame, ui::Theme::cornerRadius, ui::Theme::cornerRadius);

    constexpr int kPadding = 16;
    constexpr int kTile = 44;
    constexpr int kChevron = 20;
    const QRectF tile(kPadding, (height() - kTile) / 2.0, kTile, kTile);
    ui::drawTintedTile(painter, tile, m_card.icon, m_card.colour);
    ui::drawGlyph(painter, QRectF(width() - kPadding - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron),
                  ui::Glyph::ChevronRight, ui::Theme::mutedText);

    const int textLeft = kPadding + kTile + 12;
    // What remains between the tile and the chevron: on a card 350 wide the text starts at 72 and
    // gets 350 - 72 - 16 - 20 - 8 = 234. The clamp keeps the width from going negative on a very
    // narrow card.
    const int textWidth = std::max(0, width() - textLeft - kPadding - kChevron - 8);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.1);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(font());
    const int textHeight = titleMetrics.height() + 4 + subtitleMetrics.height();
    const int top = (height() - textHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(ui::Theme::text);
    painter.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_card.title, Qt::ElideRight, textWidth));
    painter.setFont(font());
    painter.setPen(ui::Theme::mutedText);
    painter.drawText(QRect(textLeft, top + titleMetrics.height() + 4, textWidth, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_card.subtitle, Qt::ElideRight, textWidth));
}

void ReportHubCardButton::keyPressEvent(QKeyEvent* event)
{
    // The base class presses the button on Space, so Enter and Return are handled here. click()
    // does nothing on a disabled button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

ReportCardGrid::ReportCardGrid(QWidget* parent)
    : QWidget(parent)
{
    // The height is set by place(), so the surrounding layout must not stretch or squeeze the grid
    // vertically.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ReportCardGrid::addCard(QWidget* card)
{
    // Takes over the card. Qt leaves a child hidden when it is added to a parent already on
    // screen, so cards are to be added before the grid is first shown, as the hub does.
    card->setParent(this);
    m_cards.append(card);
    place(width());
}

void ReportCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void ReportCardGrid::place(int width)
{
    // As many cells as fit at most kMaxCellWidth each, sharing the width.
    m_columns = std::max(1, int(std::ceil(double(width + kSpacing) / (kMaxCellWidth + kSpacing))));
    // Width 1000: ceil(1016 / 366) gives 3 columns, the cells are (1000 - 32) / 3 = 322.67 wide
    // and 322.67 / 2.6, rounded to 124, high. At 350 there is one column, at 351 there are two.
    const double cellWidth = std::max(0.0, double(width - kSpacing * (m_columns - 1)) / m_columns);
    const int cellHeight = int(std::round(cellWidth / kWidthToHeight));
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        // Both edges are rounded from the exact position rather than adding up rounded widths, so
        // errors don't accumulate: at width 1000 the cells span 0 to 323, 339 to 661 and 677 to
        // 1000.
        const int left = int(std::round(column * (cellWidth + kSpacing)));
        const int right = int(std::round(column * (cellWidth + kSpacing) + cellWidth));
        m_cards[i]->setGeometry(left, row * (cellHeight + kSpacing), right - left, cellHeight);
    }
    // Division rounded up: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows, and with cells 124 high
    // the grid is 3 * 124 + 2 * 16 = 404 high.
    const int rows = (int(m_cards.size()) + m_columns - 1) / m_columns;
    // The height follows from the width alone, so fixing it settles at once.
    setFixedHeight(rows == 0 ? 0 : rows * cellHeight + (rows - 1) * kSpacing);
}

ReportsHubScreen::ReportsHubScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("reportsHub"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);
    for (const ReportHubGroup& group : reportHubGroups()) {
        QLabel* heading = ui::boldLabel(group.title, 1.15, content);
        heading->setObjectName(QStringLiteral("reportGroup"));
        column->addSpacing(8);
        column->addWidget(heading);
        auto* grid = new ReportCardGrid(content);
        for (const ReportHubCard& card : group.cards) {
            auto* button = new ReportHubCardButton(card);
            button->setEnabled(reportPageFactory(card.report) != nullptr);
            // Copied for the lambda, which runs long after the loop's reference has gone.
            const Report report = card.report;
            connect(button, &QAbstractButton::clicked, this, [this, report] { open(report); });
            grid->addCard(button);
        }
        column->addWidget(grid);
    }
    column->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reportsHubScroll"));
    scroll->setWidget(content);
    // The content takes the viewport's width, which is what makes the grids reflow; with no
    // horizontal bar, they must fit that width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(8);
    auto* header = ui::listPageHeader(QStringLiteral("Reports Hub"), QString(), {}, this);
    header->setContentsMargins(24, 0, 24, 0);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);
}

void ReportsHubScreen::open(Report report)
{
    // Looked up again at the click; without a factory or an enclosing navigator the click has no
    // effect.
    const shell::PageFactory factory = reportPageFactory(report);
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (!factory || !navigator)
        return;
    navigator->push(factory(m_scope));
}

} // namespace larkmend::reports
