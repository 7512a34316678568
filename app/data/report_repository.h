#pragma once

#include "data/app_database.h"
#include "data/billing_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace larkmend::data {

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

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
