/*
 * Works out a profit and loss statement and turns it into export rows. loadProfitLoss awaits the
 * income totals, the expense totals and the stored parts texts one after another, and has
 * nonBillablePartsCost price the texts on a background thread. The resulting ProfitLoss carries
 * both the lines and their sums, and the naming and sign helpers give its lines and its net their
 * wording.
 */
#include "reports/profit_loss_figures.h"

#include "data/money.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

namespace larkmend::reports {

namespace {

using Json = nlohmann::json;

// The number a part names under `key`: 0 when the key is missing or null; none when it holds anything else.
std::optional<double> partNumber(const Json& part, const char* key)
{
    // A number stored as text, such as "2", is not a JSON number and gives none, which ends the
    // reading of that parts text.
    const auto it = part.find(key);
    if (it == part.end() || it->is_null())
        return 0.0;
    if (!it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// Adds the non-billable parts of one text to `cost`, stopping at the first element it cannot read.
void addPartsOfText(const QString& text, double& cost)
{
    // With exceptions switched off, malformed text gives a discarded value instead of a throw;
    // that value is no array, so the check below covers it too.
    const Json list = Json::parse(text.toStdString(), nullptr, false);
    if (!list.is_array())
        return;
    for (const Json& part : list) {
        if (!part.is_object())
            return;
        const auto billable = part.find("isBillable");
        // A part without the flag counts as billed: it adds nothing, and the loop goes on to the
        // next part.
        if (billable == part.end() || billable->is_null())
            continue;
        if (!billable->is_boolean())
            return;
        if (billable->get<bool>())
            continue;
        const std::optional<double> qty = partNumber(part, "qty");
        const std::optional<double> price = partNumber(part, "price");
        if (!qty || !price)
            return;
        // The quantity is cut towards zero and the price is not: 2.7 at 99.50 adds 2 * 99.50 =
        // 199.00.
        cost += std::trunc(*qty) * *price;
    }
}

} // namespace

double nonBillablePartsCost(const QStringList& partsTexts)
{
    double cost = 0.0;
    for (const QString& text : partsTexts)
        addPartsOfText(text, cost);
    return cost;
}

QCoro::Task<ProfitLoss> loadProfitLoss(data::ReportRepository repository, data::CompanyId companyId, QDate first,
                                       QDate last)
{
    ProfitLoss figures;
    figures.income = co_await repository.paymentTotalsByMode(companyId, first, last);
    figures.expenses = co_await repository.expenseTotalsByCategory(companyId, first, last);
    for (const data::ModeTotal& line : figures.income)
        figures.totalIncome += line.total;
    for (const data::CategoryTotal& line : figures.expenses)
        figures.totalExpenses += line.total;
    // Only the parts reading is guarded. An exception from either await above leaves the coroutine
    // and reaches its caller.
    try {
        auto reading = repository.partsConsumedJson(companyId, first, last);
        const QStringList texts = co_await reading;
        // Thousands of texts over a year: read off the UI thread.
        auto costing = platform::runInBackground<double>([texts] { return nonBillablePartsCost(texts); });
        // Assigned only after both awaits have succeeded, so a failure in either leaves the
        // initial 0.0.
        figures.partsCost = co_await costing;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error reading parts consumed: ") + platform::describeError(error));
    }
    // Stands after the try block so that the total is complete on both paths: expenses of 500 and
    // parts of 200 give 700, or 500 when the parts could not be read.
    figures.totalExpenses += figures.partsCost;
    co_return figures;
}

QString incomeLineName(const data::ModeTotal& line)
{
    // The fallback replaces an absent mode only; a mode that is present but empty stays empty.
    return line.paymentMode.value_or(QStringLiteral("Other"));
}

QString expenseLineName(const data::CategoryTotal& line)
{
    return line.categoryName.value_or(QStringLiteral("Uncategorized"));
}

bool isProfit(double net)
{
    // Comparing paise keeps a tiny floating-point remainder, such as -0.0000001, from turning a
    // balanced period into a loss.
    return data::toPaise(net) >= 0;
}

const QStringList& profitLossExportHeaders()
{
    static const QStringList headers{QStringLiteral("Category"), QStringLiteral("Type"), QStringLiteral("Amount")};
    return headers;
}

QList<QStringList> profitLossExportRows(const ProfitLoss& figures)
{
    const QString income = QStringLiteral("Income");
    const QString expense = QStringLiteral("Expense");
    QList<QStringList> rows;
    for (const data::ModeTotal& line : figures.income)
        rows.append({incomeLineName(line), income, data::amountText(line.total)});
    for (const data::CategoryTotal& line : figures.expenses)
        rows.append({expenseLineName(line), expense, data::amountText(line.total)});
    if (data::isPositiveAmount(figures.partsCost))
        rows.append({QStringLiteral("Parts Consumed (Non-Billable)"), expense, data::amountText(figures.partsCost)});
    const double net = figures.net();
    // The label carries the sign and the type stays blank: a net of -250 becomes "Net Loss" with
    // the amount 250.
    rows.append({QStringLiteral("Net ") + (isProfit(net) ? QStringLiteral("Profit") : QStringLiteral("Loss")),
                 QString(), data::amountText(std::abs(net))});
    return rows;
}

} // namespace larkmend::reports
