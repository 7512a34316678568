/*
 * Gathers one day's receipts and expenses into a Daybook with both totals, and turns that value
 * into the text for the page and the export. loadDaybook fetches the two lists and adds them up;
 * the title functions and daybookExportRows then work on the finished value without another query.
 * The export's headers and rows are tied together only by their column order.
 */
#include "reports/daybook.h"

#include "data/money.h"

namespace larkmend::reports {

namespace {

// Stands in for a missing name only; a name that is present but empty stays empty.
const QString kUnknown = QStringLiteral("Unknown");

} // namespace

QCoro::Task<Daybook> loadDaybook(data::ReportRepository repository, data::CompanyId companyId, QDate day)
{
    Daybook daybook;
    // The repository is a by-value parameter, so it lives in the coroutine's frame through both
    // waits. The same day is both ends of the range.
    daybook.receipts = co_await repository.paymentsWithClient(companyId, day, day);
    daybook.expenses = co_await repository.expensesWithCategory(companyId, day, day);
    for (const data::PaymentWithClient& receipt : daybook.receipts)
        daybook.totalInward += receipt.payment.amount;
    for (const data::ExpenseWithCategory& expense : daybook.expenses)
        daybook.totalOutward += expense.amount;
    co_return daybook;
}

QString daybookDayText(QDate day)
{
    return day.toString(Qt::ISODate);
}

QString daybookTitle(QDate day)
{
    return QStringLiteral("Daybook - ") + daybookDayText(day);
}

QString receiptTitle(const data::PaymentWithClient& receipt)
{
    return receipt.clientName.value_or(kUnknown);
}

QString expenseTitle(const data::ExpenseWithCategory& expense)
{
    return expense.categoryName.value_or(kUnknown);
}

const QStringList& daybookExportHeaders()
{
    static const QStringList headers{QStringLiteral("Type"), QStringLiteral("Description"), QStringLiteral("Details"),
                                     QStringLiteral("Amount")};
    return headers;
}

QList<QStringList> daybookExportRows(const Daybook& daybook)
{
    QList<QStringList> rows;
    rows.reserve(daybook.receipts.size() + daybook.expenses.size());
    // Cells follow daybookExportHeaders(): type, description, details, amount.
    for (const data::PaymentWithClient& receipt : daybook.receipts)
        rows.append({QStringLiteral("Receipt"), receiptTitle(receipt), receipt.payment.paymentMode,
                     data::amountText(receipt.payment.amount)});
    for (const data::ExpenseWithCategory& expense : daybook.expenses)
        rows.append(
            {QStringLiteral("Expense"), expenseTitle(expense), expense.remarks, data::amountText(expense.amount)});
    return rows;
}

} // namespace larkmend::reports
