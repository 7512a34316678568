/*
 * Checks the PDF layout by rendering small flows and reading the text of each page back, and by
 * asking single elements for their heights and widths. The page tests cover a table that runs over
 * several pages, blocks that move whole and text that breaks between lines. The measuring tests
 * compare the height at a narrow width with the height at 1000, where nothing has to wrap. The
 * last test leaves layout aside and follows a build to its worker thread and back, with both a
 * result and an exception.
 */
#include "await.h"
#include "pdf_reading.h"
#include "test_registry.h"

#include "platform/app_error.h"

#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_elements.h"
#include "platform/pdf/pdf_table.h"

#include <QTest>
#include <QThread>

using namespace larkmend;
using namespace larkmend::platform::pdf;

namespace {

ElementPtr label(const QString& value)
{
    return text(value);
}

// Builds a page flow whose running header, column heads, numbered rows, totals and page numbers
// each carry their own wording, so a test can tell from a page's text which of them were drawn
// there.
PageFlow flowWithTable(int rows)
{
    auto shape = std::make_shared<Table::Shape>(Table::Shape{
        .columns = {TableColumn::share(1), TableColumn::fixed(100)},
        .header = TableRow{{label(QStringLiteral("Column Head")), label(QStringLiteral("Amount"))}, Qt::blue},
        .minRowHeight = 20,
    });
    std::vector<TableRow> body;
    for (int i = 1; i <= rows; ++i)
        body.push_back({{label(QStringLiteral("Line %1").arg(i)), label(QStringLiteral("₹ %1.00").arg(i))}, {}});
    // The header and footer are functions called with the page number and the page count, so "Page
    // 2 of 4" can be written only once the number of pages is known.
    return PageFlow{
        .margins = QMarginsF(56, 56, 56, 56),
        .header = [](int, int) { return label(QStringLiteral("Running Header")); },
        .footer = [](int page, int count) { return label(QStringLiteral("Page %1 of %2").arg(page).arg(count)); },
        .body = {gap(20), std::make_shared<Table>(shape, std::move(body), label(QStringLiteral("Closing Totals")))},
    };
}

// The page on which a text stands (the first), or -1.
int pageOf(const QStringList& pages, const QString& needle)
{
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].contains(needle))
            return i;
    return -1;
}

} // namespace

class PdfLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void longTableContinuesWithItsHeaderOnEveryPage()
    {
        const int rows = 120;
        const QByteArray pdf = renderPdf({flowWithTable(rows)}, QStringLiteral("Long"));
        const QStringList pages = test::pdfPageTexts(pdf);
        // Between the margins a page has 842 - 2 * 56 = 730 points of height. At 20 or more for
        // each row no more than 36 rows fit, so 120 rows are sure to pass three pages.
        QVERIFY(pages.size() >= 3);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Column Head")), qPrintable(QString::number(i)));
            QVERIFY(pages[i].contains(QStringLiteral("Running Header")));
            QVERIFY(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
        }
        // Every row once, in order, nothing cut off.
        int lastPage = 0;
        for (int i = 1; i <= rows; ++i) {
            const QRegularExpression line(QStringLiteral("\\bLine %1\\b").arg(i));
            int found = -1;
            for (int p = 0; p < pages.size(); ++p)
                if (line.match(pages[p]).hasMatch()) {
                    // A second page with the same row fails here, because found already holds the
                    // first one.
                    QCOMPARE(found, -1);
                    found = p;
                }
            // A row found nowhere leaves found at -1, which is below any lastPage, so this one
            // check catches both a lost row and a row standing before its predecessor.
            QVERIFY2(found >= lastPage, qPrintable(QStringLiteral("Line %1").arg(i)));
            lastPage = found;
        }
        QVERIFY(pages.last().contains(QStringLiteral("₹ 120.00")));
        // pageOf gives the first page with the text, so this also shows that the totals are not
        // repeated on earlier pages as the column heads are.
        QCOMPARE(pageOf(pages, QStringLiteral("Closing Totals")), pages.size() - 1);
        QCOMPARE(pageOf(pages, QStringLiteral("Line 120")), pages.size() - 1);
        QCOMPARE(test::pdfPageSize(pdf, 0).toSize(), QSize(595, 842));
    }

    void blockThatDoesNotFitStartsOnTheNextPage()
    {
        // Thirty lines at size 14 take at least 420 points, so two such blocks need 840 and cannot
        // share the 730 points between the margins. One block together with the two lines of the
        // second still has room.
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("filler line %1").arg(i);
        // A row is never cut.
        const ElementPtr tall = row({RowItem::share(text(lines.join(QLatin1Char('\n')), {.size = 14}), 1)});
        const PageFlow flow{.margins = QMarginsF(56, 56, 56, 56),
                            .body = {tall, text(QStringLiteral("Second Block\nmore"), {.size = 14}), tall}};
        const QStringList pages = test::pdfPageTexts(renderPdf({flow}, QStringLiteral("Blocks")));
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("Second Block")));
        // The third block would not fit under the second: it moves whole, so page 2 holds all its 30 lines.
        QCOMPARE(pages[1].count(QStringLiteral("filler line")), 30);
    }

    void textTallerThanAPageContinuesBetweenLines()
    {
        // Eighty lines are too many for one page, and unlike a row this text may be split, so the
        // break has to fall between two of its lines.
        QStringList lines;
        for (int i = 0; i < 80; ++i)
            lines << QStringLiteral("long terms %1").arg(i);
        const PageFlow flow{.margins = QMarginsF(56, 56, 56, 56),
                            .body = {text(QStringLiteral("Before")),
                                     column({text(QStringLiteral("Terms:")), text(lines.join(QLatin1Char('\n')))})}};
        const QStringList pages = test::pdfPageTexts(renderPdf({flow}, QStringLiteral("Tall")));
        QCOMPARE(pages.size(), 2);
        const QString all = pages.join(QLatin1Char('\n'));
        // Counting over the joined pages demands exactly one hit for each number: 0 would mean a
        // line lost at the page break, 2 a line drawn on both sides of it. The word boundaries
        // keep "terms 1" apart from "terms 10".
        for (int i = 0; i < 80; ++i)
            QCOMPARE(all.count(QRegularExpression(QStringLiteral("\\bterms %1\\b").arg(i))), 1);
        QVERIFY(pages[0].contains(QStringLiteral("long terms 0")));
        QVERIFY(pages[1].contains(QStringLiteral("long terms 79")));
    }

    // A text given its natural width stays on one line (rows and centred columns give texts that width).
    void textFitsItsNaturalWidth_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<bool>("bold");
        QTest::newRow("bold label") << QStringLiteral("Scan to Pay") << qreal(10) << true;
        QTest::newRow("amount") << QStringLiteral("₹ 1180.00") << qreal(13) << true;
        QTest::newRow("small") << QStringLiteral("UPI: shop.name@okbank") << qreal(8) << false;
        // The line break is part of the value, so two lines is the right height at either width.
        QTest::newRow("two lines") << QStringLiteral("Taxable\nValue") << qreal(7) << true;
    }
    void textFitsItsNaturalWidth()
    {
        QFETCH(QString, value);
        QFETCH(qreal, size);
        QFETCH(bool, bold);
        const ElementPtr element = text(value, {.size = size, .bold = bold});
        // At 1000 nothing wraps, so that height is the reference. A natural width that came out
        // even slightly too small would push a word onto another line and make the left side
        // taller.
        QCOMPARE(element->heightFor(element->naturalWidth()), element->heightFor(1000));
    }

    // A one-line text narrower than itself is cut at the edge: it keeps the height of one line.
    void lineTextNeverWraps()
    {
        const QString words = QStringLiteral("Laptop - Dell | Inspiron 15 3520 with a long model name");
        const auto line = std::make_shared<LineText>(words, TextStyle{.size = 6});
        QCOMPARE(line->heightFor(40), line->heightFor(1000));
        // Shows that 40 really is too narrow for these words; without this the equal heights above
        // would prove nothing.
        QVERIFY(line->naturalWidth() > 40);
        const ElementPtr wrapping = text(words, {.size = 6});
        // Ordinary text of the same words and size does wrap at 40, so the difference comes from
        // LineText and not from the font.
        QVERIFY(wrapping->heightFor(40) > line->heightFor(40));
        QVERIFY(test::pdfPageTexts(
                    renderPdf({PageFlow{.margins = QMarginsF(56, 56, 56, 56), .body = {box(line, {.width = 40})}}},
                              QStringLiteral("Line")))
                    .first()
                    .startsWith(QStringLiteral("Laptop")));
    }

    // The build runs on a worker; what it throws reaches the awaiting caller unchanged.
    void workerBuildPassesItsFailureOn()
    {
        const QThread* ui = QThread::currentThread();
        // Written by the worker through the captured reference and read only after await has
        // returned, so the two threads do not touch it at the same time.
        const QThread* builder = nullptr;
        const QByteArray bytes = test::await(buildOnWorker([&builder] {
            builder = QThread::currentThread();
            return QByteArray("done");
        }));
        QCOMPARE(bytes, QByteArray("done"));
        QVERIFY(builder != ui);
        try {
            // The return type is spelled out because a lambda that only throws would otherwise be
            // deduced to return void.
            test::await(buildOnWorker([]() -> QByteArray { throw platform::AppError(QStringLiteral("no room")); }));
            QFAIL("the failure was lost");
        } catch (const platform::AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("no room"));
        }
    }
};

LARKMEND_TEST_MAIN(PdfLayoutTest)
#include "tst_pdf_layout.moc"
