/*
 * Builds the client upload template and checks the finished workbook from its bytes, either as raw
 * sheet XML or as rows read back. The first sheet takes the clients and the second, "Information",
 * explains the columns and lists the valid options, which the first sheet's drop-downs refer to by
 * cell range. The two sheets must therefore agree on rows: the lists start at row 15, under
 * headings in row 14. One test also feeds the template to the real upload check, so a change to
 * either side that the other doesn't follow fails here.
 */
#include "await.h"
#include "sheet_row_text.h"
#include "test_registry.h"
#include "zip_archive.h"

#include "jobs/client_template.h"
#include "jobs/client_upload.h"
#include "platform/xlsx/xlsx_sheet_reader.h"
#include "ui/country_states.h"

#include <QRegularExpression>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::zipArchive;
using larkmend::test::zipEntry;

namespace {

// The rows of sheet "Information", read by putting that sheet where the reader looks.
QList<xlsx::SheetRow> informationRows(const QByteArray& workbook)
{
    xlsx::XlsxSheetReader reader;
    // The shared strings go along because a cell of that kind holds only an index into them;
    // without that entry its text could not be resolved.
    reader.read(zipArchive({{"xl/sharedStrings.xml", zipEntry(workbook, "xl/sharedStrings.xml")},
                            {"xl/worksheets/sheet1.xml", zipEntry(workbook, "xl/worksheets/sheet2.xml")}}));
    return reader.rows();
}

QByteArray stateValidation(qsizetype states)
{
    // The first state is in row 15, so the last is in row 14 + states: four states end at $A$18.
    // For none the range would run backwards, $A$15:$A$14, which must not appear in a sheet.
    return "sqref=\"D2:D1000\"><formula1>Information!$A$15:$A$" + QByteArray::number(14 + states) + "</formula1>";
}

} // namespace

class ClientTemplateTest : public QObject {
    Q_OBJECT

private slots:
    // The columns of sheet "Clients" are formatted as text (the built-in format 49, "@"), so a typed date stays
    // the text the upload takes.
    void theClientColumnsAreText()
    {
        const QByteArray workbook = await(jobs::buildClientTemplate({"Delhi"}));
        const QString sheet = QString::fromUtf8(zipEntry(workbook, "xl/worksheets/sheet1.xml"));
        // The pattern wants one col element that spans all ten columns, and captures its style
        // number. [^>]* keeps the match inside that element.
        static const QRegularExpression textColumns(QStringLiteral(R"re(<col min="1" max="10"[^>]* style="(\d+)")re"));
        const QRegularExpressionMatch column = textColumns.match(sheet);
        QVERIFY2(column.hasMatch(), qPrintable(sheet.left(600)));
        const QString styles = QString::fromUtf8(zipEntry(workbook, "xl/styles.xml"));
        // Only the cellXfs block counts, since a column's style number is an index into it; the
        // styles part can hold xf elements in other blocks too.
        const QString cellFormats = styles.section("<cellXfs", 1, 1).section("</cellXfs>", 0, 0);
        // The piece before the first "<xf " is the rest of the block's own opening tag. Dropping
        // it makes list index 0 the format of style 0.
        const QStringList formats = cellFormats.split("<xf ").mid(1);
        QVERIFY(column.captured(1).toInt() < formats.size());
        const QString format = formats.at(column.captured(1).toInt());
        QVERIFY2(format.contains(R"(numFmtId="49")"), qPrintable(format + " / " + styles));
    }

    // The template, uploaded unchanged by a company in India, gives exactly the client of its sample row.
    void roundTrip()
    {
        const QStringList states = await(ui::loadStatesOfCountry("India"));
        const QByteArray workbook = await(jobs::buildClientTemplate(states));
        const jobs::ClientUploadCheck check = await(jobs::checkClientUpload(workbook, 7, "India"));
        // Failures are compared first, so a refused sample row shows its reasons instead of just a
        // wrong client count.
        QCOMPARE(check.failures, QStringList());
        QCOMPARE(check.clients.size(), 1);
        const data::Client& client = check.clients.first();
        QCOMPARE(client.companyId, 7);
        QCOMPARE(client.name, QStringLiteral("John Doe"));
        QCOMPARE(client.type, QStringLiteral("Premium"));
        QCOMPARE(client.mobile, QStringLiteral("9876543210"));
        QCOMPARE(client.state, QStringLiteral("Delhi"));
        QCOMPARE(client.email, QStringLiteral("john.doe@example.com"));
        QCOMPARE(client.address, QStringLiteral("123 Main St"));
        QCOMPARE(client.gstin, QStringLiteral("07AAAAA1111A1Z1"));
        QCOMPARE(client.dob, QStringLiteral("1990-01-01"));
        QCOMPARE(client.openingBalance, 1000.0);
        QCOMPARE(client.source, QStringLiteral("Google"));
    }

    void informationSheet()
    {
        const QStringList texts =
            test::sheetRowTexts(informationRows(jobs::clientTemplateBytes({"Assam", "Bihar", "Goa", "Kerala"})));
        // One heading row, ten column descriptions in rows 2 to 11, then row 14 with the list
        // headings and four state rows. Rows 12 and 13 yield no text, so index 11 is already row
        // 14.
        QCOMPARE(texts.size(), 1 + 10 + 5);
        QCOMPARE(texts.at(0), QStringLiteral("1:Column Name|Description / Valid Options"));
        QCOMPARE(texts.at(4), QStringLiteral("5:State|Mandatory. Must be a valid state/province for the company's "
                                             "registered country."));
        QCOMPARE(texts.at(10), QStringLiteral("11:Source|Optional. Valid values: Google, Reference, Self-findout"));
        // The lists stand side by side and end independently: types and sources have three entries
        // each, so the fourth state is alone in row 18.
        QCOMPARE(texts.mid(11), QStringList({"14:List of Valid States:|List of Valid Types:|List of Valid Sources:",
                                             "15:Assam|Dealer|Google", "16:Bihar|Walk-in|Reference",
                                             "17:Goa|Premium|Self-findout", "18:Kerala"}));
    }

    // The state drop-down offers exactly the listed states; with none listed there is no state drop-down.
    void dropDowns_data()
    {
        // A single state is the smallest range, $A$15:$A$15, and the empty list is the case where
        // a range can't be written at all.
        QTest::addColumn<QStringList>("states");
        QTest::newRow("India") << await(ui::loadStatesOfCountry("India"));
        QTest::newRow("one state") << QStringList{"Only"};
        QTest::newRow("no states") << QStringList();
    }

    void dropDowns()
    {
        QFETCH(QStringList, states);
        const QByteArray sheet = zipEntry(jobs::clientTemplateBytes(states), "xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains("sqref=\"B2:B1000\"><formula1>Information!$B$15:$B$17</formula1>"));
        QVERIFY(sheet.contains("sqref=\"J2:J1000\"><formula1>Information!$C$15:$C$17</formula1>"));
        // The exact range and the bare target cells are checked separately: with no states, a
        // validation on column D with some other range would pass the first comparison but not the
        // second.
        QCOMPARE(sheet.contains(stateValidation(states.size())), !states.isEmpty());
        QCOMPARE(sheet.contains("sqref=\"D2:D1000\""), !states.isEmpty());
        QVERIFY(!sheet.contains("$A$15:$A$14"));
        QCOMPARE(
            sheet.count("errorTitle=\"Invalid State\" error=\"Please select a valid State from the dropdown list.\""),
            states.isEmpty() ? 0 : 1);
    }
};

LARKMEND_TEST_GUILESS_MAIN(ClientTemplateTest)
#include "tst_client_template.moc"
