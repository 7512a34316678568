#pragma once

#include "data/record_id.h"
#include "data/report_repository.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

// The cost of the parts used on repair jobs that the client is not billed for, from the jobs' stored parts texts: for
// each part whose "isBillable" is false, "qty" cut to a whole number (0 when missing) times "price" (0 when
// missing). A text that is no JSON list, or holds an element that is no object, an "isBillable" that is not true or
// false, or a "qty" or "price" that is no number, ends there: what it added before stays, and the next text is read.
double nonBillablePartsCost(const QStringList& partsTexts);

// What came in and went out over a range of days.
struct ProfitLoss {
    QList<data::ModeTotal> income;
    QList<data::CategoryTotal> expenses;
    double totalIncome = 0.0;
    double partsCost = 0.0;
    // The expenses and the parts cost.
    double totalExpenses = 0.0;

    double net() const { return totalIncome - totalExpenses; }
};

// The income and expense reads fail the load; a failing read of the jobs' parts leaves their cost at 0.
QCoro::Task<ProfitLoss> loadProfitLoss(data::ReportRepository repository, data::CompanyId companyId, QDate first,
                                       QDate last);

// An income line's name: its mode text, "Other" when it has none.
QString incomeLineName(const data::ModeTotal& line);
// An expense line's name: its category's, "Uncategorized" when the category is missing.
QString expenseLineName(const data::CategoryTotal& line);
// Whether a net reads as a profit: 0 or more, in whole paise.
bool isProfit(double net);

const QStringList& profitLossExportHeaders();
// The income lines, the expense lines, the parts cost when above 0, and last the net without its sign.
QList<QStringList> profitLossExportRows(const ProfitLoss& figures);

} // namespace larkmend::reports
