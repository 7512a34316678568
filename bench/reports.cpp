// The reports on a large shop:
// - the report pages' loads, each beside the same statements on the bare C API on the same file in the same run:
//   the daybook of a busy day, the payment modes and the profit and loss of a month and of a year (the figures
//   included), and the clients that owe; the GST sales register of a month and a year, GSTR-1 and GSTR-3B of a
//   month, the tax liability of a year and the suppressed sales of all months;
// - the reports section opened on its hub, as the shell builds it for "reports";
// - the exports' worker part: the CSV text of 100,000 rows and the PDF of 5,000 rows, in the shape of a daybook.
//
//     bench_reports [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop of a twentieth of the full size is built in a temporary folder first. A third of the
// large company's repair jobs are given parts (one not billed), so the parts cost has texts to read.

#include "bare_rows.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "data/app_database.h"
#include "data/business_repository.h"
#include "data/operations_report_repository.h"
#include "data/report_repository.h"
#include "data/repository_queries.h"
#include "platform/background_task.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_fonts.h"
#include "reports/daybook.h"
#include "reports/export_progress.h"
#include "reports/gst_figures.h"
#include "reports/job_figures.h"
#include "reports/payment_mode_figures.h"
#include "reports/profit_loss_figures.h"
#include "reports/report_csv.h"
#include "reports/report_exporter.h"
#include "reports/report_pdf.h"
#include "reports/reports_section.h"
#include "reports/serial_timeline.h"
#include "reports/stock_summary.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

bench::LoggedInShop g_shop;

// What the report reads run on: the latest day with payments and a bare connection to the same file.
struct ReadShop {
    // The last day of every range the reports read. Invalid when the company has no payments: MAX
    // over no rows still gives one row, and its null turns into a text that parses to no date.
    QDate lastDay;
    // Opened read-only by prepareReads and closed by main after the benchmarks have run. Only
    // compare reads through it.
    sqlite3* bare = nullptr;
};
// Filled once in main's setup callback before any benchmark is registered; the benchmarks only
// read it after that.
ReadShop g_reads;

// One statement of a load as the bare side runs it: the SQL and what it binds.
struct BareRead {
    // Not owned. The statements passed here are string literals, which live as long as the
    // program.
    const char* sql;
    // Bound by position, so the count and order must follow the question marks in the SQL.
    std::vector<BareArg> args;
};

// Gives a day as 2026-12-14. In this form text order is date order, which the statements rely on
// when they compare dates with >=, < and BETWEEN.
std::string dayArg(QDate day)
{
    return day.toString(Qt::ISODate).toStdString();
}

// The arguments of a range of days after the company: the index's range, then the days themselves.
std::vector<BareArg> rangeArgs(QDate first, QDate last)
{
    // For the single day 2026-12-14 this gives the company, 2026-12-14, 2026-12-15, 2026-12-14,
    // 2026-12-14. The second bound is the next day and is exclusive, because a stored text with a
    // time, such as 2026-12-14T18:30, sorts after the bare 2026-12-14 and a bound of <= last would
    // drop it. A statement that uses these arguments needs its five placeholders in this order.
    return {sqlite3_int64(g_shop.companyId), dayArg(first), dayArg(last.addDays(1)), dayArg(first), dayArg(last)};
}

// The left join keeps a payment that has no client. client_live is 1 only for a client of the same
// company that is not deleted, and null when no client was found, so a name can come back for a
// client that is not live. The comparison of the plain date column can use an index, while the
// substr test, which cannot, settles the exact days.
const char* const kPaymentsWithClient =
    "SELECT p.*, c.name AS client_name, (c.company_id = p.company_id AND c.is_deleted = 0) AS client_live "
    "FROM payments p LEFT JOIN clients c ON c.id = p.client_id "
    "WHERE p.company_id = ? AND p.date >= ? AND p.date < ? AND substr(p.date, 1, 10) BETWEEN ? AND ? "
    "ORDER BY p.date DESC, p.created_at DESC, p.id DESC";
// An expense whose category is missing stays in the result with a null category_name.
const char* const kExpensesWithCategory =
    "SELECT e.*, c.name AS category_name FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
    "WHERE e.company_id = ? AND e.date >= ? AND e.date < ? AND substr(e.date, 1, 10) BETWEEN ? AND ? "
    "ORDER BY e.date DESC, e.id DESC";
// Sums inside SQLite, so the result has one row for each payment mode rather than one for each
// payment as in kPaymentsWithClient.
const char* const kPaymentTotals =
    "SELECT payment_mode, SUM(amount) AS total FROM payments "
    "WHERE company_id = ? AND date >= ? AND date < ? AND substr(date, 1, 10) BETWEEN ? AND ? "
    "GROUP BY payment_mode ORDER BY payment_mode";
// Groups by the category's id and not its name, so two categories of the same name stay two rows.
// Expenses without a category_id form one group with a null name.
const char* const kExpenseTotals =
    "SELECT c.name AS category_name, SUM(e.amount) AS total "
    "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
    "WHERE e.company_id = ? AND e.date >= ? AND e.date < ? AND substr(e.date, 1, 10) BETWEEN ? AND ? "
    "GROUP BY e.category_id ORDER BY category_name";
// Picks jobs by the day they were created. Null and empty texts are left out, so only jobs that
// have something in parts_consumed cost a row; prepareReads makes sure there are some.
const char* const kPartsTexts =
    "SELECT parts_consumed FROM inward_entries "
    "WHERE company_id = ? AND created_at >= ? AND created_at < ? AND substr(created_at, 1, 10) BETWEEN ? AND ? "
    "AND parts_consumed IS NOT NULL AND parts_consumed != ''";
// Sums the invoices by client first and joins the clients afterwards, so each client is looked up
// once per sum and not once per invoice. Both amounts are rounded to hundredths before they are
// compared: 100 invoiced and 99.999999 paid give 10000 on both sides, so a floating-point
// remainder is not listed as a debt. The company is bound twice, once for the invoices and once
// for the clients.
const char* const kOutstanding =
    "SELECT c.id AS client_id, c.name AS client_name, c.mobile AS mobile_no, b.total_invoiced, b.total_paid, "
    "b.total_invoiced - b.total_paid AS pending_amount "
    "FROM (SELECT client_id, SUM(total_amount) AS total_invoiced, SUM(paid_amount) AS total_paid FROM invoices "
    "WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0 GROUP BY client_id) b "
    "JOIN clients c ON c.id = b.client_id WHERE c.company_id = ? AND c.is_deleted = 0 "
    "AND ROUND(b.total_invoiced * 100) > ROUND(b.total_paid * 100) ORDER BY pending_amount DESC, c.name, c.id";

// Times the bare statements, then the load, once per iteration, and reports both and their ratio.
void compare(benchmark::State& state, const std::vector<BareRead>& bare, const std::function<size_t()>& load)
{
    // Both sides run in every iteration, the bare one first, so the ratio compares times taken
    // close together. Only the load's time becomes the iteration's time.
    for (auto _ : state) {
        auto start = Clock::now();
        // Adds up the rows of all the bare statements, while the load returns a count of its own
        // choosing, often of finished lines. bare_rows and rows show how much work each side did
        // and need not be equal.
        size_t bareRows = 0;
        for (const BareRead& read : bare)
            bareRows += bareQuery(g_reads.bare, read.sql, read.args);
        const double bareMs = millisecondsSince(start);
        start = Clock::now();
        const size_t rows = load();
        const double ms = millisecondsSince(start);
        // SetIterationTime takes seconds, hence the division of the milliseconds.
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
        state.counters["bare_ms"] = bareMs;
        // 12 ms for the load against 8 ms for the bare statements gives 1.5. The counters are
        // assigned and not added up, so they show the last iteration's values.
        state.counters["ratio"] = ms / bareMs;
        state.counters["rows"] = double(rows);
        state.counters["bare_rows"] = double(bareRows);
    }
}

void Daybook(benchmark::State& state)
{
    // Made outside the measured lambda, so constructing it is not part of the load's time.
    const data::ReportRepository repository;
    const QDate day = g_reads.lastDay;
    // The same day is both ends of the range, which rangeArgs turns into that day up to the start
    // of the next.
    compare(state, {{kPaymentsWithClient, rangeArgs(day, day)}, {kExpensesWithCategory, rangeArgs(day, day)}}, [&] {
        const reports::Daybook daybook = QCoro::waitFor(reports::loadDaybook(repository, g_shop.companyId, day));
        // Building the export rows happens inside the timed lambda, so the figure covers the read
        // and the shaping of the daybook. The bare side has no counterpart for the shaping.
        return size_t(reports::daybookExportRows(daybook).size());
    });
}

void PaymentModes(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    // Both ends belong to the range, so 30 days go back 29: a last day of 2026-12-30 gives a first
    // day of 2026-12-01.
    const QDate first = g_reads.lastDay.addDays(1 - days);
    const QDate last = g_reads.lastDay;
    compare(state, {{kPaymentsWithClient, rangeArgs(first, last)}}, [&] {
        const QList<data::PaymentWithClient> payments =
            QCoro::waitFor(repository.paymentsWithClient(g_shop.companyId, first, last));
        // The total is handed to DoNotOptimize because nothing else uses it, and the compiler
        // could otherwise drop the work being measured.
        benchmark::DoNotOptimize(reports::paymentModeTotals(payments).total);
        return size_t(payments.size());
    });
}

void ProfitLoss(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = g_reads.lastDay.addDays(1 - days);
    const QDate last = g_reads.lastDay;
    // The three statements stand for the three reads of the profit and loss: income by payment
    // mode, expenses by category and the parts texts. The texts are counted in bare_rows, but rows
    // holds only the income and expense lines.
    compare(state,
            {{kPaymentTotals, rangeArgs(first, last)},
             {kExpenseTotals, rangeArgs(first, last)},
             {kPartsTexts, rangeArgs(first, last)}},
            [&] {
                const reports::ProfitLoss figures =
                    QCoro::waitFor(reports::loadProfitLoss(repository, g_shop.companyId, first, last));
                // The net figure is otherwise unused; this keeps its calculation in the measured
                // time.
                benchmark::DoNotOptimize(figures.net());
                return size_t(figures.income.size() + figures.expenses.size());
            });
}

void ClientOutstanding(benchmark::State& state)
{
    const data::ReportRepository repository;
    const sqlite3_int64 company = g_shop.companyId;
    // kOutstanding has two company placeholders and no dates, so rangeArgs does not fit here.
    compare(state, {{kOutstanding, {company, company}}},
            [&] { return size_t(QCoro::waitFor(repository.clientOutstandingRows(company)).size()); });
}

// The GST reports: the bills of a range with their item rows (two statements), or its sales and purchases summed by
// rate with the returns' lines and the rates they go under; and the suppressed sales of all months.
const char* const kGstBills =
    "SELECT i.*, c.id AS client_found, c.name AS client_name, c.gstin AS client_gstin, c.state AS client_state, "
    "j.id AS job_found, j.final_bill_amount AS job_amount FROM invoices i "
    "LEFT JOIN clients c ON c.id = i.client_id AND c.company_id = i.company_id AND c.is_deleted = 0 "
    "LEFT JOIN inward_entries j ON j.id = CASE "
    "WHEN i.inward_id IS NOT NULL THEN (SELECT e.id FROM inward_entries e WHERE e.id = i.inward_id AND "
    "e.company_id = i.company_id) "
    "WHEN i.job_id IS NOT NULL AND i.job_id != '' THEN (SELECT e.id FROM inward_entries e WHERE e.company_id = "
    "i.company_id AND e.job_id = i.job_id ORDER BY e.created_at DESC LIMIT 1) END "
    "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 AND i.date >= ? AND i.date < ? "
    "AND substr(i.date, 1, 10) BETWEEN ? AND ? ORDER BY i.date DESC, i.id DESC";
// Uses the same conditions and bill order as kGstBills, with the item id last, so the items of one
// bill arrive together and in the order of the bills. A bill without items has no row here. A
// change to the filter of one statement belongs in the other too.
const char* const kGstBillItems =
    "SELECT ii.* FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id "
    "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 AND i.date >= ? AND i.date < ? "
    "AND substr(i.date, 1, 10) BETWEEN ? AND ? ORDER BY i.date DESC, i.id DESC, ii.id";
// Joins three sources and sums them by rate: item rows, the amount of a bill's repair job, and
// delivery charges at rate 0. An item uses its own percentage when above 0, otherwise the bill's,
// otherwise 0. The bill's discount lowers items and jobs but not delivery: 2 at 500 with 10
// percent off count 900. Dividing by 100.0 keeps the fraction that whole-number division would
// lose. Each part has its own five placeholders, 15 in all.
const char* const kGstSalesByRate =
    "SELECT rate, SUM(taxable) AS taxable_value FROM ("
    "SELECT (CASE WHEN ii.gst_percentage > 0 THEN ii.gst_percentage ELSE COALESCE(i.tax_percentage, 0) END) AS rate, "
    "(COALESCE(ii.quantity * ii.unit_price, 0) * (1 - COALESCE(i.discount_percentage, 0) / 100.0)) AS taxable "
    "FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id WHERE i.company_id = ? AND i.is_deleted = 0 "
    "AND i.is_draft = 0 AND i.date >= ? AND i.date < ? AND substr(i.date, 1, 10) BETWEEN ? AND ? "
    "UNION ALL SELECT COALESCE(i.tax_percentage, 0), "
    "(COALESCE(j.final_bill_amount, 0) * (1 - COALESCE(i.discount_percentage, 0) / 100.0)) "
    "FROM invoices i JOIN inward_entries j ON j.id = CASE "
    "WHEN i.inward_id IS NOT NULL THEN (SELECT e.id FROM inward_entries e WHERE e.id = i.inward_id AND "
    "e.company_id = i.company_id) "
    "WHEN i.job_id IS NOT NULL AND i.job_id != '' THEN (SELECT e.id FROM inward_entries e WHERE e.company_id = "
    "i.company_id AND e.job_id = i.job_id ORDER BY e.created_at DESC LIMIT 1) END "
    "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 AND i.date >= ? AND i.date < ? "
    "AND substr(i.date, 1, 10) BETWEEN ? AND ? "
    "UNION ALL SELECT 0, i.delivery_charge FROM invoices i WHERE i.company_id = ? AND i.is_deleted = 0 "
    "AND i.is_draft = 0 AND i.date >= ? AND i.date < ? AND substr(i.date, 1, 10) BETWEEN ? AND ? "
    "AND ROUND(COALESCE(i.delivery_charge, 0) * 100) > 0) GROUP BY rate ORDER BY rate";
// The tests on the client's company and deletion stand in the join and not in WHERE, so a return
// whose client fails them is still listed, with null client columns.
const char* const kGstSalesReturns =
    "SELECT r.*, c.id AS client_found, c.name AS client_name, c.gstin AS client_gstin FROM sales_returns r "
    "LEFT JOIN clients c ON c.id = r.client_id AND c.company_id = r.company_id AND c.is_deleted = 0 "
    "WHERE r.company_id = ? AND r.return_date >= ? AND r.return_date < ? "
    "AND substr(r.return_date, 1, 10) BETWEEN ? AND ? ORDER BY r.return_date DESC, r.id DESC";
// The rate of a returned line comes from the first invoice item with the same product. If the
// invoice has no such item, its first item is used, and if it has no items at all the rate is
// null. In either case an item percentage of 0 gives way to the invoice's tax percentage.
const char* const kGstSalesReturnLines =
    "SELECT l.quantity, l.refund_amount, l.gst_deducted AS gst, COALESCE("
    "(SELECT CASE WHEN ii.gst_percentage > 0 THEN ii.gst_percentage ELSE inv.tax_percentage END "
    "FROM invoice_items ii JOIN invoices inv ON inv.id = ii.invoice_id WHERE ii.invoice_id = r.invoice_id "
    "AND ii.product_id = l.product_id ORDER BY ii.id LIMIT 1), "
    "(SELECT CASE WHEN ii.gst_percentage > 0 THEN ii.gst_percentage ELSE inv.tax_percentage END "
    "FROM invoice_items ii JOIN invoices inv ON inv.id = ii.invoice_id WHERE ii.invoice_id = r.invoice_id "
    "ORDER BY ii.id LIMIT 1)) AS source_rate "
    "FROM sales_returns r JOIN sales_return_items l ON l.sales_return_id = r.id "
    "WHERE r.company_id = ? AND r.return_date >= ? AND r.return_date < ? "
    "AND substr(r.return_date, 1, 10) BETWEEN ? AND ? ORDER BY r.return_date DESC, r.id DESC, l.id";
// Grouped by the stored percentage, so purchases without one form a group of their own with a null
// rate.
const char* const kGstPurchasesByRate =
    "SELECT gst_percentage AS rate, SUM(unit_price * quantity) AS taxable_value FROM purchases "
    "WHERE company_id = ? AND is_deleted = 0 AND date >= ? AND date < ? AND substr(date, 1, 10) BETWEEN ? AND ? "
    "GROUP BY gst_percentage ORDER BY gst_percentage";
// The rate is read from the purchase the return points to. The left join keeps the line with a
// null source_rate when that purchase does not exist.
const char* const kGstPurchaseReturnLines =
    "SELECT l.quantity, l.refund_amount, l.gst_reversed AS gst, p.gst_percentage AS source_rate "
    "FROM purchase_returns r JOIN purchase_return_items l ON l.purchase_return_id = r.id "
    "LEFT JOIN purchases p ON p.id = r.purchase_id "
    "WHERE r.company_id = ? AND r.return_date >= ? AND r.return_date < ? "
    "AND substr(r.return_date, 1, 10) BETWEEN ? AND ? ORDER BY r.return_date DESC, r.id DESC, l.id";
// Covers every month, so the company is its only placeholder. It counts items sold at 0 percent
// that still carry consumed input GST, one row for each product and month. Grouping by the
// product's id keeps two products of the same name apart.
const char* const kSuppressedItc =
    "SELECT strftime('%Y-%m', i.date) AS month, p.name AS product_name, SUM(ii.quantity) AS total_qty_sold_non_gst, "
    "SUM(ii.consumed_input_gst) AS total_itc_accumulated FROM invoice_items ii "
    "JOIN invoices i ON i.id = ii.invoice_id JOIN products p ON p.id = ii.product_id "
    "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 AND ii.gst_percentage = 0 "
    "AND ii.consumed_input_gst > 0 GROUP BY month, p.id ORDER BY month DESC, p.name ASC, p.id";

// The range of the last `days` days up to the latest day with payments.
QDate gstFirstDay(int days)
{
    // The last day counts as one of the days: 365 days up to 2026-12-14 begin on 2025-12-15.
    return g_reads.lastDay.addDays(1 - days);
}

// The bare side of both Gstr3b and TaxLiability, which load the same gstPeriodData and differ only
// in the figures they make from it.
std::vector<BareRead> gstPeriodReads(QDate first, QDate last)
{
    std::vector<BareArg> salesArgs;
    // One round for each SELECT that kGstSalesByRate joins with UNION ALL. Every part repeats the
    // company and range, so the 15 values are the five of rangeArgs three times over. A part added
    // to or removed from that statement changes this count.
    for (int part = 0; part < 3; ++part)
        for (const BareArg& arg : rangeArgs(first, last))
            salesArgs.push_back(arg);
    return {{kGstSalesByRate, salesArgs},
            {kGstSalesReturnLines, rangeArgs(first, last)},
            {kGstPurchasesByRate, rangeArgs(first, last)},
            {kGstPurchaseReturnLines, rangeArgs(first, last)}};
}

void GstSalesRegister(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = gstFirstDay(days);
    const QDate last = g_reads.lastDay;
    compare(state, {{kGstBills, rangeArgs(first, last)}, {kGstBillItems, rangeArgs(first, last)}}, [&] {
        const QList<data::BillForGst> bills = QCoro::waitFor(repository.billsForGst(g_shop.companyId, first, last));
        // Counts the register's rows after they are built from the bills, so the shaping is timed
        // along with the read.
        return size_t(reports::salesRegisterRows(bills, QStringLiteral("Kerala")).size());
    });
}

void Gstr1(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = gstFirstDay(days);
    const QDate last = g_reads.lastDay;
    compare(state,
            {{kGstBills, rangeArgs(first, last)},
             {kGstBillItems, rangeArgs(first, last)},
             {kGstSalesReturns, rangeArgs(first, last)}},
            [&] {
                // The bills and the returns are two loads awaited one after the other, so their
                // times add up. The bare side likewise runs its three statements in sequence.
                const QList<data::BillForGst> bills =
                    QCoro::waitFor(repository.billsForGst(g_shop.companyId, first, last));
                const QList<data::SalesReturnWithClient> returns =
                    QCoro::waitFor(repository.salesReturnsWithClient(g_shop.companyId, first, last));
                benchmark::DoNotOptimize(reports::gstr1Figures(bills, returns).b2bSales);
                // Counts bills and returns only. The item rows that kGstBillItems reads are in
                // bare_rows, which makes that number the larger one whenever the bills have items.
                return size_t(bills.size() + returns.size());
            });
}

void Gstr3b(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = gstFirstDay(days);
    const QDate last = g_reads.lastDay;
    compare(state, gstPeriodReads(first, last), [&] {
        const data::GstPeriodData period = QCoro::waitFor(repository.gstPeriodData(g_shop.companyId, first, last));
        benchmark::DoNotOptimize(reports::gstr3bFigures(period).netLiability());
        // The lines of the returns are read by the bare side but not counted here.
        return size_t(period.sales.size() + period.purchases.size());
    });
}

void TaxLiability(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = gstFirstDay(days);
    const QDate last = g_reads.lastDay;
    compare(state, gstPeriodReads(first, last), [&] {
        const data::GstPeriodData period = QCoro::waitFor(repository.gstPeriodData(g_shop.companyId, first, last));
        return size_t(reports::taxLiabilityLines(period).size());
    });
}

void SuppressedItc(benchmark::State& state)
{
    const data::ReportRepository repository;
    compare(state, {{kSuppressedItc, {sqlite3_int64(g_shop.companyId)}}},
            [&] { return size_t(QCoro::waitFor(repository.suppressedItcRows(g_shop.companyId)).size()); });
}

// The stock, serial and repair-job reports.
const char* const kJobsCreatedIn =
    "SELECT j.id, j.job_id, j.equipment, j.product_name_model, j.problems, j.status, j.job_status, "
    "j.delivery_status, j.action_taken, j.created_at, j.amount_by_engg, j.final_bill_amount, j.is_return_case, "
    "j.assigned_to, c.name AS client_name, (c.company_id = j.company_id AND c.is_deleted = 0) AS client_live "
    "FROM inward_entries j LEFT JOIN clients c ON c.id = j.client_id "
    "WHERE j.company_id = ? AND j.created_at >= ? AND j.created_at < ? AND substr(j.created_at, 1, 10) BETWEEN ? "
    "AND ? ORDER BY j.created_at DESC, j.id DESC";
// Lists the same columns as kJobsCreatedIn because both are set against jobsCreatedIn, which gives
// JobReportRow either way. The only difference is the test for return cases, so a column changed
// in one statement belongs in the other.
const char* const kReturnCasesCreatedIn =
    "SELECT j.id, j.job_id, j.equipment, j.product_name_model, j.problems, j.status, j.job_status, "
    "j.delivery_status, j.action_taken, j.created_at, j.amount_by_engg, j.final_bill_amount, j.is_return_case, "
    "j.assigned_to, c.name AS client_name, (c.company_id = j.company_id AND c.is_deleted = 0) AS client_live "
    "FROM inward_entries j LEFT JOIN clients c ON c.id = j.client_id "
    "WHERE j.company_id = ? AND j.created_at >= ? AND j.created_at < ? AND substr(j.created_at, 1, 10) BETWEEN ? "
    "AND ? AND j.is_return_case = 1 ORDER BY j.created_at DESC, j.id DESC";
// Reads fewer columns than kJobsCreatedIn and joins no clients. Jobs assigned to nobody are left
// out in SQL.
const char* const kAssignedJobsCreatedIn =
    "SELECT j.id, j.created_at, j.status, j.job_status, j.delivery_status, j.amount_by_engg, j.assigned_to "
    "FROM inward_entries j "
    "WHERE j.company_id = ? AND j.created_at >= ? AND j.created_at < ? AND substr(j.created_at, 1, 10) BETWEEN ? "
    "AND ? AND j.assigned_to IS NOT NULL ORDER BY j.created_at DESC, j.id DESC";
const char* const kCompanyUsers = "SELECT * FROM users WHERE company_id = ? ORDER BY full_name";
// Searches purchases (kind 0), invoice items (1) and repair jobs (2); the column names come from
// the first SELECT. Only the stored serial is lowered, so the needle must already be in lower case
// or nothing matches. A client that is deleted or of another company gives a null party. CROSS
// JOIN makes SQLite walk the invoice items first and look up the invoice for each. The second part
// takes the needle before the company, unlike the other two.
const char* const kSerialSightings =
    "SELECT 0 AS kind, pu.date AS at, pr.name AS product_name, pu.seller_name AS party, pu.invoice_no AS number, "
    "'' AS status, '' AS equipment, '' AS product_name_model FROM purchases pu "
    "LEFT JOIN products pr ON pr.id = pu.product_id WHERE pu.company_id = ? AND pu.is_deleted = 0 "
    "AND pu.serial_no != '' AND instr(lower(pu.serial_no), ?) > 0 UNION ALL "
    "SELECT 1, i.date, pr.name, CASE WHEN c.company_id = i.company_id AND c.is_deleted = 0 THEN c.name END, "
    "i.invoice_number, '', '', '' FROM invoice_items ii CROSS JOIN invoices i ON i.id = ii.invoice_id "
    "LEFT JOIN products pr ON pr.id = ii.product_id LEFT JOIN clients c ON c.id = i.client_id "
    "WHERE ii.serial_no != '' AND instr(lower(ii.serial_no), ?) > 0 AND i.company_id = ? AND i.is_deleted = 0 "
    "AND i.is_draft = 0 UNION ALL "
    "SELECT 2, j.created_at, '', CASE WHEN c.company_id = j.company_id AND c.is_deleted = 0 THEN c.name END, "
    "j.job_id, j.status, j.equipment, j.product_name_model FROM inward_entries j "
    "LEFT JOIN clients c ON c.id = j.client_id WHERE j.company_id = ? AND j.serial_no_imei != '' "
    "AND instr(lower(j.serial_no_imei), ?) > 0";
// Each statement takes the company as its only argument, which StockSummary relies on when it
// binds them in one loop. NOT INDEXED makes SQLite scan the table it is written after instead of
// using an index, and CROSS JOIN fixes the return items as the outer table. Quantities come back
// line by line, not summed, so adding them up by product is left to the code that reads them.
const std::vector<const char*> kStockReads{
    "SELECT * FROM products WHERE company_id = ? ORDER BY name",
    "SELECT * FROM categories WHERE company_id = ? AND is_deleted = 0 ORDER BY name",
    "SELECT product_id, quantity FROM purchases NOT INDEXED WHERE company_id = ? AND is_deleted = 0",
    "SELECT product_id, quantity FROM invoice_items NOT INDEXED WHERE invoice_id IN (SELECT id FROM invoices "
    "WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0)",
    "SELECT sri.product_id, sri.quantity FROM sales_return_items sri NOT INDEXED CROSS JOIN sales_returns sr ON "
    "sr.id = sri.sales_return_id WHERE sr.company_id = ?",
    "SELECT pri.product_id, pri.quantity FROM purchase_return_items pri NOT INDEXED CROSS JOIN purchase_returns pr "
    "ON pr.id = pri.purchase_return_id WHERE pr.company_id = ?",
};

void StockSummary(benchmark::State& state)
{
    std::vector<BareRead> bare;
    for (const char* sql : kStockReads)
        bare.push_back({sql, {sqlite3_int64(g_shop.companyId)}});
    const data::BusinessRepository repository;
    compare(state, bare,
            [&] { return size_t(QCoro::waitFor(reports::loadStockSummary(repository, g_shop.companyId)).size()); });
}

// A search for a text no serial holds reads every serial; a short one finds many units.
void SerialSearch(benchmark::State& state, const char* needle)
{
    const sqlite3_int64 company = g_shop.companyId;
    // The arguments follow the three parts of the statement: company and needle for purchases,
    // needle and company for invoice items, company and needle for jobs.
    compare(state, {{kSerialSightings, {company, needle, needle, company, company, needle}}}, [&] {
        return size_t(QCoro::waitFor(reports::loadSerialTimeline(g_shop.companyId, QString::fromUtf8(needle))).size());
    });
}

void EngineerPerformance(benchmark::State& state, int days)
{
    const QDate first = g_reads.lastDay.addDays(1 - days);
    const QDate last = g_reads.lastDay;
    // The bare side returns the users and the assigned jobs as separate rows, while the load's
    // count is the leaderboard's entries. Expect rows to be far below bare_rows when each engineer
    // has many jobs.
    compare(
        state, {{kCompanyUsers, {sqlite3_int64(g_shop.companyId)}}, {kAssignedJobsCreatedIn, rangeArgs(first, last)}},
        [&] { return size_t(QCoro::waitFor(reports::loadEngineerLeaderboard(g_shop.companyId, first, last)).size()); });
}

// The analytics page's read and figures.
void JobAnalytics(benchmark::State& state, int days)
{
    const QDate first = g_reads.lastDay.addDays(1 - days);
    const QDate last = g_reads.lastDay;
    const data::OperationsReportRepository repository;
    compare(state, {{kJobsCreatedIn, rangeArgs(first, last)}}, [&] {
        // Called without the last argument, this read is set against kJobsCreatedIn, which takes
        // every job of the range; WarrantyClaims passes ReturnCases to narrow it.
        const QList<data::JobReportRow> jobs = QCoro::waitFor(repository.jobsCreatedIn(g_shop.companyId, first, last));
        benchmark::DoNotOptimize(reports::jobFigures(jobs).completionRate());
        return size_t(jobs.size());
    });
}

// The warranty page's read and figures.
void WarrantyClaims(benchmark::State& state, int days)
{
    const QDate first = g_reads.lastDay.addDays(1 - days);
    const QDate last = g_reads.lastDay;
    const data::OperationsReportRepository repository;
    compare(state, {{kReturnCasesCreatedIn, rangeArgs(first, last)}}, [&] {
        // ReturnCases has to stay in step with kReturnCasesCreatedIn on the bare side. With the
        // wider read here, the ratio would compare two different sets of jobs.
        const QList<data::JobReportRow> claims = QCoro::waitFor(repository.jobsCreatedIn(
            g_shop.companyId, first, last, data::OperationsReportRepository::JobRead::ReturnCases));
        benchmark::DoNotOptimize(reports::jobFigures(reports::warrantyClaims(claims)).done);
        return size_t(claims.size());
    });
}

// The section built and its hub drawn at the size the program opens in (its clients' load runs after).
void HubOpens(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        auto section = std::make_unique<reports::ReportsSection>(*g_shop.scope);
        section->resize(1200, 680);
        section->show();
        // repaint draws at once instead of queueing a paint event, so the drawing falls inside the
        // measured time.
        section->repaint();
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        // Runs what the opening left in the event queue after the time has been taken, and before
        // the section is destroyed at the end of the iteration. Moved above SetIterationTime, it
        // would be counted as part of opening the hub.
        QApplication::processEvents();
    }
}

// Six headers, matching the six cells daybookShapedRows puts in each row in this order.
const QStringList kExportHeaders{QStringLiteral("Date"),    QStringLiteral("Type"), QStringLiteral("Party"),
                                 QStringLiteral("Remarks"), QStringLiteral("Mode"), QStringLiteral("Amount")};

// Row 3 is dated 2026-12-04, an Expense of -3.00 with the remark "Payment for INV-3". The day is i
// % 28 + 1, so it runs from 01 to 28 and then starts over. Every fifth row has a remark with
// commas and quotation marks, and every mode text has a comma and a rupee sign, so the exports
// also meet cells that CSV must quote and text outside ASCII.
QList<QStringList> daybookShapedRows(int count)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                     i % 3 == 0 ? QStringLiteral("Expense") : QStringLiteral("Payment"),
                     QStringLiteral("Client number %1").arg(i),
                     i % 5 == 0 ? QStringLiteral("Screen replaced, \"urgent\", paid at the counter")
                                : QStringLiteral("Payment for INV-%1").arg(i),
                     QStringLiteral("UPI (₹%1.0), Cash (₹250.0)").arg(i % 900),
                     QStringLiteral("%1.00").arg(i % 3 == 0 ? -(i % 700) : i % 9000)});
    return rows;
}

void ReportCsv(benchmark::State& state)
{
    // Built once before the loop, so making the rows is not measured.
    const QList<QStringList> rows = daybookShapedRows(int(state.range(0)));
    for (auto _ : state) {
        // A new progress for each iteration, because the export reports its finished rows to it
        // and the count has to begin at zero.
        reports::ExportProgress progress(rows.size());
        // The conversion to UTF-8 is part of the measured work, as it is in csvOnWorker.
        benchmark::DoNotOptimize(reports::reportCsvText(kExportHeaders, rows, progress).toUtf8());
    }
}

void ReportPdf(benchmark::State& state)
{
    reports::ReportDocument report;
    report.company.name = QStringLiteral("Bright Repairs");
    report.company.address = QStringLiteral("MG Road, Kochi, Kerala 682011");
    report.company.gstin = QStringLiteral("32ABCDE1234F1Z5");
    report.title = QStringLiteral("Daybook - 2026-12-14");
    report.headers = kExportHeaders;
    report.rows = daybookShapedRows(int(state.range(0)));
    // A fixed time, like the fixed dates in the rows, keeps the document the same from run to run.
    report.generatedAt = QDateTime(QDate(2026, 12, 14), QTime(15, 5));
    for (auto _ : state) {
        reports::ExportProgress progress(report.rows.size());
        benchmark::DoNotOptimize(reports::reportPdf(report, progress));
    }
}

// Gives a third of the jobs their parts, finds the latest day with payments and opens the bare side.
QCoro::Task<void> prepareReads(QString folder)
{
    data::AppDatabase& database = data::AppDatabase::instance();
    const sqlite::Database db = co_await database.getDatabase();
    // Sets the same text on jobs 3, 6, 9 and so on, so running it again on one folder changes
    // nothing further. Each text holds one screen at 450 that is not billed and two keyboards at
    // 150 that are, 300 together. It has to run before the benchmarks, since kPartsTexts skips
    // jobs without parts.
    auto parts = db.execute(QStringLiteral("UPDATE inward_entries SET parts_consumed = "
                                           "'[{\"part\":\"Screen\",\"qty\":1,\"price\":450.0,\"isBillable\":false},"
                                           "{\"part\":\"Keyboard\",\"qty\":2,\"price\":150.0,\"isBillable\":true}]' "
                                           "WHERE company_id = ? AND id % 3 = 0"),
                            {g_shop.companyId});
    co_await parts;
    auto latest = data::rawQueryRows(
        database, QStringLiteral("SELECT MAX(date) AS day FROM payments WHERE company_id = ?"), {g_shop.companyId});
    const sqlite::Rows rows = co_await latest;
    // The first ten characters are the day, so a stored 2026-12-14T18:30 becomes 2026-12-14. Every
    // range in the benchmarks is counted back from this day.
    g_reads.lastDay =
        rows.isEmpty() ? QDate()
                       : QDate::fromString(rows.first().value(QStringLiteral("day")).toString().left(10), Qt::ISODate);
    const QString path = QDir(folder).filePath(QStringLiteral("Larkmend/larkmend.db"));
    // Read-only, so the bare side cannot change the shop it shares with the load. SQLite expects
    // the path in UTF-8.
    sqlite3_open_v2(path.toUtf8().constData(), &g_reads.bare, SQLITE_OPEN_READONLY, nullptr);
}

// The UI thread's longest wait between two ticks of a 5 ms timer while an export of `rows` runs as the page runs
// it: behind the progress dialog (its rows done of rows), the CSV text or the PDF built on a worker. Only the save
// dialog, which the user answers, is left out.
QCoro::Task<void> csvOnWorker(QStringList headers, QList<QStringList> rows,
                              std::shared_ptr<reports::ExportProgress> progress)
{
    // The lambda holds its own headers and rows, which Qt shares without copying the cells, and a
    // share of the progress. The worker therefore does not depend on the caller's objects while it
    // runs.
    auto writing = platform::runInBackground<QByteArray>(
        [headers, rows, progress] { return reports::reportCsvText(headers, rows, *progress).toUtf8(); });
    benchmark::DoNotOptimize(co_await writing);
}

// Takes the report by value so that it lives in the coroutine itself; a reference could outlive
// the caller's object once the coroutine is suspended.
QCoro::Task<void> pdfOnWorker(reports::ReportDocument report, std::shared_ptr<reports::ExportProgress> progress)
{
    auto building = platform::pdf::buildOnWorker(
        [report = std::move(report), progress] { return reports::reportPdf(report, *progress); });
    benchmark::DoNotOptimize(co_await building);
}

void UiThreadDuringExport(benchmark::State& state, bool pdf)
{
    const int count = int(state.range(0));
    reports::ReportDocument report;
    report.company.name = QStringLiteral("Bright Repairs");
    report.title = QStringLiteral("Daybook - 2026-12-14");
    report.headers = kExportHeaders;
    report.rows = daybookShapedRows(count);
    report.generatedAt = QDateTime(QDate(2026, 12, 14), QTime(15, 5));
    // Stands in for the report page as the parent of the progress dialog. It is shown once and
    // used by every iteration.
    QWidget page;
    page.resize(1200, 680);
    page.show();
    for (auto _ : state) {
        double longestGap = 0.0;
        auto last = Clock::now();
        QTimer ticks;
        // With ticks after 5, 10 and 70 ms the longest gap becomes 60. The lambda refers to
        // longestGap and last, which are declared before the timer and so are destroyed after it;
        // no tick can reach them once they are gone. Ticks arrive only while the UI thread's event
        // loop runs, which is why a blocked thread shows as a gap.
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, millisecondsSince(last));
            last = Clock::now();
        });
        ticks.start(5);
        const auto start = Clock::now();
        // Each call passes a copy of the report, so the original is still whole for the next
        // iteration. Capturing it by reference is valid because waitFor does not return until the
        // export has ended.
        reports::ExportAction action = [&report, pdf](std::shared_ptr<reports::ExportProgress> progress) {
            return pdf ? pdfOnWorker(report, std::move(progress))
                       : csvOnWorker(report.headers, report.rows, std::move(progress));
        };
        QCoro::waitFor(reports::runExportWithProgress(&page, report.rows.size(), std::move(action)));
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        // Also counts the time since the last tick. A block at the very end has no later tick to
        // record it and would otherwise be missed.
        state.counters["ui_longest_gap_ms"] = std::max(longestGap, millisecondsSince(last));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int exitCode = bench::runShopBenchmarks(argc, argv, bench::ShopSize().scaled(kDefaultScale), 26, g_shop, [] {
        // Must finish before the benchmarks run: they take their ranges from g_reads.lastDay and
        // compare uses g_reads.bare.
        QCoro::waitFor(prepareReads(g_shop.folder));
        // The folder is set before loadDocumentFonts reads from it, and both come before the PDF
        // benchmarks. LARKMEND_DATA_DIR must be a string literal, as it is joined to the rest of
        // the path at compile time.
        platform::pdf::setDocumentFontFolder(QStringLiteral(LARKMEND_DATA_DIR "/fonts"));
        platform::pdf::loadDocumentFonts();
        bench::registerTimed("Daybook/day", Daybook, 5);
        // The last argument is handed on to the benchmark, here as its number of days.
        bench::registerTimed("PaymentModes/month", PaymentModes, 5, 30);
        bench::registerTimed("PaymentModes/year", PaymentModes, 5, 365);
        bench::registerTimed("ProfitLoss/month", ProfitLoss, 5, 30);
        bench::registerTimed("ProfitLoss/year", ProfitLoss, 5, 365);
        bench::registerTimed("ClientOutstanding", ClientOutstanding, 5);
        bench::registerTimed("GstSalesRegister/month", GstSalesRegister, 5, 30);
        bench::registerTimed("GstSalesRegister/year", GstSalesRegister, 5, 365);
        bench::registerTimed("Gstr1/month", Gstr1, 5, 30);
        bench::registerTimed("Gstr3b/month", Gstr3b, 5, 30);
        bench::registerTimed("TaxLiability/year", TaxLiability, 5, 365);
        bench::registerTimed("SuppressedItc/all", SuppressedItc, 5);
        bench::registerTimed("HubOpens", HubOpens, 20);
        bench::registerTimed("StockSummary", StockSummary, 5);
        // Both search texts are in lower case, as kSerialSightings requires.
        bench::registerTimed("SerialSearch/none", SerialSearch, 5, "zz-no-such");
        bench::registerTimed("SerialSearch/short", SerialSearch, 5, "12");
        bench::registerTimed("EngineerPerformance/year", EngineerPerformance, 5, 365);
        bench::registerTimed("JobAnalytics/year", JobAnalytics, 5, 365);
        bench::registerTimed("WarrantyClaims/year", WarrantyClaims, 5, 365);
        // Registered directly because ReportCsv and ReportPdf never call SetIterationTime; the
        // library times their loops itself. Arg is the row count they read with state.range(0).
        benchmark::RegisterBenchmark("ReportCsv", ReportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
        // Limited to one iteration, where the CSV above leaves the number to the library.
        benchmark::RegisterBenchmark("ReportPdf", ReportPdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
        bench::registerTimed("UiThreadDuringExport/csv", UiThreadDuringExport, 1, false)->Arg(100000);
        bench::registerTimed("UiThreadDuringExport/pdf", UiThreadDuringExport, 1, true)->Arg(5000);
    });
    // The connection is closed only after runShopBenchmarks has returned, when no benchmark can
    // still use it. The handle stays null if the setup never ran.
    if (g_reads.bare)
        sqlite3_close(g_reads.bare);
    return exitCode;
}
