/*
 * Drives the paged GST registers from one base constructor: the sales and the purchase variant
 * differ only in the Look they hand it, with its titles, export functions and fetch coroutine. A
 * load calls fetch with the company, the period and the company's state, and its result goes to
 * showLoad. That keeps the whole period in m_rows, fills the cards, note and pager, and ends in
 * showPage, which cuts m_shown out of m_rows and signals the table. Turning a page runs showPage
 * alone, without a new read, while the export takes m_rows.
 */
#include "reports/gst_register_screen.h"

#include "data/money.h"
#include "data/vendor_repository.h"
#include "platform/clock.h"
#include "reports/report_catalog.h"
#include "reports/report_pager.h"
#include "reports/report_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/page_parts.h"
#include "ui/record_table_model.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// The order here is a contract with the constructor, which passes widths and amount positions by
// index: date, number, party, then GSTIN if shown, then the five amounts. A column added or moved
// here needs the same change there.
QList<ui::RecordColumn<GstRegisterRow>> gstRegisterColumns(const QString& numberTitle, const QString& partyTitle,
                                                           bool showsGstin, const QString& totalTitle)
{
    using Column = ui::RecordColumn<GstRegisterRow>;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The field comes as a pointer to member, copied into the text function, so one helper serves
    // each amount and the column stays valid after this function returns.
    const auto amount = [right](const QString& title, double GstRegisterRow::*field,
                                QFont::Weight weight = QFont::Normal) {
        return Column{.title = title,
                      .text = [field](const GstRegisterRow& row) { return data::shownRupeeText(row.*field); },
                      .alignment = right,
                      .weight = weight};
    };
    QList<Column> columns{
        Column{.title = QStringLiteral("Date"),
               .text =
                   [](const GstRegisterRow& row) {
                       // The moment turns to local time before its day is taken: 20:00 UTC on 31
                       // March is already 01:30 on 1 April in India, so the UTC day would misdate
                       // the line.
                       return QLocale::c().toString(row.date.toLocalTime().date(), QStringLiteral("dd-MM-yyyy"));
                   }},
        Column{.title = numberTitle, .text = [](const GstRegisterRow& row) { return row.number; }},
        Column{.title = partyTitle, .text = [](const GstRegisterRow& row) { return row.party; }},
    };
    if (showsGstin)
        columns.append(
            Column{.title = QStringLiteral("GSTIN"), .text = [](const GstRegisterRow& row) { return row.gstin; }});
    columns << amount(QStringLiteral("Taxable Value"), &GstRegisterRow::taxableValue, QFont::Normal)
            << amount(QStringLiteral("CGST"), &GstRegisterRow::cgst, QFont::Normal)
            << amount(QStringLiteral("SGST"), &GstRegisterRow::sgst, QFont::Normal)
            << amount(QStringLiteral("IGST"), &GstRegisterRow::igst, QFont::Normal)
            << amount(totalTitle, &GstRegisterRow::totalValue, QFont::Bold);
    return columns;
}

QCoro::Task<GstRegisterLoad> readSalesRegister(data::CompanyId company, ReportPeriod period, QString companyState)
{
    auto reading = data::ReportRepository().billsForGst(company, period.start, period.end);
    const QList<data::BillForGst> bills = co_await reading;
    co_return GstRegisterLoad{.rows = salesRegisterRows(bills, companyState)};
}

QCoro::Task<GstRegisterLoad> readPurchaseRegister(data::CompanyId company, ReportPeriod period, QString companyState)
{
    // The vendors are read whole and the purchases by period, and both must be there before the
    // rows can be built. The note stays empty unless the period holds purchases without GST, and
    // showLoad hides an empty note.
    auto readingVendors = data::VendorRepository().getAllVendors(company);
    const QList<data::Vendor> vendors = co_await readingVendors;
    auto reading = data::ReportRepository().purchasesInRange(company, period.start, period.end);
    const QList<data::Purchase> purchases = co_await reading;
    co_return GstRegisterLoad{.rows = purchaseRegisterRows(purchases, vendors, companyState),
                              .note = holdsPurchasesWithoutGst(purchases) ? purchasesWithoutGstNote() : QString()};
}

} // namespace

GstRegisterScreen::GstRegisterScreen(shell::AppScope& scope, Look look, QWidget* parent)
    : ReportPage(scope.session(), look.title, parent)
    , m_cards(new ui::SummaryCards(this))
    , m_note(ui::mutedLabel(QString(), this))
    , m_pager(new ReportPager(this))
{
    addPeriodFilter(ReportPeriod::monthOf(platform::Clock::now().date()));
    // The lambda copies exportRows because look ends with this constructor. It reads m_rows when
    // the export runs, so it sees the latest load and not just the page on show.
    setExport(
        look.exportHeaders, [this, exportRows = look.exportRows] { return exportRows(m_rows); }, look.title);

    QVBoxLayout* layout = setColumnBody();
    QWidget* body = layout->parentWidget();
    // Five amounts side by side need the width of the window the program opens in; narrower, they scroll
    // sideways at a width that shows them whole.
    m_cards->setSidewaysBelow(800);
    const QList<ui::Glyph> glyphs{ui::Glyph::ReceiptLong, ui::Glyph::AccountBalance, ui::Glyph::AccountBalance,
                                  ui::Glyph::SwapHoriz, ui::Glyph::Insights};
    // Card i takes figure i of showLoad, so the titles must keep that order. The fifth, the grand
    // total, gets the success colour, and value() gives a default glyph should there be more
    // titles than glyphs.
    for (qsizetype i = 0; i < look.cardTitles.size(); ++i)
        m_cards->addCard(look.cardTitles.at(i), glyphs.value(i), i == 4 ? ui::Theme::success : ui::Theme::primary);
    layout->addWidget(m_cards);
    m_note->setObjectName(QStringLiteral("registerNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    // Index of the first amount column: with GSTIN the columns before it are 0 to 3, so the
    // amounts are 4 to 8; without it they are 3 to 7. The widths below follow the same split, nine
    // or eight of them.
    const int amounts = look.showsGstin ? 4 : 3;
    // The date and the amounts keep their widths and the other texts give way, so that at the size the program
    // opens in every date and amount shows whole without scrolling sideways.
    QList<int> widths{90, 110, 200};
    if (look.showsGstin)
        widths << 140;
    widths << 115 << 90 << 90 << 90 << 115;
    m_table = reportTable<GstRegisterRow>(
        this, &GstRegisterScreen::shownRowsChanged, [this]() -> const auto& { return m_shown; },
        gstRegisterColumns(look.numberTitle, look.partyTitle, look.showsGstin, look.totalTitle), widths, 2, body,
        {0, amounts, amounts + 1, amounts + 2, amounts + 3, amounts + 4});
    layout->addWidget(reportTableCard({m_table}, body), 1);
    layout->addWidget(m_pager);
    connect(m_pager, &ReportPager::pageChanged, this, &GstRegisterScreen::showPage);

    setLoader<GstRegisterLoad>(
        [this, fetch = look.fetch](data::CompanyId company) {
            // The session may have no current company; the state then goes out as an empty text
            // instead of being read from an unset optional.
            const std::optional<data::Company>& current = session().currentCompany();
            return fetch(company, period(), current ? current->state : QString());
        },
        [this](GstRegisterLoad load) { showLoad(std::move(load)); });
    // An empty load first hides the pager and the note and disables the export, so the page is in
    // a defined state until the first read ends. It uses the export button and the table's getter,
    // so it has to follow their setup.
    showLoad({});
    load();
}

void GstRegisterScreen::showLoad(GstRegisterLoad load)
{
    m_rows = std::move(load.rows);
    const GstRegisterRow totals = registerTotals(m_rows);
    const QList<double> figures{totals.taxableValue, totals.cgst, totals.sgst, totals.igst, totals.totalValue};
    for (qsizetype i = 0; i < figures.size(); ++i)
        m_cards->setValue(int(i), data::shownRupeeText(figures.at(i)));
    m_note->setText(load.note);
    m_note->setVisible(!load.note.isEmpty());
    // The pager must know the new count before showPage asks it which rows to cut.
    m_pager->setRowCount(int(m_rows.size()));
    m_pager->setVisible(!m_rows.isEmpty());
    exportButton()->setEnabled(!m_rows.isEmpty());
    showPage();
}

void GstRegisterScreen::showPage()
{
    // m_shown is replaced before the signal, because the table reads it through its getter.
    m_shown = m_pager->rowsShown(m_rows);
    emit shownRowsChanged();
}

GstSalesRegisterScreen::GstSalesRegisterScreen(shell::AppScope& scope, QWidget* parent)
    : GstRegisterScreen(
          scope,
          {.title = QStringLiteral("GST Sales Register"),
           .cardTitles = {QStringLiteral("Total Taxable"), QStringLiteral("Total CGST"), QStringLiteral("Total SGST"),
                          QStringLiteral("Total IGST"), QStringLiteral("Grand Total")},
           .numberTitle = QStringLiteral("Invoice No"),
           .partyTitle = QStringLiteral("Client Name"),
           .showsGstin = true,
           .totalTitle = QStringLiteral("Invoice Value"),
           .exportHeaders = salesRegisterExportHeaders(),
           .exportRows = &salesRegisterExportRows,
           .fetch = &readSalesRegister},
          parent)
{
}

// Leaves showsGstin at its default false, so the table has eight columns and its amounts begin at
// index 3.
GstPurchaseRegisterScreen::GstPurchaseRegisterScreen(shell::AppScope& scope, QWidget* parent)
    : GstRegisterScreen(scope,
                        {.title = QStringLiteral("GST Purchase Register"),
                         .cardTitles = {QStringLiteral("Total Taxable"), QStringLiteral("Total CGST ITC"),
                                        QStringLiteral("Total SGST ITC"), QStringLiteral("Total IGST ITC"),
                                        QStringLiteral("Grand Total")},
                         .numberTitle = QStringLiteral("Bill/Invoice No"),
                         .partyTitle = QStringLiteral("Supplier/Vendor"),
                         .totalTitle = QStringLiteral("Total Bill Value"),
                         .exportHeaders = purchaseRegisterExportHeaders(),
                         .exportRows = &purchaseRegisterExportRows,
                         .fetch = &readPurchaseRegister},
                        parent)
{
}

namespace {
// Registration is a side effect of initialising these constants at program start; the call
// matters, not the value.
const bool gstSalesRegisterRegistered =
    registerReportPage(Report::GstSalesRegister, &shell::makeScreen<GstSalesRegisterScreen>);
const bool gstPurchaseRegisterRegistered =
    registerReportPage(Report::GstPurchaseRegister, &shell::makeScreen<GstPurchaseRegisterScreen>);
} // namespace

} // namespace larkmend::reports
