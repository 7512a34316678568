/*
 * Builds small workbooks with XlsxWriter and checks the finished bytes in two ways: cells by
 * reading them back with XlsxSheetReader, the rest by looking into the XML parts of the zip. The
 * order of calls is addSheet(), then writes with the index it returned, then finish() once.
 */
#include "test_registry.h"
#include "zip_archive.h"

#include "platform/app_error.h"
#include "platform/xlsx/xlsx_sheet_reader.h"
#include "platform/xlsx/xlsx_writer.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::zipEntry;

class XlsxWriterTest : public QObject {
    Q_OBJECT

private slots:
    // What the writer writes, the reader reads back: the first sheet's cells, in their rows and columns.
    void cellsReadBack()
    {
        xlsx::XlsxWriter writer;
        const int first = writer.addSheet(QStringLiteral("Clients"));
        const int second = writer.addSheet(QStringLiteral("Information"));
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        writer.writeText(first, 1, 1, QStringLiteral("Name"), xlsx::CellStyle::Bold);
        writer.writeText(first, 1, 3, QStringLiteral("Ünïcode ₹"));
        // The writer counts rows and columns from 1, while the reader's text() counts columns from
        // 0: column 28 here is text(27) below. Row 2 is left out on purpose, so the second row
        // read back must carry number 3.
        writer.writeNumber(first, 3, 2, 1000);
        writer.writeNumber(first, 3, 28, 12.5);
        writer.writeText(second, 1, 1, QStringLiteral("elsewhere"));
        const QByteArray bytes = writer.finish();

        xlsx::XlsxSheetReader reader;
        reader.read(bytes);
        // Two rows and not three: row 2 was never written, and the text on the second sheet must
        // not turn up among the first sheet's rows.
        QCOMPARE(reader.rows().size(), 2);
        const xlsx::SheetRow& header = reader.rows().at(0);
        QCOMPARE(header.number(), 1);
        QCOMPARE(header.columnCount(), 3);
        QCOMPARE(header.text(0), QStringLiteral("Name"));
        QCOMPARE(header.text(2), QStringLiteral("Ünïcode ₹"));
        const xlsx::SheetRow& numbers = reader.rows().at(1);
        QCOMPARE(numbers.number(), 3);
        QCOMPARE(numbers.text(1), QStringLiteral("1000"));
        QCOMPARE(numbers.text(27), QStringLiteral("12.5"));

        const QByteArray workbookXml = zipEntry(bytes, QStringLiteral("xl/workbook.xml"));
        QVERIFY(workbookXml.indexOf("name=\"Clients\"") < workbookXml.indexOf("name=\"Information\""));
        QVERIFY(zipEntry(bytes, QStringLiteral("xl/styles.xml")).contains("<b/>"));
    }

    void listValidation()
    {
        xlsx::XlsxWriter writer;
        const int sheet = writer.addSheet(QStringLiteral("Clients"));
        writer.addSheet(QStringLiteral("Information"));
        // The allowed values are a range on the other sheet, named in the formula, which must come
        // through unchanged.
        writer.addListValidation(sheet, QStringLiteral("B2:B1000"), QStringLiteral("Information!$B$15:$B$17"),
                                 QStringLiteral("Invalid Type"), QStringLiteral("Pick a type."));
        const QByteArray sheetXml = zipEntry(writer.finish(), QStringLiteral("xl/worksheets/sheet1.xml"));
        // The sheet's XML is passed as the failure message, so a mismatch shows what was written.
        QVERIFY2(sheetXml.contains("<dataValidation type=\"list\" allowBlank=\"1\" showInputMessage=\"1\" "
                                   "showErrorMessage=\"1\" errorTitle=\"Invalid Type\" error=\"Pick a type.\" "
                                   "sqref=\"B2:B1000\"><formula1>Information!$B$15:$B$17</formula1>"),
                 sheetXml.constData());
    }

    // A refused call must leave the writer usable: after three of them finish() still gives a
    // workbook. Row 0 is below the first row, and sheet + 1 is one past the last sheet. finish()
    // comes last because a second one is refused.
    void refusedCalls()
    {
        xlsx::XlsxWriter writer;
        QVERIFY_THROWS_EXCEPTION(platform::AppError, writer.addSheet(QStringLiteral("a/b")));
        const int sheet = writer.addSheet(QStringLiteral("Sheet"));
        QVERIFY_THROWS_EXCEPTION(platform::AppError, writer.writeText(sheet, 0, 1, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(platform::AppError, writer.writeText(sheet + 1, 1, 1, QStringLiteral("x")));
        QVERIFY(!writer.finish().isEmpty());
        QVERIFY_THROWS_EXCEPTION(platform::AppError, writer.finish());
    }
};

LARKMEND_TEST_GUILESS_MAIN(XlsxWriterTest)
#include "tst_xlsx_writer.moc"
