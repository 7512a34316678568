/*
 * Checks how a workbook's bytes become rows and shared strings, and with what message a bad
 * workbook is refused. The cases build their input in memory: sheetXml() wraps raw row markup,
 * workbook() adds the string table, and zipArchive() packs the parts. The bytes then go to
 * XlsxSheetReader::read(), or to readSheetRows() through await(). Accepted input is compared as
 * row texts and refused input through readFailure(). The fixture holds no state, so the cases can
 * run in any order.
 */
#include "await.h"
#include "sheet_row_text.h"
#include "test_registry.h"
#include "zip_archive.h"

#include "platform/app_error.h"
#include "platform/xlsx/xlsx_sheet_reader.h"

#include <QtEndian>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::zipArchive;

namespace {

const QString kSheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QString kStringsPart = QStringLiteral("xl/sharedStrings.xml");

// The rows go in unescaped, so a case can hand over any markup. The result holds no line break of
// its own.
QByteArray sheetXml(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

QByteArray workbook(const QByteArray& rows, const QByteArray& sharedStrings = {})
{
    // The string table goes in ahead of the sheet. With no strings given the part is left out
    // altogether, so the inline and number cases also show that a workbook without a string table
    // is read.
    QList<std::pair<QString, QByteArray>> entries;
    if (!sharedStrings.isEmpty())
        entries.append({kStringsPart, "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                          sharedStrings + "</sst>"});
    entries.append({kSheetPart, sheetXml(rows)});
    return zipArchive(entries);
}

// Returns the message of the AppError that read() throws, or an empty string when the workbook is
// accepted. A workbook wrongly accepted therefore shows up as an empty text against the expected
// message. Other exception types pass through and fail the test.
QString readFailure(const QByteArray& bytes, xlsx::SheetReadLimits limits = {})
{
    try {
        xlsx::XlsxSheetReader(limits).read(bytes);
    } catch (const platform::AppError& error) {
        return error.message();
    }
    return {};
}

// A sheet of `count` one-cell rows.
QByteArray manyRows(int count)
{
    QByteArray rows;
    for (int number = 1; number <= count; ++number)
        rows += "<row r=\"" + QByteArray::number(number) + "\"><c r=\"A" + QByteArray::number(number) +
                "\"><v>1</v></c></row>";
    return rows;
}

} // namespace

class XlsxReaderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before cells() and runs cells() once per row. An expected entry is one
    // sheet row: its number, a colon, then the cell texts from column A on, joined by "|", with
    // nothing between two bars for a column without text.
    void cells_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<QStringList>("expected");

        const QByteArray strings = "<si><t>Name</t></si>"
                                   "<si><r><rPr><b/></rPr><t>Ra</t></r><r><t xml:space=\"preserve\">vi </t></r></si>"
                                   "<si/>";
        // The table has three entries, 0 to 2, and the last is empty. Index 3 is past the end, -1
        // and x are no index, and G1 has no value, yet each still takes up its column: seven
        // cells, so six bars in the expected text.
        QTest::newRow("shared strings, rich text runs joined, bad indexes empty")
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                   "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
                   "<c r=\"E1\" t=\"s\"><v>-1</v></c><c r=\"F1\" t=\"s\"><v>x</v></c><c r=\"G1\" t=\"s\"/></row>")
            << strings << QStringList{"1:Name|Ravi |||||"};
        // E1 shows that a formula cell gives its stored value, 2001, and not the formula. D1 has
        // no text but keeps its place between C1 and E1.
        QTest::newRow("inline strings, numbers and booleans as written")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>In</t></r><t>line</t></is></c>"
                          "<c r=\"B1\"><v>1000.5</v></c><c r=\"C1\" t=\"b\"><v>1</v></c>"
                          "<c r=\"D1\" t=\"inlineStr\"/><c r=\"E1\"><f>B1*2</f><v>2001</v></c></row>")
            << QByteArray() << QStringList{"1:In|1000.5|1||2001"};
        // AB is the 28th column (26 + 2), so 27 bars come before its text. It stands ahead of A2
        // in the markup, so the place comes from the reference and not from the order. A2 and a2
        // are the same cell, and the later one wins.
        QTest::newRow("lower-case references, gaps, columns past Z, a repeated column")
            << QByteArray("<row r=\"1\"><c r=\"b1\"><v>b</v></c><c r=\"D1\"><v>d</v></c></row>"
                          "<row r=\"2\"><c r=\"AB2\"><v>ab</v></c><c r=\"A2\"><v>first</v></c>"
                          "<c r=\"a2\"><v>second</v></c></row>")
            << QByteArray() << QStringList{"1:|b||d", "2:second" + QString(27, u'|') + "ab"};
        // XFE is column 16385, one past XFD, the last column a sheet can have. Row 4 has no other
        // cell, so it is dropped just like rows 2 and 3.
        QTest::newRow("cells without a column skipped, rows without cells dropped")
            << QByteArray("<row r=\"1\"><c><v>lost</v></c><c r=\"1\"><v>lost</v></c><c r=\"B1\"><v>kept</v></c></row>"
                          "<row r=\"2\"><c><v>lost</v></c></row><row r=\"3\"/>"
                          "<row r=\"4\"><c r=\"XFE4\"><v>past the last column</v></c></row>")
            << QByteArray() << QStringList{"1:|kept"};
        QTest::newRow("the sheet's own row numbers; a row without one follows the row before")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>h</v></c></row><row r=\"4\"><c r=\"A4\"><v>x</v></c></row>"
                          "<row><c r=\"A5\"><v>y</v></c></row><row r=\"9\"><c r=\"A9\"><v>z</v></c></row>")
            << QByteArray() << QStringList{"1:h", "4:x", "5:y", "9:z"};
        // The prefixed row is a complete row in all but its namespace, so a reader going by the
        // local name alone would add a second entry.
        QTest::newRow("entities, character data, and a prefixed element not taken for a row")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A &amp; B <![CDATA[<C>]]></t></is></c></row>"
                          "<x:row xmlns:x=\"urn:other\" r=\"2\"><c r=\"A2\"><v>other</v></c></x:row>")
            << QByteArray() << QStringList{"1:A & B <C>"};
    }

    void cells()
    {
        // QFETCH looks the column up by the variable's name and type, so both must match the
        // addColumn() calls in cells_data().
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QStringList, expected);
        xlsx::XlsxSheetReader reader;
        reader.read(workbook(rows, sharedStrings));
        QCOMPARE(test::sheetRowTexts(reader.rows()), expected);
    }

    // A workbook without the first sheet's part is no error: it gives no rows, while its shared
    // strings are still read.
    void partsOtherThanTheFirstSheetAreNotRows()
    {
        xlsx::XlsxSheetReader reader;
        reader.read(zipArchive({{"xl/worksheets/sheet2.xml", sheetXml("<row r=\"1\"><c r=\"A1\"><v>x</v></c></row>")},
                                {kStringsPart, "<sst><si><t>only</t></si></sst>"}}));
        QVERIFY(reader.rows().isEmpty());
        QCOMPARE(reader.sharedStrings(), QStringList{"only"});

        // A name that occurs twice (the zip writer refuses to make one, so the second name is patched in): the
        // later entry is the part.
        QByteArray twice =
            zipArchive({{kSheetPart, sheetXml("<row r=\"1\"><c r=\"A1\"><v>old</v></c></row>")},
                        {"xl/worksheets/sheet9.xml", sheetXml("<row r=\"1\"><c r=\"A1\"><v>new</v></c></row>")}});
        // Both names have the same length, so the patch leaves the archive's offsets and sizes
        // right. replace() changes every occurrence, which covers the name in the local header as
        // well as in the central directory.
        twice.replace("xl/worksheets/sheet9.xml", kSheetPart.toLatin1());
        reader.read(twice);
        QCOMPARE(test::sheetRowTexts(reader.rows()), QStringList{"1:new"});
    }

    void refusedWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        QTest::newRow("not a zip") << QByteArray("Name,Mobile\nRavi,9876543210\n")
                                   << "The file is not an .xlsx workbook (it is not a zip archive).";
        QTest::newRow("empty file") << QByteArray() << "The file is not an .xlsx workbook (it is not a zip archive).";
        QByteArray cut = workbook("<row r=\"1\"><c r=\"A1\"><v>x</v></c></row>");
        // A zip's central directory stands at its end, so half an archive has lost it and gets the
        // same message as a file that never was a zip.
        cut.chop(cut.size() / 2);
        QTest::newRow("truncated zip") << cut << "The file is not an .xlsx workbook (it is not a zip archive).";
        // The expected text includes the XML parser's own wording and the line it stopped at,
        // which is 1 because the markup has no line breaks.
        QTest::newRow("sheet not well-formed")
            << zipArchive({{kSheetPart, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>x</c></row>"}})
            << "The part xl/worksheets/sheet1.xml is not well-formed XML: Opening and ending tag mismatch. (line 1).";
        QTest::newRow("sheet ends early")
            << zipArchive({{kSheetPart, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\">"}})
            << "The part xl/worksheets/sheet1.xml is not well-formed XML: Premature end of document. (line 1).";
        // The byte e9 is a Latin-1 letter. In UTF-8 it would open a longer sequence, and the "<"
        // after it cannot continue one.
        QTest::newRow("shared strings not UTF-8")
            << workbook("", "<si><t>caf\xe9</t></si>") << "The part xl/sharedStrings.xml is not valid UTF-8.";
        // The two bytes open a three-byte character and come after the closing worksheet tag. The
        // end of the part has to be checked too, not just the text inside the elements.
        QTest::newRow("sheet ends inside a UTF-8 character") << zipArchive({{kSheetPart, sheetXml("") + "\xe2\x82"}})
                                                             << "The part xl/worksheets/sheet1.xml is not valid UTF-8.";
    }

    void refusedWorkbooks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(readFailure(bytes), message);
    }

    // A small archive whose sheet inflates past the limit is refused, whether its header says so or lies.
    void partInflatingPastTheLimitIsRefused()
    {
        // 51 MB of spaces is just over the 50 MB limit and packs to under 1 MB, so the size of the
        // archive itself gives no hint of what is inside.
        QByteArray huge = sheetXml(QByteArray(51 * 1024 * 1024, ' '));
        const QByteArray bomb = zipArchive({{kSheetPart, huge}});
        huge.clear();
        QVERIFY(bomb.size() < 1024 * 1024);
        const QString tooLarge =
            QStringLiteral("The part xl/worksheets/sheet1.xml of the workbook is larger than 50 MB "
                           "when unpacked.");
        QCOMPARE(readFailure(bomb), tooLarge);

        // The same archive claiming a small size in both its local and its central header.
        QByteArray lying = bomb;
        const qsizetype local = lying.indexOf("PK\x03\x04");
        const qsizetype central = lying.indexOf("PK\x01\x02");
        QVERIFY(local >= 0 && central > local);
        // In a zip the unpacked size is a little-endian 32-bit field at byte 22 of the local
        // header and byte 24 of the central one. With both claiming 4096, the refusal has to come
        // from the bytes really unpacked.
        qToLittleEndian<quint32>(4096, lying.data() + local + 22);
        qToLittleEndian<quint32>(4096, lying.data() + central + 24);
        QCOMPARE(readFailure(lying), tooLarge);
    }

    // The limit itself is allowed: with maxRows at 3, three rows are read and four are refused.
    // The last check uses the default limits, where row 100,001 is one too many.
    void sheetPastTheRowLimitIsRefused()
    {
        const QByteArray three = workbook(manyRows(3));
        xlsx::XlsxSheetReader reader({.maxRows = 3});
        reader.read(three);
        QCOMPARE(reader.rows().size(), 3);
        QCOMPARE(readFailure(workbook(manyRows(4)), {.maxRows = 3}), "The worksheet has more than 3 rows.");

        QCOMPARE(readFailure(workbook(manyRows(100'001))), "The worksheet has more than 100,000 rows.");
    }

    // The awaited call gives the rows directly, with the sheet's own row number 2 and two empty
    // columns before C. A failure reaches the caller as the same AppError, thrown out of await().
    void readsOffTheCallersThread()
    {
        const QList<xlsx::SheetRow> rows =
            await(xlsx::readSheetRows(workbook("<row r=\"2\"><c r=\"C2\"><v>x</v></c></row>")));
        QCOMPARE(test::sheetRowTexts(rows), QStringList{"2:||x"});
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(xlsx::readSheetRows("not a workbook")));
    }
};

LARKMEND_TEST_GUILESS_MAIN(XlsxReaderTest)
#include "tst_xlsx_reader.moc"
