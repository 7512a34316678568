#pragma once

#include "data/record_id.h"
#include "data/report_repository.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

// The money that came in and went out on one day.
struct Daybook {
    QList<data::PaymentWithClient> receipts;
    QList<data::ExpenseWithCategory> expenses;
    double totalInward = 0.0;
    double totalOutward = 0.0;
};

QCoro::Task<Daybook> loadDaybook(data::ReportRepository repository, data::CompanyId companyId, QDate day);

// "2026-12-14": the day as the daybook names it.
QString daybookDayText(QDate day);
// "Daybook - 2026-12-14".
QString daybookTitle(QDate day);

// A receipt's line: the client's name, else "Unknown"; under it the mode as stored.
QString receiptTitle(const data::PaymentWithClient& receipt);
// An expense's line: the category's name, else "Unknown"; under it the remarks.
QString expenseTitle(const data::ExpenseWithCategory& expense);

const QStringList& daybookExportHeaders();
// The receipts in order, then the expenses, amounts with two decimals.
QList<QStringList> daybookExportRows(const Daybook& daybook);

} // namespace larkmend::reports
