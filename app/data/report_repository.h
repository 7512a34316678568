#pragma once

#include "data/app_database.h"
#include "data/billing_records.h"
#include "data/company_records.h"
#include "data/record_id.h"
#include "data/stock_records.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace larkmend::data {

// The condition of a date column on a range of days, with its arguments after those given. The first two terms
// are the range of texts the column's index reads; the last keeps exactly the texts that begin with a day of the
// range (every such text sorts from the first day's text up to, not including, the day after the last).
struct DayRange {
    QString condition;
    QVariantList args;
};

DayRange dayRange(const QString& column, QDate first, QDate last, QVariantList args);

// A payment with the name of its client.
struct PaymentWithClient {
    Payment payment;
    // None when the client row is missing.
    std::optional<QString> clientName;
    // Whether the client is a live client of the payment's company, as the client lists offer them.
    bool clientLive = false;

    static PaymentWithClient fromRow(const sqlite::Row& row);
};

// An expense with the name of its category.
struct ExpenseWithCategory {
    qint64 id = 0;
    double amount = 0.0;
    QString date;
    QString remarks;
    // None when the category row is missing.
    std::optional<QString> categoryName;

    static ExpenseWithCategory fromRow(const sqlite::Row& row);
};

// What one client still owes on its bills.
struct ClientOutstandingRow {
    qint64 clientId = 0;
    QString clientName;
    QString mobileNo;
    double totalInvoiced = 0.0;
    double totalPaid = 0.0;
    double pendingAmount = 0.0;

    static ClientOutstandingRow fromRow(const sqlite::Row& row);
};

// The sum of the payments stored with one mode text.
struct ModeTotal {
    std::optional<QString> paymentMode;
    double total = 0.0;

    static ModeTotal fromRow(const sqlite::Row& row);
};

// The sum of the expenses of one category.
struct CategoryTotal {
    // None when the category row is missing.
    std::optional<QString> categoryName;
    double total = 0.0;

    static CategoryTotal fromRow(const sqlite::Row& row);
};

// A final bill with what its GST needs: its item rows, its client as the client lists offer it (a live client of
// the bill's company) and the amount of its linked repair job.
struct BillForGst {
    Invoice invoice;
    std::vector<InvoiceItem> items;
    // None when the bill's client is not a live client of the company.
    std::optional<QString> clientName;
    QString clientGstin;
    QString clientState;
    // The final bill amount of the linked repair job; none without one.
    std::optional<double> jobAmount;

    static BillForGst fromRow(const sqlite::Row& row);
};

// A sales return with its client as the client lists offer it.
struct SalesReturnWithClient {
    SalesReturn salesReturn;
    // None when the return's client is not a live client of the company.
    std::optional<QString> clientName;
    QString clientGstin;

    static SalesReturnWithClient fromRow(const sqlite::Row& row);
};

// A line of a sales or purchase return, with the GST rate of what it returns: for a sales return the rate of the
// bill's item row of the same product (else the bill's first item row), for a purchase return the rate of its
// purchases row, deleted or not. None when there is nothing to take the rate from.
struct ReturnLineForGst {
    qint64 quantity = 0;
    double refundAmount = 0.0; // per unit
    double gst = 0.0;          // the GST the return took off, as stored
    std::optional<double> sourceRate;

    static ReturnLineForGst fromRow(const sqlite::Row& row);
};

// The taxable value of a range's sales at one GST rate, summed over the lines of its final bills as their tax
// invoices have them (gstBreakdown): each item row at its effective rate, a linked repair job's service charge at
// the bill's rate, each less the bill's discount, and a delivery charge at 0.
struct RateTaxable {
    double rate = 0.0;
    double taxableValue = 0.0;

    // The tax of the sales at the rate, whether charged as CGST and SGST or as IGST.
    double tax() const { return taxableValue * rate / 100; }

    static RateTaxable fromRow(const sqlite::Row& row);
};

// What the GST summaries of a range read: its sales and its live purchases rows by rate, and the lines of its sales
// and purchase returns.
struct GstPeriodData {
    // By rate, lowest first; a rate met only on lines of no value is still there.
    QList<RateTaxable> sales;
    QList<ReturnLineForGst> salesReturnLines;
    // Each row's unit price × quantity at its own rate, by rate as stored, lowest first (a missing rate first).
    QList<RateTaxable> purchases;
    QList<ReturnLineForGst> purchaseReturnLines;
};

// The quantity sold without GST and the input GST it drew, of one product in one month.
struct SuppressedItcRow {
    QString month; // yyyy-MM
    QString productName;
    qint64 quantity = 0;
    double itcAccumulated = 0.0;

    static SuppressedItcRow fromRow(const sqlite::Row& row);
};

// The reads of the report pages. A range of days runs from the first to the last day, both included; a stored date
// counts on the day its text begins with ("2026-12-14" and "2026-12-14T18:30:00" both on 14 December), so a payment
// or an expense typed with a time of day is never lost between two days. Every read answers in SQL in one statement
// over the company's rows of the range (the date indexes take the range), and lets a database error through.
class ReportRepository {
public:
    explicit ReportRepository(AppDatabase& database = AppDatabase::instance());

    // The range's payments, latest date first (then latest recorded first).
    QCoro::Task<QList<PaymentWithClient>> paymentsWithClient(CompanyId companyId, QDate first, QDate last) const;
    // The range's expenses, latest date first.
    QCoro::Task<QList<ExpenseWithCategory>> expensesWithCategory(CompanyId companyId, QDate first, QDate last) const;
    // The live clients that owe at least a paisa on their live, final bills (drafts and deleted bills owe nothing),
    // largest amount first. Opening balances and advances not set against a bill do not count.
    QCoro::Task<QList<ClientOutstandingRow>> clientOutstandingRows(CompanyId companyId) const;
    // The range's payments summed per mode text, as stored (each distinct text one line), by text.
    QCoro::Task<QList<ModeTotal>> paymentTotalsByMode(CompanyId companyId, QDate first, QDate last) const;
    // The range's expenses summed per category, by name.
    QCoro::Task<QList<CategoryTotal>> expenseTotalsByCategory(CompanyId companyId, QDate first, QDate last) const;
    // The parts_consumed texts of the repair jobs created in the range, leaving out empty ones.
    QCoro::Task<QStringList> partsConsumedJson(CompanyId companyId, QDate first, QDate last) const;

    // The range's final bills, newest first, each with its item rows and client. The item rows of the whole range
    // are read in one statement.
    QCoro::Task<QList<BillForGst>> billsForGst(CompanyId companyId, QDate first, QDate last) const;
    // The range's sales returns (by their return date), newest first.
    QCoro::Task<QList<SalesReturnWithClient>> salesReturnsWithClient(CompanyId companyId, QDate first,
                                                                     QDate last) const;
    // The range's live purchases rows, newest first.
    QCoro::Task<QList<Purchase>> purchasesInRange(CompanyId companyId, QDate first, QDate last) const;
    QCoro::Task<GstPeriodData> gstPeriodData(CompanyId companyId, QDate first, QDate last) const;
    // Per month and product, newest month first and then by product name: the item rows of final bills sold at
    // 0 % that drew input GST from taxed purchases. Two products of one name stay apart.
    QCoro::Task<QList<SuppressedItcRow>> suppressedItcRows(CompanyId companyId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
