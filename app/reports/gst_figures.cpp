/*
 * Computes the figures of the GST reports from repository rows and lays them out as text cells for
 * export. For each report one function builds rows or sums, and another turns them into lines
 * whose cells must match the order of that report's header list. Amounts stay unrounded doubles
 * through the sums and become text only at the end. The functions keep no state between calls
 * apart from the constant header lists, so results depend on the arguments alone. Sales register
 * tax comes from the billing breakdown, while purchase register tax is worked out here from price,
 * quantity and rate.
 */
#include "reports/gst_figures.h"

#include "data/money.h"
#include "documents/gst_breakdown.h"
#include "documents/pdf_document_service.h"
#include "ui/list_page.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace larkmend::reports {

namespace {

// "14-12-2026", the registers' short day.
QString registerShortDay(const QDateTime& moment)
{
    // Converts to local time before taking the date, as the day can differ: 20:00 UTC on the 13th
    // is already the 14th at UTC+5:30. The C locale keeps the digits independent of the user's
    // settings.
    return QLocale::c().toString(moment.toLocalTime().date(), QStringLiteral("dd-MM-yyyy"));
}

QString monthTitle(const QString& prefix, QDate month)
{
    // Only the month and year are shown, so any day of the month gives the same title; the C
    // locale keeps the month name English.
    return prefix + QLocale::c().toString(month, QStringLiteral("MMM yyyy"));
}

QString gstinOrNa(const QString& gstin)
{
    return gstin.isEmpty() ? QStringLiteral("N/A") : gstin;
}

QString gstClientShown(const std::optional<QString>& name)
{
    return name.value_or(QStringLiteral("Unknown"));
}

QStringList registerAmounts(const GstRegisterRow& row)
{
    // These five cells close the lines of both registers, so both header lists must end in the
    // same order: taxable value, CGST, SGST, IGST, total.
    return {data::amountText(row.taxableValue), data::amountText(row.cgst), data::amountText(row.sgst),
            data::amountText(row.igst), data::amountText(row.totalValue)};
}

// Adds `amount` under the rate's key, starting the key at 0.
void addUnderRate(QHash<QString, TaxRateLine>& lines, const QString& key, double output, double input)
{
    // operator[] creates a zeroed line for a new key. The key is also stored in the line because
    // taxLiabilityLines() later takes only the hash's values.
    TaxRateLine& line = lines[key];
    line.rateKey = key;
    line.outputTax += output;
    line.inputTax += input;
}

// A purchase at no rate (or at one that is not a number) gives no input tax.
bool withoutGst(double rate)
{
    // NaN fails every ordered comparison, so the negated form counts it as no rate, where `rate <=
    // 0` would let it through. Negative rates count as well.
    return !(rate > 0);
}

double purchaseTaxable(const data::Purchase& purchase)
{
    return purchase.unitPrice * double(purchase.quantity);
}

double purchaseTax(const data::Purchase& purchase)
{
    // Tax is added on top of the price: 3 units at 100 give 300 taxable, and at 18 percent 54 tax.
    return purchaseTaxable(purchase) * purchase.gstPercentage / 100;
}

billing::GstBreakdown billBreakdown(const data::BillForGst& bill, const QString& companyState)
{
    // The client's state is passed on only when the bill has a client name; otherwise an empty
    // state goes in, whatever the bill's state field holds.
    return billing::gstBreakdown(bill.invoice, bill.items, companyState, bill.clientName ? bill.clientState : QString(),
                                 bill.jobAmount);
}

} // namespace

QList<GstRegisterRow> salesRegisterRows(const QList<data::BillForGst>& bills, const QString& companyState)
{
    QList<GstRegisterRow> rows;
    rows.reserve(bills.size());
    for (const data::BillForGst& bill : bills) {
        const billing::GstTaxLine totals = billBreakdown(bill, companyState).totals();
        // The GSTIN follows the same rule as the state: without a client name it is ignored, and
        // the row shows "URD".
        const QString gstin = bill.clientName ? bill.clientGstin : QString();
        rows.append({.date = bill.invoice.date.moment,
                     .number = bill.invoice.invoiceNumber,
                     .party = gstClientShown(bill.clientName),
                     .gstin = gstin.isEmpty() ? QStringLiteral("URD") : gstin,
                     .taxableValue = totals.taxableValue,
                     .cgst = totals.cgst,
                     .sgst = totals.sgst,
                     .igst = totals.igst,
                     .totalValue = totals.total()});
    }
    return rows;
}

QList<GstRegisterRow> purchaseRegisterRows(const QList<data::Purchase>& purchases,
                                           const QList<data::Vendor>& vendorsByName, const QString& companyState)
{
    // Maps each trimmed, lower-cased vendor name to a state. The contains() check keeps the first
    // vendor of a name, so the order of vendorsByName decides between duplicates.
    QHash<QString, QString> stateOfVendor;
    for (const data::Vendor& vendor : vendorsByName) {
        const QString key = vendor.name.trimmed().toLower();
        if (!stateOfVendor.contains(key))
            stateOfVendor.insert(key, vendor.state);
    }
    QList<GstRegisterRow> rows;
    rows.reserve(purchases.size());
    for (const data::Purchase& purchase : purchases) {
        // A seller without a matching vendor gets an empty state from value(), which then goes
        // into the intra-state test.
        const QString vendorState = stateOfVendor.value(purchase.sellerName.trimmed().toLower());
        const bool intraState = billing::PdfDocumentService::isIntraStateSupply(companyState, vendorState);
        const double taxable = purchaseTaxable(purchase);
        const double tax = purchaseTax(purchase);
        // The whole tax lands either in CGST and SGST, half each, or in IGST. For 300 taxable and
        // 54 tax that is 27 + 27 within the state or 54 IGST across states; the total is 354 both
        // ways. The GSTIN stays empty, as the purchase export has no such column.
        rows.append({.date = purchase.date.moment,
                     .number = purchase.invoiceNo.isEmpty() ? QStringLiteral("N/A") : purchase.invoiceNo,
                     .party = purchase.sellerName.isEmpty() ? QStringLiteral("Unknown") : purchase.sellerName,
                     .taxableValue = taxable,
                     .cgst = intraState ? tax / 2 : 0.0,
                     .sgst = intraState ? tax / 2 : 0.0,
                     .igst = intraState ? 0.0 : tax,
                     .totalValue = taxable + tax});
    }
    return rows;
}

GstRegisterRow registerTotals(const QList<GstRegisterRow>& rows)
{
    // Only the amounts are filled; date, number, party and GSTIN keep their defaults. No rows give
    // a row of zeros.
    GstRegisterRow sum;
    for (const GstRegisterRow& row : rows) {
        sum.taxableValue += row.taxableValue;
        sum.cgst += row.cgst;
        sum.sgst += row.sgst;
        sum.igst += row.igst;
        sum.totalValue += row.totalValue;
    }
    return sum;
}

const QStringList& salesRegisterExportHeaders()
{
    // Four leading columns, then the five of registerAmounts(). A column added here needs its cell
    // in salesRegisterExportRows() at the same place.
    static const QStringList headers{QStringLiteral("Date"),  QStringLiteral("Invoice No"),    QStringLiteral("Client"),
                                     QStringLiteral("GSTIN"), QStringLiteral("Taxable Value"), QStringLiteral("CGST"),
                                     QStringLiteral("SGST"),  QStringLiteral("IGST"),          QStringLiteral("Total")};
    return headers;
}

QList<QStringList> salesRegisterExportRows(const QList<GstRegisterRow>& rows)
{
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const GstRegisterRow& row : rows)
        lines.append(QStringList{ui::shownDay(row.date), row.number, row.party, row.gstin} + registerAmounts(row));
    return lines;
}

const QStringList& purchaseRegisterExportHeaders()
{
    // Has no GSTIN column, so three leading cells come before the five amounts, against four in
    // the sales register.
    static const QStringList headers{QStringLiteral("Date"),
                                     QStringLiteral("Bill/Invoice No"),
                                     QStringLiteral("Supplier/Vendor"),
                                     QStringLiteral("Taxable Value"),
                                     QStringLiteral("CGST"),
                                     QStringLiteral("SGST"),
                                     QStringLiteral("IGST"),
                                     QStringLiteral("Total")};
    return headers;
}

QList<QStringList> purchaseRegisterExportRows(const QList<GstRegisterRow>& rows)
{
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const GstRegisterRow& row : rows)
        lines.append(QStringList{registerShortDay(row.date), row.number, row.party} + registerAmounts(row));
    return lines;
}

bool holdsPurchasesWithoutGst(const QList<data::Purchase>& purchases)
{
    // An empty list gives false, so a period without purchases does not count as holding one
    // without GST.
    return std::any_of(purchases.begin(), purchases.end(),
                       [](const data::Purchase& purchase) { return withoutGst(purchase.gstPercentage); });
}

bool holdsPurchasesWithoutGst(const QList<data::RateTaxable>& purchasesByRate)
{
    // The same test on purchases already summed by rate; one group at a rate of 0 is enough.
    return std::any_of(purchasesByRate.begin(), purchasesByRate.end(),
                       [](const data::RateTaxable& purchases) { return withoutGst(purchases.rate); });
}

QString purchasesWithoutGstNote()
{
    return QStringLiteral("Purchases recorded without GST give no input tax credit here.");
}

bool isB2bBill(const data::BillForGst& bill)
{
    // The name is required too, so a GSTIN on a bill without a client name does not make it B2B.
    // Such a bill falls into B2C in gstr1Figures().
    return bill.clientName && !bill.clientGstin.isEmpty();
}

Gstr1Figures gstr1Figures(const QList<data::BillForGst>& bills, const QList<data::SalesReturnWithClient>& returns)
{
    Gstr1Figures figures;
    // The conditional yields the member itself, so += adds to the chosen sum. Credit notes are
    // kept apart and do not lower the sales: bills of 1000 with a GSTIN and 400 without, plus a
    // refund of 100, give 1000, 400 and 100.
    for (const data::BillForGst& bill : bills)
        (isB2bBill(bill) ? figures.b2bSales : figures.b2cSales) += bill.invoice.totalAmount;
    for (const data::SalesReturnWithClient& salesReturn : returns)
        figures.creditNotes += salesReturn.salesReturn.totalRefund;
    return figures;
}

QString gstr1ExportTitle(QDate month)
{
    return monthTitle(QStringLiteral("GSTR-1 Outward Supplies - "), month);
}

const QStringList& gstr1ExportHeaders()
{
    static const QStringList headers{QStringLiteral("Date"),           QStringLiteral("Type"),
                                     QStringLiteral("Invoice/Ref No"), QStringLiteral("Client"),
                                     QStringLiteral("GSTIN"),          QStringLiteral("Amount")};
    return headers;
}

QList<QStringList> gstr1ExportRows(const QList<data::BillForGst>& bills,
                                   const QList<data::SalesReturnWithClient>& returns)
{
    QList<QStringList> lines;
    lines.reserve(bills.size() + returns.size());
    // A client without a GSTIN shows as "N/A" here, while the sales register writes "URD".
    for (const data::BillForGst& bill : bills)
        lines.append({ui::shownDay(bill.invoice.date.moment), QStringLiteral("Sale"), bill.invoice.invoiceNumber,
                      gstClientShown(bill.clientName), gstinOrNa(bill.clientName ? bill.clientGstin : QString()),
                      data::amountText(bill.invoice.totalAmount)});
    // Refunds keep the sign they are stored with, so the type column is what tells a return from a
    // sale when the amounts are added up.
    for (const data::SalesReturnWithClient& salesReturn : returns)
        lines.append({ui::shownDay(salesReturn.salesReturn.returnDate.moment), QStringLiteral("Sales Return"),
                      QStringLiteral("N/A"), gstClientShown(salesReturn.clientName),
                      gstinOrNa(salesReturn.clientName ? salesReturn.clientGstin : QString()),
                      data::amountText(salesReturn.salesReturn.totalRefund)});
    return lines;
}

Gstr3bFigures gstr3bFigures(const data::GstPeriodData& data)
{
    Gstr3bFigures figures;
    for (const data::RateTaxable& sales : data.sales) {
        figures.outwardTaxable += sales.taxableValue;
        figures.outwardTax += sales.tax();
    }
    // refundAmount is per unit and is multiplied by the quantity, while gst already covers the
    // whole line and is subtracted once. Sales of 1000 with 180 tax, less a return of 2 units at
    // 100 with 36 GST, leave 800 taxable and 144 tax.
    for (const data::ReturnLineForGst& line : data.salesReturnLines) {
        figures.outwardTaxable -= line.refundAmount * double(line.quantity);
        figures.outwardTax -= line.gst;
    }
    for (const data::RateTaxable& purchases : data.purchases) {
        figures.itcTaxable += purchases.taxableValue;
        figures.itcTax += purchases.tax();
    }
    // Purchase returns reduce the input credit in the same way. Nothing is clamped, so returns
    // larger than the period's purchases make the credit negative.
    for (const data::ReturnLineForGst& line : data.purchaseReturnLines) {
        figures.itcTaxable -= line.refundAmount * double(line.quantity);
        figures.itcTax -= line.gst;
    }
    return figures;
}

QString gstr3bExportTitle(QDate month)
{
    return monthTitle(QStringLiteral("GSTR-3B Summary - "), month);
}

const QStringList& gstr3bExportHeaders()
{
    static const QStringList headers{QStringLiteral("Description"), QStringLiteral("Taxable Value"),
                                     QStringLiteral("Tax Amount")};
    return headers;
}

QList<QStringList> gstr3bExportRows(const Gstr3bFigures& figures)
{
    // The net line has no taxable value, and its empty cell keeps the tax in the third column. The
    // net is exported with its sign, unlike in netLiabilityText(), which shows a negative net as
    // credit carried forward.
    return {
        {QStringLiteral("Outward Supplies (Sales)"), data::amountText(figures.outwardTaxable),
         data::amountText(figures.outwardTax)},
        {QStringLiteral("Input Tax Credit (Purchases)"), data::amountText(figures.itcTaxable),
         data::amountText(figures.itcTax)},
        {QStringLiteral("Net Tax Liability"), QString(), data::amountText(figures.netLiability())},
    };
}

QString netLiabilityText(double net)
{
    // A net of exactly 0 also takes the carried-forward form, with a credit of zero. For -50 the
    // sign is dropped, since the words already say it is credit.
    if (net > 0)
        return data::shownRupeeText(net);
    return QStringLiteral("₹0.00 (ITC Carried Forward: ") + data::shownRupeeText(std::abs(net)) + QLatin1Char(')');
}

QString gstRateKey(double rate)
{
    // The shortest form prints 18 as "18", which gains ".0", while 12.5 already has its decimal.
    // Text with an exponent is left alone, as ".0" after it would not be a number. Equal rates
    // give equal text, which lets the key group amounts.
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('%');
}

QList<TaxRateLine> taxLiabilityLines(const data::GstPeriodData& data)
{
    QHash<QString, TaxRateLine> byRate;
    // Each source fills one side and passes 0 for the other; returns go in negated. At 18 percent,
    // sales tax of 180, a sales return of 36 and purchase tax of 90 make one line with output 144,
    // input 90 and net 54.
    for (const data::RateTaxable& sales : data.sales)
        addUnderRate(byRate, gstRateKey(sales.rate), sales.tax(), 0.0);
    for (const data::ReturnLineForGst& line : data.salesReturnLines)
        addUnderRate(byRate, gstRateKey(line.sourceRate.value_or(0.0)), -line.gst, 0.0);
    for (const data::RateTaxable& purchases : data.purchases)
        addUnderRate(byRate, gstRateKey(purchases.rate), 0.0, purchases.tax());
    for (const data::ReturnLineForGst& line : data.purchaseReturnLines)
        addUnderRate(byRate, gstRateKey(line.sourceRate.value_or(0.0)), 0.0, -line.gst);
    QList<TaxRateLine> lines = byRate.values();
    // The hash has no fixed order, so the lines are sorted for a stable result. The keys compare
    // as text, not as numbers: "12.0%", "18.0%" and "28.0%" all come before "5.0%".
    std::sort(lines.begin(), lines.end(),
              [](const TaxRateLine& a, const TaxRateLine& b) { return a.rateKey < b.rateKey; });
    return lines;
}

TaxRateLine taxLiabilityTotals(const QList<TaxRateLine>& lines)
{
    // Expects the rate lines alone; a list that already holds a "TOTAL" line would be counted
    // twice.
    TaxRateLine total{.rateKey = QStringLiteral("TOTAL")};
    for (const TaxRateLine& line : lines) {
        total.outputTax += line.outputTax;
        total.inputTax += line.inputTax;
    }
    return total;
}

const QStringList& taxLiabilityExportHeaders()
{
    static const QStringList headers{QStringLiteral("GST Rate"), QStringLiteral("Output Tax"),
                                     QStringLiteral("Input Tax (ITC)"), QStringLiteral("Net Liability")};
    return headers;
}

QList<QStringList> taxLiabilityExportRows(const QList<TaxRateLine>& lines)
{
    QList<QStringList> rows;
    rows.reserve(lines.size() + 1);
    // The total is joined to a copy of the list, so it gets the same formatting as the rates and
    // the caller's lines stay unchanged. With no rates the export still has its "TOTAL" line, all
    // zeros.
    for (const TaxRateLine& line : lines + QList<TaxRateLine>{taxLiabilityTotals(lines)})
        rows.append({line.rateKey, data::amountText(line.outputTax), data::amountText(line.inputTax),
                     data::amountText(line.netPayable())});
    return rows;
}

const QStringList& suppressedItcExportHeaders()
{
    static const QStringList headers{QStringLiteral("Month"), QStringLiteral("Product"),
                                     QStringLiteral("Qty Sold (Non-GST)"), QStringLiteral("Accumulated ITC")};
    return headers;
}

QList<QStringList> suppressedItcExportRows(const QList<data::SuppressedItcRow>& rows)
{
    QList<QStringList> lines;
    lines.reserve(rows.size());
    // The month goes out as the text the row carries, and the quantity as a plain number without
    // the two decimals of an amount.
    for (const data::SuppressedItcRow& row : rows)
        lines.append({row.month, row.productName, QString::number(row.quantity), data::amountText(row.itcAccumulated)});
    return lines;
}

double totalAccumulatedItc(const QList<data::SuppressedItcRow>& rows)
{
    // Adds the unrounded credits, so the total can differ slightly from the sum of the rounded
    // export cells. No rows give 0.
    double total = 0.0;
    for (const data::SuppressedItcRow& row : rows)
        total += row.itcAccumulated;
    return total;
}

} // namespace larkmend::reports
