/*
 * Writes a workbook in memory with one sheet to fill in and one that explains it and holds the
 * lists its drop-downs point at. Positions tie the parts together: writeList puts the values where
 * listRange says they are, and the drop-downs name their columns by letter, so moving a heading or
 * a list means changing both ends. buildClientTemplate runs the same code on a worker.
 */
#include "jobs/client_template.h"

#include "parties/client_rules.h"
#include "platform/background_task.h"
#include "platform/xlsx/xlsx_writer.h"

namespace larkmend::jobs {

using xlsx::CellStyle;

namespace {

// The lists on sheet "Information" start under their headings in this row.
constexpr int kListHeadingRow = 14;

// In the order the Source description below names them. The length of the drop-down's range is
// taken from this list too.
const QStringList& templateSources()
{
    static const QStringList sources = {QStringLiteral("Google"), QStringLiteral("Reference"),
                                        QStringLiteral("Self-findout")};
    return sources;
}

// The absolute range of sheet "Information" that holds the list in column `letter`.
QString listRange(QChar letter, qsizetype length)
{
    // The letter fills both places marked "%1". Letter A and length 3 give
    // Information!$A$15:$A$17, and the dollar signs keep the range from shifting between the rows
    // that use it.
    return QStringLiteral("Information!$%1$%2:$%1$%3")
        .arg(letter)
        .arg(kListHeadingRow + 1)
        .arg(kListHeadingRow + length);
}

// Values start one row under the heading, the first row that listRange names. An empty list leaves
// the heading alone.
void writeList(xlsx::XlsxWriter& writer, int sheet, int column, const QString& heading, const QStringList& values)
{
    writer.writeText(sheet, kListHeadingRow, column, heading, CellStyle::Bold);
    for (qsizetype index = 0; index < values.size(); ++index)
        writer.writeText(sheet, kListHeadingRow + 1 + int(index), column, values.at(index));
}

} // namespace

QByteArray clientTemplateBytes(const QStringList& states)
{
    xlsx::XlsxWriter writer;
    const int clients = writer.addSheet(QStringLiteral("Clients"));
    const int information = writer.addSheet(QStringLiteral("Information"));

    // The order fixes the columns: Type is B, State is D and Source is J, as the drop-downs below
    // expect, and checkClientRows reads cells by the same positions.
    const QStringList headers = {QStringLiteral("Name"),  QStringLiteral("Type"),  QStringLiteral("Mobile"),
                                 QStringLiteral("State"), QStringLiteral("Email"), QStringLiteral("Address"),
                                 QStringLiteral("GSTIN"), QStringLiteral("DOB"),   QStringLiteral("Opening Balance"),
                                 QStringLiteral("Source")};
    // Typed dates and long numbers stay text, as the upload reads them.
    writer.setTextColumns(clients, 1, int(headers.size()));
    // The writer's rows and columns count from 1, the list's index from 0.
    for (qsizetype index = 0; index < headers.size(); ++index)
        writer.writeText(clients, 1, int(index) + 1, headers.at(index), CellStyle::Bold);
    // The upload's check skips the header row alone, so this row is checked like a typed one if it
    // is left in. Its mobile has ten digits and its GSTIN fifteen characters, as the rules for
    // India ask.
    const QStringList sample = {QStringLiteral("John Doe"),
                                QStringLiteral("Premium"),
                                QStringLiteral("9876543210"),
                                QStringLiteral("Delhi"),
                                QStringLiteral("john.doe@example.com"),
                                QStringLiteral("123 Main St"),
                                QStringLiteral("07AAAAA1111A1Z1"),
                                QStringLiteral("1990-01-01")};
    for (qsizetype index = 0; index < sample.size(); ++index)
        writer.writeText(clients, 2, int(index) + 1, sample.at(index));
    // The ninth column gets a number where its neighbours get text, so the loop above stops after
    // eight cells and the last two are written apart.
    writer.writeNumber(clients, 2, 9, 1000);
    writer.writeText(clients, 2, 10, QStringLiteral("Google"));

    // The valid types and sources are spelled out by hand here and must be kept in step with
    // clientTypes() and templateSources().
    const QList<std::pair<QString, QString>> descriptions = {
        {QStringLiteral("Name"), QStringLiteral("Mandatory. Enter the full name of the client.")},
        {QStringLiteral("Type"), QStringLiteral("Mandatory. Valid values: Dealer, Walk-in, Premium")},
        {QStringLiteral("Mobile"), QStringLiteral("Mandatory. 10-digit mobile number (if India).")},
        {QStringLiteral("State"),
         QStringLiteral("Mandatory. Must be a valid state/province for the company's registered country.")},
        {QStringLiteral("Email"), QStringLiteral("Optional. Valid email address.")},
        {QStringLiteral("Address"), QStringLiteral("Optional. Client's address.")},
        {QStringLiteral("GSTIN"), QStringLiteral("Optional. 15-character GST registration number (if India).")},
        {QStringLiteral("DOB"), QStringLiteral("Optional. Format: YYYY-MM-DD (e.g. 1990-01-01).")},
        {QStringLiteral("Opening Balance"), QStringLiteral("Optional. Default is 0.0.")},
        {QStringLiteral("Source"), QStringLiteral("Optional. Valid values: Google, Reference, Self-findout")},
    };
    writer.writeText(information, 1, 1, QStringLiteral("Column Name"), CellStyle::Bold);
    writer.writeText(information, 1, 2, QStringLiteral("Description / Valid Options"), CellStyle::Bold);
    // Ten entries fill rows 2 to 11, which leaves rows 12 and 13 free above the list headings in
    // row 14. A thirteenth entry would run into those headings.
    for (qsizetype index = 0; index < descriptions.size(); ++index) {
        writer.writeText(information, int(index) + 2, 1, descriptions.at(index).first);
        writer.writeText(information, int(index) + 2, 2, descriptions.at(index).second);
    }

    // Columns 1, 2 and 3 here are the letters A, B and C in the ranges below.
    writeList(writer, information, 1, QStringLiteral("List of Valid States:"), states);
    writeList(writer, information, 2, QStringLiteral("List of Valid Types:"), clientTypes());
    writeList(writer, information, 3, QStringLiteral("List of Valid Sources:"), templateSources());

    // Without states there is no list to offer: the column takes any text rather than a range that ends above
    // its start.
    if (!states.isEmpty())
        writer.addListValidation(clients, QStringLiteral("D2:D1000"), listRange(u'A', states.size()),
                                 QStringLiteral("Invalid State"),
                                 QStringLiteral("Please select a valid State from the dropdown list."));
    // The length comes from the same list that was written to column B, so the drop-down ends at
    // its last value.
    writer.addListValidation(clients, QStringLiteral("B2:B1000"), listRange(u'B', clientTypes().size()),
                             QStringLiteral("Invalid Type"),
                             QStringLiteral("Please select a valid Type from the dropdown list."));
    writer.addListValidation(clients, QStringLiteral("J2:J1000"), listRange(u'C', templateSources().size()),
                             QStringLiteral("Invalid Source"),
                             QStringLiteral("Please select a valid Source from the dropdown list."));
    return writer.finish();
}

QCoro::Task<QByteArray> buildClientTemplate(QStringList states)
{
    // The lambda holds its own copy of the states, because the worker may still be running when
    // this function has returned and its parameter is gone.
    return platform::runInBackground<QByteArray>([states] { return clientTemplateBytes(states); });
}

} // namespace larkmend::jobs
