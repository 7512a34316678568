/*
 * Shows one month's GSTR-3B figures as two sections, outward supplies and input tax credit, with
 * the net tax below. The loader's period data goes to showData, which reduces it to m_figures and
 * keeps nothing else of it; the labels and the export work from m_figures. The note about
 * purchases without GST has a fixed text, and a load only shows or hides it. Each section is a
 * widget that turns its layout according to its own width.
 */
#include "reports/gstr3b_screen.h"

#include "data/money.h"
#include "platform/clock.h"
#include "reports/month_bar.h"
#include "reports/report_catalog.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/page_parts.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

namespace larkmend::reports {

// A section of the summary: its title, then the taxable value and the tax. From 600 logical pixels the three share
// one line (the title taking half); below, the title stands over the two figures.
class GstFigureSection : public QWidget {
public:
    // Both sections name their labels taxableValue and taxAmount, so a lookup by object name has
    // to go through the section, whose own name tells the two apart.
    GstFigureSection(const QString& title, const QString& name, QWidget* parent)
        : QWidget(parent)
        , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
        , m_taxable(new QLabel(this))
        , m_tax(new QLabel(this))
    {
        setObjectName(name);
        m_layout->setContentsMargins(0, 8, 0, 8);
        auto* heading = ui::boldLabel(title, 1.0, this);
        heading->setWordWrap(true);
        auto* figures = new QWidget(this);
        auto* row = new QHBoxLayout(figures);
        row->setContentsMargins(0, 0, 0, 0);
        // The order of the list puts the taxable value on the left, and comparing pointers picks
        // the caption. The labels start as children of the section and move under figures when
        // addLayout joins their column to its row.
        for (QLabel* value : {m_taxable, m_tax}) {
            value->setFont(ui::boldFont(value->font(), 1.1));
            auto* column = new QVBoxLayout;
            column->addWidget(ui::mutedLabel(
                value == m_taxable ? QStringLiteral("Taxable Value") : QStringLiteral("Tax Amount"), figures));
            column->addWidget(value);
            row->addLayout(column, 1);
        }
        m_taxable->setObjectName(QStringLiteral("taxableValue"));
        m_tax->setObjectName(QStringLiteral("taxAmount"));
        m_layout->addWidget(heading, 1);
        m_layout->addWidget(figures, 1);
    }

    void setFigures(double taxable, double tax)
    {
        m_taxable->setText(data::shownRupeeText(taxable));
        m_tax->setText(data::shownRupeeText(tax));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A width of exactly 600 still gives one line, 599 stacks. Qt returns at once when the
        // direction is already the one asked for, so a resize on the same side of the limit
        // changes nothing here.
        m_layout->setDirection(event->size().width() >= 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }

private:
    QBoxLayout* m_layout;
    QLabel* m_taxable;
    QLabel* m_tax;
};

namespace {

QCoro::Task<data::GstPeriodData> readGstr3bMonth(data::CompanyId company, ReportPeriod month)
{
    // Not a coroutine itself: it passes on the repository's task for the loader to await.
    return data::ReportRepository().gstPeriodData(company, month.start, month.end);
}

QFrame* horizontalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
    return line;
}

} // namespace

Gstr3bScreen::Gstr3bScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("GSTR-3B Summary"), parent)
    , m_monthBar(addMonthBar(platform::Clock::now().date()))
    , m_outward(new GstFigureSection(QStringLiteral("3.1 Outward Supplies (Sales & Credit Notes)"),
                                     QStringLiteral("outwardSupplies"), this))
    , m_itc(new GstFigureSection(QStringLiteral("4. Eligible ITC (Purchases & Debit Notes)"),
                                 QStringLiteral("eligibleItc"), this))
    , m_net(new QLabel(this))
    , m_note(ui::mutedLabel(purchasesWithoutGstNote(), this))
{
    // The figures of the last finished load export also while a newer one runs.
    setExport(
        gstr3bExportHeaders(), [this] { return gstr3bExportRows(m_figures); },
        [this] { return gstr3bExportTitle(period().start); });

    QVBoxLayout* layout = setScrollingBody();
    QWidget* body = layout->parentWidget();
    QFrame* card = ui::card(body);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(20, 16, 20, 16);
    inside->addWidget(ui::boldLabel(QStringLiteral("GSTR-3B Quick Summary"), 1.3, card));
    inside->addWidget(m_outward);
    inside->addWidget(horizontalDivider(card));
    inside->addWidget(m_itc);
    inside->addWidget(horizontalDivider(card));
    auto* netRow = new QHBoxLayout;
    netRow->addWidget(ui::boldLabel(QStringLiteral("Net Tax Liability (Payable)"), 1.1, card), 1);
    m_net->setObjectName(QStringLiteral("netLiability"));
    m_net->setFont(ui::boldFont(m_net->font(), 1.2));
    m_net->setWordWrap(true);
    m_net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    netRow->addWidget(m_net, 1);
    inside->addLayout(netRow);
    layout->addWidget(card);
    m_note->setObjectName(QStringLiteral("purchasesWithoutGst"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    layout->addStretch(1);

    setLoader<data::GstPeriodData>([this](data::CompanyId company) { return readGstr3bMonth(company, period()); },
                                   [this](data::GstPeriodData data) { showData(data); });
    // Empty data first, so that the labels hold text while the first read runs.
    showData({});
    load();
}

void Gstr3bScreen::showData(const data::GstPeriodData& data)
{
    m_figures = gstr3bFigures(data);
    m_outward->setFigures(m_figures.outwardTaxable, m_figures.outwardTax);
    m_itc->setFigures(m_figures.itcTaxable, m_figures.itcTax);
    // Taken once, so that text and colour rest on the same number.
    const double net = m_figures.netLiability();
    m_net->setText(netLiabilityText(net));
    // Only a net above zero counts as tax to pay: 5500 shows in the error colour, while 0 and a
    // credit of -1200 show in the success colour.
    m_net->setStyleSheet(
        QStringLiteral("color: %1;").arg(ui::cssColor(net > 0 ? ui::Theme::error : ui::Theme::success)));
    // Tested on the loaded purchases, which are not kept afterwards, so the note has to be settled
    // here.
    m_note->setVisible(holdsPurchasesWithoutGst(data.purchases));
}

namespace {
// Initialising this constant at program start enters the page among the reports.
const bool gstr3bRegistered = registerReportPage(Report::Gstr3b, &shell::makeScreen<Gstr3bScreen>);
}

} // namespace larkmend::reports
