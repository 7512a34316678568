#pragma once

#include "data/report_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

// One line of a GST register: a bill of the sales register, a purchases row of the purchase register.
struct GstRegisterRow {
    QDateTime date;
    QString number;
    QString party;
    QString gstin; // the sales register's only
    double taxableValue = 0.0;
    double cgst = 0.0;
    double sgst = 0.0;
    double igst = 0.0;
    double totalValue = 0.0;
};

// One register row per bill, in the bills' order, each with its tax invoice's figures: a client that is not a live
// client of the company shows as "Unknown" with no state, a client without GSTIN as "URD".
QList<GstRegisterRow> salesRegisterRows(const QList<data::BillForGst>& bills, const QString& companyState);

// One register row per purchases row at its own GST rate. The vendor is the first of `vendorsByName` whose name,
// trimmed and lower-cased, is the seller's; a seller no vendor has is within the company's state.
QList<GstRegisterRow> purchaseRegisterRows(const QList<data::Purchase>& purchases,
                                           const QList<data::Vendor>& vendorsByName, const QString& companyState);

// The sums of the amounts of all rows.
GstRegisterRow registerTotals(const QList<GstRegisterRow>& rows);

const QStringList& salesRegisterExportHeaders();
QList<QStringList> salesRegisterExportRows(const QList<GstRegisterRow>& rows);
const QStringList& purchaseRegisterExportHeaders();
QList<QStringList> purchaseRegisterExportRows(const QList<GstRegisterRow>& rows);

// Purchases entered without GST give no input tax; the pages that add up input tax say so when the period holds
// any such purchase.
bool holdsPurchasesWithoutGst(const QList<data::Purchase>& purchases);
bool holdsPurchasesWithoutGst(const QList<data::RateTaxable>& purchasesByRate);
QString purchasesWithoutGstNote();

// The GSTR-1 figures of a month: the bills to clients with a GSTIN (B2B), the others (B2C), and the credit notes.
struct Gstr1Figures {
    double b2bSales = 0.0;
    double b2cSales = 0.0;
    double creditNotes = 0.0;
};

bool isB2bBill(const data::BillForGst& bill);
Gstr1Figures gstr1Figures(const QList<data::BillForGst>& bills, const QList<data::SalesReturnWithClient>& returns);
// "GSTR-1 Outward Supplies - Mar 2025"
QString gstr1ExportTitle(QDate month);
const QStringList& gstr1ExportHeaders();
// Every bill of the month as a "Sale" line, then every sales return as a "Sales Return" line.
QList<QStringList> gstr1ExportRows(const QList<data::BillForGst>& bills,
                                   const QList<data::SalesReturnWithClient>& returns);

// The GSTR-3B figures of a month: outward supplies less credit notes, eligible input tax less debit notes.
struct Gstr3bFigures {
    double outwardTaxable = 0.0;
    double outwardTax = 0.0;
    double itcTaxable = 0.0;
    double itcTax = 0.0;

    double netLiability() const { return outwardTax - itcTax; }
};

Gstr3bFigures gstr3bFigures(const data::GstPeriodData& data);
// "GSTR-3B Summary - Mar 2025"
QString gstr3bExportTitle(QDate month);
const QStringList& gstr3bExportHeaders();
QList<QStringList> gstr3bExportRows(const Gstr3bFigures& figures);
// "₹90.00" when tax is payable, else "₹0.00 (ITC Carried Forward: ₹50.00)".
QString netLiabilityText(double net);

// "18.0%", "12.5%", "0.0%": a GST rate as the shortest decimal that reads back as it, with at least one decimal.
QString gstRateKey(double rate);

// The output and input tax of one GST rate.
struct TaxRateLine {
    QString rateKey;
    double outputTax = 0.0;
    double inputTax = 0.0;

    double netPayable() const { return outputTax - inputTax; }
};

// One line per rate met in the period (also when its amounts add up to 0), by rate key as text. Output tax is the
// sales' tax by their invoices' rates, less the GST of the sales returns under the rate of the row they return;
// input tax the purchases' tax at their own rate, less the GST of the purchase returns under the rate of their
// purchases row. A return line with nothing to take a rate from counts under "0.0%".
QList<TaxRateLine> taxLiabilityLines(const data::GstPeriodData& data);
TaxRateLine taxLiabilityTotals(const QList<TaxRateLine>& lines);
const QStringList& taxLiabilityExportHeaders();
// The rates' lines, then "TOTAL".
QList<QStringList> taxLiabilityExportRows(const QList<TaxRateLine>& lines);

const QStringList& suppressedItcExportHeaders();
QList<QStringList> suppressedItcExportRows(const QList<data::SuppressedItcRow>& rows);
double totalAccumulatedItc(const QList<data::SuppressedItcRow>& rows);

} // namespace larkmend::reports
