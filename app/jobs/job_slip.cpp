/*
 * Lays out a repair job's inward or outward slip as PDF elements and offers the finished file to
 * the user. exportJobSlip gathers the company and the job's row and passes on a build function;
 * that function leads through buildSlip to a worker thread, where jobSlipPdfBytes renders the
 * pages composed by jobSlipDocument. The two kinds share one layout and part ways at the date,
 * some fields, the closing sections and the titles. Stored JSON is read leniently, so malformed
 * text is printed instead of stopping the slip.
 */
#include "jobs/job_slip.h"

#include "documents/pdf_document_service.h"
#include "jobs/job_document_output.h"
#include "shell/session_state.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

namespace larkmend::jobs {

using namespace platform::pdf;
using billing::PdfDocumentService;
using billing::DocumentColor::blue;
using Json = nlohmann::ordered_json;

namespace {

const TextStyle kCell{.size = 9};
const TextStyle kHeading{.size = 9, .bold = true};
constexpr QColor kHeadingFill{0xEE, 0xEE, 0xEE};
constexpr QColor kRuleColor{0xE0, 0xE0, 0xE0};

// Flattens an absent value to empty text, for places where both print alike. Callers that must
// tell absence apart use jobMapText directly.
QString jobText(const sqlite::Row& job, const QString& key)
{
    return jobMapText(job, key).value_or(QString());
}

// A JSON value as the slips print it: a string as it stands, anything else in its JSON form.
QString jsonText(const Json& value)
{
    // The string case avoids the quotes dump() would add: the JSON string "Yes" prints as Yes,
    // while true prints as true and 5 as 5.
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// None means the text is not JSON at all. JSON of an unexpected shape still gives a value, which
// lets the callers print the first as it stands and ignore the second.
std::optional<Json> parseJson(const QString& text)
{
    Json value = Json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

ElementPtr cell(const QString& value, const TextStyle& style)
{
    return padded(platform::pdf::text(value, style), QMarginsF(4, 4, 4, 4));
}

// A grid table with a grey heading row; the first column numbers the rows from 1.
ElementPtr numberedTable(std::vector<TableColumn> columns, const QStringList& headings,
                         const std::vector<QStringList>& rows)
{
    // The headings and columns include the number column but the rows do not, so each row must
    // hold one value fewer than there are columns.
    TableRow header{{}, kHeadingFill};
    for (const QString& heading : headings)
        header.cells.push_back(cell(heading, kHeading));
    auto shape = std::make_shared<Table::Shape>(Table::Shape{.columns = std::move(columns),
                                                             .header = std::move(header),
                                                             .lines = PdfDocumentService::pdfGridBorder(),
                                                             .cellAlignment = Qt::AlignTop});
    std::vector<TableRow> body;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row number is made here from the index, so callers pass only their own values.
        TableRow tableRow{{cell(QString::number(i + 1), kCell)}, {}};
        for (const QString& value : rows[i])
            tableRow.cells.push_back(cell(value, kCell));
        body.push_back(std::move(tableRow));
    }
    return std::make_shared<Table>(std::move(shape), std::move(body));
}

ElementPtr none()
{
    return platform::pdf::text(QStringLiteral("None"), kCell);
}

// The slip's date: the stored day, or now when it is missing or unreadable.
QDate slipDate(const std::optional<QString>& stored)
{
    // A missing, empty or unreadable date drops through to today, so the slip always carries a
    // date.
    if (stored && !stored->isEmpty())
        if (const std::optional<data::DateTime> moment = data::parseDateTimeText(*stored))
            return billing::documentDate(*moment);
    return QDate::currentDate();
}

// A null amount counts as 0, so a job not yet billed still prints a figure.
double billAmount(const sqlite::Row& job)
{
    return job.isNull(QStringLiteral("final_bill_amount")) ? 0.0
                                                           : job.value(QStringLiteral("final_bill_amount")).toDouble();
}

// Used by both the QR text and the outward page, so the two show the amount in the same form.
QString billText(const sqlite::Row& job)
{
    return QStringLiteral("₹ ") + billing::decimalText(billAmount(job), 2);
}

} // namespace

ElementPtr buildProblemsTable(const std::optional<QString>& problems, const std::optional<QString>& description)
{
    // The list ["No power", 5] gives two rows, "1 No power" and "2 5", while the plain text No
    // power gives the single row "1 No power".
    std::vector<QStringList> rows;
    if (problems && !problems->isEmpty()) {
        if (const std::optional<Json> parsed = parseJson(*problems)) {
            // An object, number or null parses but adds no rows, so only the description, or
            // "None", is left to print.
            if (parsed->is_array())
                for (const Json& problem : *parsed)
                    rows.push_back({jsonText(problem)});
        } else {
            rows.push_back({*problems});
        }
    }
    std::vector<ElementPtr> parts;
    if (!rows.empty())
        parts.push_back(numberedTable({TableColumn::fixed(30), TableColumn::share(1)},
                                      {QStringLiteral("#"), QStringLiteral("Problem")}, rows));
    // Independent of the table: a job with only a description prints that line alone, without
    // "None".
    if (description && !description->isEmpty()) {
        parts.push_back(gap(4));
        parts.push_back(
            platform::pdf::text(QStringLiteral("Description: ") + *description, {.size = 9, .italic = true}));
    }
    // Reached with nothing only when there are neither problem rows nor a description.
    if (parts.empty())
        return none();
    return column(std::move(parts));
}

ElementPtr buildComponentsTable(const std::optional<QString>& components)
{
    if (!components || components->isEmpty())
        return none();
    const std::optional<Json> parsed = parseJson(*components);
    // Older-style plain text is still worth printing, so it is shown whole without a table.
    if (!parsed)
        return platform::pdf::text(*components, kCell);
    std::vector<QStringList> rows;
    // ordered_json keeps the keys in their stored order, so {"Charger": "Yes", "Bag": true}
    // numbers Charger 1 and Bag 2. An empty object leaves no rows and prints "None".
    if (parsed->is_object())
        for (const auto& [name, value] : parsed->items())
            rows.push_back({QString::fromStdString(name), jsonText(value)});
    if (rows.empty())
        return none();
    return numberedTable({TableColumn::fixed(30), TableColumn::share(1), TableColumn::fixed(60)},
                         {QStringLiteral("#"), QStringLiteral("Component"), QStringLiteral("Remarks")}, rows);
}

ElementPtr slipSectionTitle(const QString& title)
{
    return column({platform::pdf::text(title, {.size = 12, .bold = true, .color = blue}), gap(4)});
}

ElementPtr slipFieldPair(const QString& label1, const QString& value1, const QString& label2, const QString& value2)
{
    const TextStyle style{.bold = true};
    const auto half = [&style](const QString& label, const QString& value) {
        // Equal shares keep both halves the same width whatever the length of their texts, so
        // pairs stacked on a page line up.
        return RowItem::share(platform::pdf::text(label + QStringLiteral(": ") + value, style), 1);
    };
    return row({half(label1, value1), half(label2, value2)});
}

// Four lines are common to both kinds and two depend on the kind. A job value that is absent
// leaves its label with nothing after it, so the number of lines stays at six.
QString jobSlipQrText(JobSlipKind kind, const data::Client& client, const sqlite::Row& job)
{
    QStringList lines{QStringLiteral("Job ID: ") + jobText(job, QStringLiteral("job_id")),
                      QStringLiteral("Client: ") + client.name, QStringLiteral("Mobile: ") + client.mobile,
                      QStringLiteral("Equip: ") + jobText(job, QStringLiteral("equipment")) + QStringLiteral(" - ") +
                          jobText(job, QStringLiteral("product_name_model"))};
    if (kind == JobSlipKind::Inward) {
        lines << QStringLiteral("SN: ") + jobText(job, QStringLiteral("serial_no_imei"))
              << QStringLiteral("Status: ") + jobText(job, QStringLiteral("status"));
    } else {
        lines << QStringLiteral("Action: ") + jobText(job, QStringLiteral("action_taken"))
              << QStringLiteral("Bill: ") + billText(job);
    }
    return lines.join(QLatin1Char('\n'));
}

// Builds the body from top to bottom: the shared blocks first, then those of the kind, with terms
// and signature last. Only the element tree is made here; jobSlipPdfBytes has it rendered.
PageFlow jobSlipDocument(JobSlipKind kind, const data::Client& client, const data::Company& company,
                         const sqlite::Row& job)
{
    const bool inward = kind == JobSlipKind::Inward;
    const QString jobId = jobText(job, QStringLiteral("job_id"));
    // The inward slip is dated by the day of receipt and the outward slip by the day of handing
    // back, each falling back to today through slipDate.
    const QDate date =
        slipDate(jobMapText(job, inward ? QStringLiteral("received_on") : QStringLiteral("outwarded_on")));
    // The section order here is the printed order, and the gaps are elements of their own, so
    // moving a section means moving its gap with it.
    std::vector<ElementPtr> body{
        gap(20),
        PdfDocumentService::buildClientDetailsBlock(client, jobId, date, jobSlipQrText(kind, client, job)),
        gap(20),
        slipFieldPair(QStringLiteral("Equipment"), jobText(job, QStringLiteral("equipment")), QStringLiteral("Model"),
                      jobText(job, QStringLiteral("product_name_model"))),
        gap(10),
        inward ? slipFieldPair(QStringLiteral("Serial No / IMEI"), jobText(job, QStringLiteral("serial_no_imei")),
                               QStringLiteral("Status"), jobText(job, QStringLiteral("status")))
               : slipFieldPair(QStringLiteral("Serial No / IMEI"), jobText(job, QStringLiteral("serial_no_imei")),
                               QStringLiteral("Action Taken"), jobText(job, QStringLiteral("action_taken"))),
        gap(10),
        std::make_shared<Rule>(0.5, kRuleColor),
        gap(10),
        slipSectionTitle(inward ? QStringLiteral("Problems Reported") : QStringLiteral("Problems Handled")),
        buildProblemsTable(jobMapText(job, QStringLiteral("problems")),
                           jobMapText(job, QStringLiteral("problem_description"))),
        gap(10),
    };
    if (inward) {
        body.push_back(slipSectionTitle(QStringLiteral("Receiving Components")));
        body.push_back(buildComponentsTable(jobMapText(job, QStringLiteral("receiving_components"))));
        body.push_back(gap(10));
        // Unlike the components, which print "None", empty remarks leave out the title and its gap
        // altogether.
        if (const QString remarks = jobText(job, QStringLiteral("remarks")); !remarks.isEmpty()) {
            body.push_back(slipSectionTitle(QStringLiteral("Remarks")));
            body.push_back(platform::pdf::text(remarks));
            body.push_back(gap(10));
        }
        body.push_back(gap(30));
        body.push_back(PdfDocumentService::buildTermsAndSignature(company, company.termsInward,
                                                                  QStringLiteral("Customer Signature")));
    } else {
        // The outward slip lists no components or remarks; the bill and the delivery status take
        // their place.
        body.push_back(slipFieldPair(QStringLiteral("Final Bill Amount"), billText(job),
                                     QStringLiteral("Delivery Status"),
                                     jobText(job, QStringLiteral("delivery_status"))));
        body.push_back(gap(30));
        body.push_back(PdfDocumentService::buildTermsAndSignature(company, company.termsOutward,
                                                                  QStringLiteral("Receiver's Signature")));
    }

    // Built once, logo decoding included, and then reused for each page, since the header does not
    // depend on the page number.
    ElementPtr header = PdfDocumentService::buildDocumentHeader(company, PdfDocumentService::decodeCompanyLogo(company),
                                                                inward ? QStringLiteral("JOB RECEIPT (INWARD)")
                                                                       : QStringLiteral("DELIVERY CHALLAN (OUTWARD)"));
    // The header and footer functions run after this function has returned, so they capture by
    // value; a reference to the company could dangle by then. The footer is built anew for each
    // page because it takes the page number and count.
    return PageFlow{
        .margins = QMarginsF(billing::kDocumentMargin, billing::kDocumentMargin, billing::kDocumentMargin,
                             billing::kDocumentMargin),
        .header = [header](int, int) { return header; },
        .footer = [company](int page, int count) { return PdfDocumentService::buildPageFooter(company, page, count); },
        .body = std::move(body),
    };
}

QByteArray jobSlipPdfBytes(JobSlipKind kind, const data::Client& client, const data::Company& company,
                           const sqlite::Row& job)
{
    const QString title =
        kind == JobSlipKind::Inward ? QStringLiteral("Inward Slip ") : QStringLiteral("Outward Slip ");
    // The list holds a single flow, and the second argument joins the title and the job number, as
    // in "Inward Slip JOB-42".
    return renderPdf({jobSlipDocument(kind, client, company, job)}, title + jobText(job, QStringLiteral("job_id")));
}

namespace {

// Takes its arguments by value so that they live in the coroutine's own frame, whatever the caller
// does while it is suspended.
QCoro::Task<QByteArray> buildSlip(JobSlipKind kind, data::Client client, data::Company company, sqlite::Row job)
{
    // The records are moved into the closure, so the worker reads its own data and nothing the UI
    // thread might change.
    QCoro::Task<QByteArray> building =
        buildOnWorker([kind, client = std::move(client), company = std::move(company), job = std::move(job)] {
            return jobSlipPdfBytes(kind, client, company, job);
        });
    const QByteArray bytes = co_await building;
    co_return bytes;
}

} // namespace

// Not a coroutine itself: it hands the records to buildSlip and returns that task, so nothing
// local has to outlast this call.
QCoro::Task<QByteArray> buildInwardSlip(data::Client client, data::Company company, sqlite::Row job)
{
    return buildSlip(JobSlipKind::Inward, std::move(client), std::move(company), std::move(job));
}

QCoro::Task<QByteArray> buildOutwardSlip(data::Client client, data::Company company, sqlite::Row job)
{
    return buildSlip(JobSlipKind::Outward, std::move(client), std::move(company), std::move(job));
}

QCoro::Task<void> exportJobSlip(QWidget* screen, const shell::SessionState& session,
                                const shell::PcSettings& pcSettings, data::InwardEntry job, data::Client client,
                                bool outward)
{
    // Read before the first suspension, so a later change of company does not affect this slip.
    // Without a current company a default one is used, and the slip is still built.
    const data::Company company = session.currentCompany().value_or(data::Company{});
    const QString kind = outward ? QStringLiteral("Outward") : QStringLiteral("Inward");
    // Job JOB-42 gives Inward_JOB-42.pdf or Outward_JOB-42.pdf.
    const QString fileName = kind + QLatin1Char('_') + job.jobId + QStringLiteral(".pdf");
    // Nothing is built yet; offerJobDocument receives the function to call. It keeps copies, with
    // the job's row taken now, so later edits on the screen do not reach the slip. Each call
    // passes fresh copies on, which leaves the function usable again.
    std::function<QCoro::Task<QByteArray>()> build = [outward, client, company, row = job.toRow()] {
        return outward ? buildOutwardSlip(client, company, row) : buildInwardSlip(client, company, row);
    };
    QCoro::Task<void> offering =
        offerJobDocument(screen, pcSettings, std::move(build), fileName, kind + QStringLiteral(" Slip"));
    // An exception from the build or the offer leaves through this await to whoever awaits
    // exportJobSlip.
    co_await offering;
}

} // namespace larkmend::jobs
