/*
 * Shows one pair of widgets in two arrangements, side by side or stacked on a wide area and as
 * tabs on a narrow one. The constructor builds both frames with empty slots, and arrange() moves
 * the same figures and table widgets into the slots of the frame to be shown. Resizing calls
 * arrange() only when the width crosses the limit, so the widgets keep their state and are not
 * moved on every resize.
 */
#include "reports/report_split_view.h"

#include "ui/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

QVBoxLayout* bareColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

} // namespace

ReportSplitView::ReportSplitView(Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_stack(new QStackedLayout(this))
    , m_wideView(new QWidget(this))
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("reportSplitView"));
    auto* figuresSlot = new QWidget(m_wideView);
    m_wideFigures = bareColumn(figuresSlot);
    auto* tableSlot = new QWidget(m_wideView);
    auto* tableColumn = bareColumn(tableSlot);
    if (!m_parts.heading.isEmpty()) {
        QLabel* heading = ui::boldLabel(m_parts.heading, 1.15, tableSlot);
        heading->setObjectName(QStringLiteral("tableHeading"));
        tableColumn->addWidget(heading);
    }
    // The table has a layout of its own, so that it comes back below the heading each time it
    // returns from the tab.
    m_wideTable = new QVBoxLayout;
    m_wideTable->setContentsMargins(0, 0, 0, 0);
    tableColumn->addLayout(m_wideTable, 1);
    if (m_parts.wide == Wide::FiguresBeside) {
        auto* row = new QHBoxLayout(m_wideView);
        row->setContentsMargins(24, 8, 24, 16);
        row->setSpacing(16);
        figuresSlot->setFixedWidth(kBesideWidth);
        m_wideFigures->addStretch();
        row->addWidget(figuresSlot, 0, Qt::AlignTop);
        row->addWidget(tableSlot, 1);
    } else {
        auto* column = bareColumn(m_wideView);
        column->setContentsMargins(24, 8, 24, 16);
        column->addWidget(figuresSlot);
        column->addWidget(tableSlot, 1);
    }

    auto* scroll = new QScrollArea(m_tabs);
    scroll->setObjectName(QStringLiteral("figuresScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* figuresPage = new QWidget;
    m_tabFigures = bareColumn(figuresPage);
    m_tabFigures->setContentsMargins(16, 12, 16, 16);
    m_tabFigures->addStretch();
    scroll->setWidget(figuresPage);
    auto* tablePage = new QWidget(m_tabs);
    m_tabTable = bareColumn(tablePage);
    m_tabTable->setContentsMargins(16, 12, 16, 16);
    m_tabs->addTab(scroll, m_parts.figuresTab);
    m_tabs->addTab(tablePage, m_parts.tableTab);

    m_stack->addWidget(m_wideView);
    m_stack->addWidget(m_tabs);
    // Fills the wide frame first, matching m_tabbed's initial value. The signal sent here comes
    // before anyone outside can connect, so a listener reads the first state from isTabbed().
    arrange(false);
}

void ReportSplitView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool tabbed = event->size().width() < kTabsBelow;
    // At a width of 900 the view is wide, at 899 it is tabbed.
    if (tabbed != m_tabbed)
        arrange(tabbed);
}

// Adding a widget to a layout takes it out of its former layout and gives it the new parent, so
// nothing has to be removed by hand.
void ReportSplitView::arrange(bool tabbed)
{
    // Set before the signal goes out, so that slots asking isTabbed() get the new state.
    m_tabbed = tabbed;
    // The figures go before the stretch that keeps them at the top.
    (tabbed ? m_tabFigures : m_wideFigures)->insertWidget(0, m_parts.figures);
    (tabbed ? m_tabTable : m_wideTable)->addWidget(m_parts.table, 1);
    if (tabbed)
        m_tabs->setCurrentIndex(0);
    m_stack->setCurrentWidget(tabbed ? static_cast<QWidget*>(m_tabs) : m_wideView);
    emit tabbedChanged(tabbed);
}

} // namespace larkmend::reports
