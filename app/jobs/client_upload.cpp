/*
 * Turns an uploaded workbook into clients ready to store and a message for each row that fails,
 * then stores the clients and words the result. checkClientUpload reads the rows, loads the
 * country's states and passes both to checkClientRows. There the column helpers return a cleaned
 * value and append what is wrong to a shared list, and a row is accepted when that list stays
 * empty. Storing is a separate step, importClients, which works on the clients it is given.
 * Columns are read by position, and the header texts are not compared.
 */
#include "jobs/client_upload.h"

#include "data/money.h"
#include "parties/client_rules.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/country_states.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace larkmend::jobs {

namespace {

constexpr int kUploadColumns = 10; // A to J

// Case does not matter and "walkin" counts too, but the result has one of three fixed spellings.
QString typeOf(const QString& text, QStringList& problems)
{
    const QString lower = text.toLower();
    if (text.isEmpty())
        problems.append(QStringLiteral("Type is required"));
    else if (lower == QLatin1StringView("dealer"))
        return QStringLiteral("Dealer");
    else if (lower == QLatin1StringView("walk-in") || lower == QLatin1StringView("walkin"))
        return QStringLiteral("Walk-in");
    else if (lower == QLatin1StringView("premium"))
        return QStringLiteral("Premium");
    else
        problems.append(QStringLiteral("Type must be: Dealer, Walk-in, or Premium"));
    // Reached after a problem was noted, so the value is a mere filler: the row will be refused.
    return QStringLiteral("Walk-in");
}

void checkMobile(const QString& text, const QString& country, QStringList& problems)
{
    if (text.isEmpty()) {
        problems.append(QStringLiteral("Mobile is required"));
        return;
    }
    // Counts the digits and ignores other characters: "98765-43210" passes with ten, while a "+91"
    // in front makes twelve and fails for India. The caller keeps the text as typed.
    const auto digits = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (country == QLatin1StringView("India") && digits != 10)
        problems.append(QStringLiteral("Mobile number must be exactly 10 digits"));
}

QString stateOf(const QString& text, const ClientUploadContext& context, QStringList& problems)
{
    // A country without states takes none.
    if (text.isEmpty()) {
        if (!context.states.isEmpty())
            problems.append(QStringLiteral("State is required"));
        return {};
    }
    // With no list to compare against, the text is kept as it is.
    if (context.states.isEmpty())
        return text;
    // The list's own spelling is returned, so "delhi" becomes "Delhi" where that is the listed
    // form.
    const auto found = std::find_if(context.states.cbegin(), context.states.cend(), [&text](const QString& state) {
        return state.compare(text, Qt::CaseInsensitive) == 0;
    });
    if (found != context.states.cend())
        return *found;
    // Both texts go into a single arg call, so a "%2" typed into the cell is not taken for the
    // second marker.
    problems.append(QStringLiteral("State '%1' is not a valid state for %2").arg(text, context.country));
    return {};
}

double openingBalanceOf(const QString& text, QStringList& problems)
{
    if (text.isEmpty())
        return 0.0;
    const std::optional<double> value = data::readDecimal(text);
    // Unreadable text and a negative number get the same message.
    if (value && *value >= 0)
        return *value;
    problems.append(QStringLiteral("Opening balance must be a non-negative number"));
    return 0.0;
}

QString sourceOf(const QString& text, QStringList& problems)
{
    const QString lower = text.toLower();
    if (lower == QLatin1StringView("reference"))
        return QStringLiteral("Reference");
    if (lower == QLatin1StringView("self-findout") || lower == QLatin1StringView("selffindout"))
        return QStringLiteral("Self-findout");
    // A blank source is no problem and becomes Google, whereas a blank type is refused.
    if (!text.isEmpty() && lower != QLatin1StringView("google"))
        problems.append(QStringLiteral("Source must be: Google, Reference, or Self-findout"));
    return QStringLiteral("Google");
}

bool isDateText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\A\d{4}-\d{2}-\d{2}\z)"));
    return pattern.match(text).hasMatch();
}

// A date typed into a spreadsheet is stored as its serial number: days since 30 December 1899, the same in every
// spreadsheet program from 1 March 1900 (serial 61) on.
std::optional<QDate> dateOfSerial(const QString& text)
{
    // Seven digits at most, so the conversion below cannot overflow. A fraction of zeros is
    // dropped, as in "32874.0", but "32874.5" does not match.
    static const QRegularExpression pattern(QStringLiteral(R"(\A(\d{1,7})(\.0*)?\z)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 serial = match.captured(1).toLongLong();
    const QDate date = QDate(1899, 12, 30).addDays(serial);
    // Seven digits can reach far past the year 9999, which would no longer fit the four-digit year
    // of the stored text.
    if (serial < 61 || !date.isValid() || date.year() > 9999)
        return std::nullopt;
    return date;
}

QString dobOf(const QString& text, QStringList& problems)
{
    // An empty cell or text already in the stored form goes through unchanged. Anything else is
    // tried as a serial, so "32874" becomes "1990-01-01".
    if (text.isEmpty() || isDateText(text))
        return text;
    if (const std::optional<QDate> date = dateOfSerial(text))
        return date->toString(QStringLiteral("yyyy-MM-dd"));
    problems.append(QStringLiteral("DOB must be in YYYY-MM-DD format"));
    return text;
}

} // namespace

ClientUploadCheck checkClientRows(const QList<xlsx::SheetRow>& rows, const ClientUploadContext& context)
{
    // A sheet with nothing but its header still counts as having rows.
    ClientUploadCheck check{.hasRows = !rows.isEmpty()};
    const bool india = context.country == QLatin1StringView("India");
    for (qsizetype index = 1; index < rows.size(); ++index) { // the first row is the header
        const xlsx::SheetRow& row = rows.at(index);
        // A blank row gives neither a client nor a failure.
        if (row.isBlank())
            continue;
        QStringList cells;
        // Trimmed before the checks, so a cell of spaces counts as empty.
        for (int column = 0; column < kUploadColumns; ++column)
            cells.append(row.text(column).trimmed());

        // Starts empty for each row. The checks go on after the first problem, so one message
        // names them all, in column order.
        QStringList problems;
        data::Client client{.companyId = context.companyId, .createdAt = context.now};
        client.name = cells.at(0);
        if (client.name.isEmpty())
            problems.append(QStringLiteral("Name is required"));
        client.type = typeOf(cells.at(1), problems);
        client.mobile = cells.at(2);
        checkMobile(client.mobile, context.country, problems);
        client.state = stateOf(cells.at(3), context, problems);
        client.email = cells.at(4);
        if (!client.email.isEmpty() && !isValidEmail(client.email))
            problems.append(QStringLiteral("Invalid email format"));
        client.address = cells.at(5);
        // Capitals are applied before storing, and the length of 15 is asked for India alone.
        client.gstin = cells.at(6).toUpper();
        if (!client.gstin.isEmpty() && india && client.gstin.size() != 15)
            problems.append(QStringLiteral("GSTIN must be exactly 15 characters"));
        client.dob = dobOf(cells.at(7), problems);
        client.openingBalance = openingBalanceOf(cells.at(8), problems);
        client.source = sourceOf(cells.at(9), problems);

        // A row goes to one list or the other. Row 5 with no name and nothing else wrong gives
        // "Row 5 (): Name is required".
        if (problems.isEmpty())
            check.clients.append(std::move(client));
        else
            check.failures.append(
                QStringLiteral("Row %1 (%2): %3")
                    .arg(QString::number(row.number()), client.name, problems.join(QStringLiteral(", "))));
    }
    return check;
}

QCoro::Task<ClientUploadCheck> checkClientUpload(QByteArray workbook, qint64 companyId, QString country)
{
    auto reading = xlsx::readSheetRows(std::move(workbook));
    const QList<xlsx::SheetRow> rows = co_await reading;
    // Without rows there is nothing to check, so the states are not loaded.
    if (rows.isEmpty())
        co_return ClientUploadCheck{};
    auto loadingStates = ui::loadStatesOfCountry(country);
    const QStringList states = co_await loadingStates;
    // The time is taken once, so the clients of one upload share the same createdAt.
    const ClientUploadContext context{
        .companyId = companyId, .country = country, .states = states, .now = {QDateTime::currentDateTime()}};
    co_return checkClientRows(rows, context);
}

QString parsedClientsText(const ClientUploadCheck& check)
{
    return QStringLiteral("Successfully Parsed: %1 clients").arg(check.clients.size());
}

QString failedRowsText(const ClientUploadCheck& check)
{
    return QStringLiteral("Failed Rows: %1 rows").arg(check.failures.size());
}

QString importQuestionText(const ClientUploadCheck& check)
{
    if (check.clients.isEmpty())
        return QStringLiteral("No valid clients found to import.");
    return QStringLiteral("Do you want to insert the %1 valid clients into the database?").arg(check.clients.size());
}

QCoro::Task<ClientImportResult> importClients(QList<data::Client> clients, StoreClients store)
{
    // Counted before the list is moved into the store, after which its size can no longer be
    // relied on.
    const qsizetype offered = clients.size();
    int stored = 0;
    try {
        auto storing = store(std::move(clients));
        stored = co_await storing;
    } catch (...) {
        // An exception from the store ends here: it is written to the console and returned as a
        // failure, so the caller still has a result to show.
        const QString error = platform::describeError(std::current_exception());
        platform::consoleLine(QStringLiteral("Error importing clients: ") + error);
        co_return ClientImportResult{QStringLiteral("Failed to import clients: ") + error, ui::Tone::Failure};
    }
    // Fewer stored than offered counts as a failure: 8 out of 10 gives "Imported 8 of 10 clients"
    // in the failure tone.
    if (stored >= offered)
        co_return ClientImportResult{QStringLiteral("Imported %1 clients successfully!").arg(stored),
                                     ui::Tone::Success};
    co_return ClientImportResult{QStringLiteral("Imported %1 of %2 clients").arg(stored).arg(offered),
                                 ui::Tone::Failure};
}

} // namespace larkmend::jobs
