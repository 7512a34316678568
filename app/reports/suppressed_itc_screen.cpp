/*
 * Shows the accumulated input tax credit of suppressed sales as a total over a table, with an
 * export and a refresh button. Opening the page and pressing refresh both run the loader, whose
 * result goes to showRows. That method replaces m_rows, the one list behind the total, the table
 * and the export, and then brings the three up to date. The table has no scrolling of its own: it
 * is sized to its rows inside a scrolling body.
 */
#include "reports/suppressed_itc_screen.h"

#include "data/money.h"
#include "reports/gst_figures.h"
#include "reports/report_catalog.h"
#include "reports/whole_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/page_parts.h"
#include "ui/record_table_model.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// The order matters outside this list: the constructor gives the columns their widths, and names
// two of them, by position.
QList<ui::RecordColumn<data::SuppressedItcRow>> suppressedItcColumns()
{
    using Column = ui::RecordColumn<data::SuppressedItcRow>;
    return {
        Column{.title = QStringLiteral("Month"), .text = [](const data::SuppressedItcRow& row) { return row.month; }},
        Column{.title = QStringLiteral("Product"),
               .text = [](const data::SuppressedItcRow& row) { return row.productName; }},
        Column{.title = QStringLiteral("Total Qty Sold (Non-GST)"),
               .text = [](const data::SuppressedItcRow& row) { return QString::number(row.quantity); },
               .alignment = Qt::AlignRight | Qt::AlignVCenter},
        Column{.title = QStringLiteral("Accumulated ITC"),
               .text = [](const data::SuppressedItcRow& row) { return data::shownRupeeText(row.itcAccumulated); },
               .alignment = Qt::AlignRight | Qt::AlignVCenter,
               .weight = QFont::Bold,
               .color = [](const data::SuppressedItcRow&) { return ui::Theme::success; }},
    };
}

} // namespace

SuppressedItcScreen::SuppressedItcScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Suppressed Sales (Accumulated ITC) Report"), parent)
    , m_total(new QLabel(this))
    , m_table(new WholeTable(QStringLiteral("No suppressed sales tracked yet."), this))
{
    // The lambda reads m_rows at the time of the export, so after a refresh the new rows are
    // written without setting the export again.
    setExport(
        suppressedItcExportHeaders(), [this] { return suppressedItcExportRows(m_rows); },
        QStringLiteral("Suppressed Sales ITC Report"));
    QToolButton* refresh = ui::glyphButton(ui::Glyph::Refresh, ui::Theme::text, QString(), this);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setIconSize(QSize(22, 22));
    titleBar()->addTrailingWidget(refresh);
    // Refresh goes through the same load as the opening of the page, so its rows reach showRows by
    // the same path.
    connect(refresh, &QToolButton::clicked, this, &ReportPage::load);

    QVBoxLayout* layout = setScrollingBody();
    // The cards are created as children of the body that scrolls, not of the page, so they move
    // with it.
    QWidget* body = layout->parentWidget();
    QFrame* summary = ui::card(body);
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(20, 16, 20, 16);
    summaryLayout->addWidget(ui::mutedLabel(QStringLiteral("Total Accumulated ITC"), summary));
    m_total->setObjectName(QStringLiteral("totalItc"));
    m_total->setFont(ui::boldFont(m_total->font(), 2.0));
    m_total->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)));
    summaryLayout->addWidget(m_total);
    QLabel* explanation = ui::mutedLabel(
        QStringLiteral("This represents the input tax credit accumulated by selling GST-purchased goods as non-GST "
                       "(suppressed) sales."),
        summary);
    // Without wrapping, the long sentence would ask for its full width on one line and widen the
    // body.
    explanation->setWordWrap(true);
    summaryLayout->addWidget(explanation);
    layout->addWidget(summary);

    QFrame* tableCard = ui::card(body);
    auto* tableLayout = new QVBoxLayout(tableCard);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    // The model reads m_rows by reference and is told of a new list by rowsChanged. The table is
    // its parent and deletes it.
    m_table->view()->setModel(new ui::RecordTableModel<data::SuppressedItcRow>(
        this, &SuppressedItcScreen::rowsChanged, [this]() -> const auto& { return m_rows; }, suppressedItcColumns(),
        m_table));
    // One width for each of the four columns. Indexes 2 and 3 are the quantity and the credit, so
    // moving a column means changing them here too.
    ui::setListColumns(m_table->view(), {110, 240, 200, 160}, 1, {2, 3});
    tableLayout->addWidget(m_table);
    layout->addWidget(tableCard);
    // The stretch takes the spare height, which keeps the two cards at the top when there are few
    // rows.
    layout->addStretch(1);

    setLoader<QList<data::SuppressedItcRow>>(
        [](data::CompanyId company) { return data::ReportRepository().suppressedItcRows(company); },
        [this](QList<data::SuppressedItcRow> rows) { showRows(std::move(rows)); });
    // Showing an empty list before the load gives a zero total, the "no sales" text and a disabled
    // export, instead of blank parts, while the read runs.
    showRows({});
    load();
}

// Takes over a loaded list, also an empty one. The steps are ordered: store the rows, tell the
// model, then measure the table.
void SuppressedItcScreen::showRows(QList<data::SuppressedItcRow> rows)
{
    m_rows = std::move(rows);
    m_total->setText(data::shownRupeeText(totalAccumulatedItc(m_rows)));
    emit rowsChanged();
    // refit counts the model's rows, so it has to come after the signal; before it, the height
    // could be that of the previous list.
    m_table->refit();
    exportButton()->setEnabled(!m_rows.isEmpty());
}

namespace {
// Registered while the program's globals are initialised, so the catalog can open the screen
// without this file being called.
const bool suppressedItcRegistered = registerReportPage(Report::SuppressedItc, &shell::makeScreen<SuppressedItcScreen>);
}

} // namespace larkmend::reports
