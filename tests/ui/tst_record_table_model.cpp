/*
 * Checks that a table model shows the current page of a paged list in the columns a screen
 * defines. The list reads its pages through readParts; when it signals a change, the model resets
 * and takes its rows anew from the list's page. The test awaits a fetch, a page change and a
 * search in turn and compares the table after each, while Qt's model tester watches the model's
 * own consistency.
 */
#include "await.h"
#include "test_registry.h"

#include "data/paged_list_state.h"
#include "ui/record_table_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

struct Part {
    QString name;
    int stock = 0;
};

// A page of the parts whose name holds the search text, as a repository would read it.
QCoro::Task<data::PageRead<Part>> readParts(QList<Part> parts, int offset, QString search)
{
    QList<Part> matching;
    for (const Part& part : parts)
        if (part.name.contains(search))
            matching << part;
    data::PageRead<Part> read;
    // The total counts every match before the page is cut out: with 23 parts and offset 20 it is
    // 23, though only three rows are returned.
    read.totalCount = static_cast<int>(matching.size());
    read.pageRows = matching.mid(offset, data::kPageSize);
    co_return read;
}

// The two-digit numbers make "P1" match just P10 to P19, exactly one page; the stock is three
// times the number, so a row's value can be told from its name.
QList<Part> parts(int count)
{
    QList<Part> all;
    for (int number = 1; number <= count; ++number)
        all << Part{QStringLiteral("P%1").arg(number, 2, 10, QLatin1Char('0')), number * 3};
    return all;
}

QStringList column(const QAbstractItemModel& model, int section)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, section)).toString();
    return texts;
}

} // namespace

class RecordTableModelTest : public QObject {
    Q_OBJECT

private slots:
    void showsThePageInTheScreensColumns()
    {
        const QList<Part> all = parts(23);
        // The parts are copied into each read, so a coroutine never refers to a list that may have
        // gone.
        data::PagedListState<Part> list(
            [all](data::CompanyId, int offset, QString search) { return readParts(all, offset, std::move(search)); },
            QStringLiteral("Error fetching parts: "));
        // The return type is spelled out because the lambda would otherwise copy the whole page on
        // each call. The model reads from `list`, which is declared first and so outlives it.
        ui::RecordTableModel<Part> model(
            &list, &data::PagedListBase::changed, [&list]() -> const QList<Part>& { return list.list().pageRows; },
            {{QStringLiteral("Part"), [](const Part& part) { return part.name; }},
             {QStringLiteral("Stock"), [](const Part& part) { return part.stock; }, Qt::AlignRight}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Stock"));

        await(list.fetch(1));
        QCOMPARE(column(model, 0).size(), 10);
        QCOMPARE(column(model, 0).first(), QStringLiteral("P01"));
        // Row 2 is P03, with a stock of 3 * 3 = 9.
        QCOMPARE(model.data(model.index(2, 1)).toInt(), 9);
        QCOMPARE(model.data(model.index(2, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight);

        // The first argument is the company, the second the page counted from 0: page 2 starts at
        // offset 20, so row 1 is P22 with stock 66.
        await(list.goToPage(1, 2));
        QCOMPARE(column(model, 0), (QStringList{"P21", "P22", "P23"}));
        QCOMPARE(model.recordAt(1).stock, 66);

        // A search returns to the first page and the table follows.
        await(list.search(1, QStringLiteral("P1")));
        QCOMPARE(list.list().currentPage, 0);
        QCOMPARE(column(model, 0), (QStringList{"P10", "P11", "P12", "P13", "P14", "P15", "P16", "P17", "P18", "P19"}));
        // The fetch, the page change and the search each need a reset; more are allowed, as the
        // list may signal a change more than once per read.
        QVERIFY(resets.size() >= 3);
    }
};

LARKMEND_TEST_MAIN(RecordTableModelTest)
#include "tst_record_table_model.moc"
