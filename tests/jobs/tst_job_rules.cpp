/*
 * Checks the rules that decide what can be edited, written and priced on a repair job: read-only
 * tabs, the columns each kind of write touches, unreadable JSON columns, part totals and prices,
 * the next job number and the client lookup. The tests build plain data structs in memory and pass
 * them straight to functions of the jobs namespace, then compare the returned values, so no test
 * depends on another or on a stored record. The tab matrix alone is data-driven: its _data slot
 * fills the table and the slot of the same name runs once per row.
 */
#include "test_registry.h"

#include "jobs/job_rules.h"
#include "parties/client_rules.h"

#include <QtTest>

using namespace larkmend;
using jobs::JobTab;
using jobs::JobWrite;

// QTest needs the enum registered as a metatype before a table column can hold it. The macro has
// to stand at global scope, hence its place above the anonymous namespace.
Q_DECLARE_METATYPE(jobs::JobTab)

namespace {

// Times are fixed at midnight, so two purchases made on the same day tie exactly and only their
// ids can separate them.
data::Purchase purchase(std::optional<qint64> id, qint64 productId, QDate date, double unitPrice)
{
    data::Purchase bought;
    bought.id = id;
    bought.productId = productId;
    bought.date = {QDateTime(date, QTime(0, 0))};
    bought.unitPrice = unitPrice;
    return bought;
}

} // namespace

// QTest finds the private slots through the meta-object. As the class lives in a .cpp file, its
// moc output has to be included at the end.
class JobRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Who may change which tab: a technician keeps the outward details and the parts; a billed job is closed.
    void readOnlyMatrix_data()
    {
        // The table has no column for an office user on an open job, because every tab is expected
        // to be editable there.
        QTest::addColumn<JobTab>("tab");
        QTest::addColumn<bool>("forTechnician");
        QTest::addColumn<bool>("forBilledJob");
        QTest::addColumn<bool>("forTechnicianOnBilledJob");
        QTest::newRow("Inwards") << JobTab::Inwards << true << true << true;
        QTest::newRow("Components") << JobTab::Components << true << true << true;
        QTest::newRow("Images") << JobTab::Images << true << true << true;
        QTest::newRow("Estimate") << JobTab::Estimate << true << true << true;
        QTest::newRow("Outwards") << JobTab::Outwards << false << true << true;
        QTest::newRow("Parts Consumed") << JobTab::PartsConsumed << false << true << true;
    }

    void readOnlyMatrix()
    {
        QFETCH(JobTab, tab);
        QFETCH(bool, forTechnician);
        QFETCH(bool, forBilledJob);
        QFETCH(bool, forTechnicianOnBilledJob);
        // The arguments are the tab, then whether the user is a technician, then whether the job
        // is billed.
        QCOMPARE(jobs::isJobTabReadOnly(tab, false, false), false);
        QCOMPARE(jobs::isJobTabReadOnly(tab, true, false), forTechnician);
        QCOMPARE(jobs::isJobTabReadOnly(tab, false, true), forBilledJob);
        QCOMPARE(jobs::isJobTabReadOnly(tab, true, true), forTechnicianOnBilledJob);
    }

    // What each write sets: the number, company, status and creation time never; a technician's save never the
    // intake, the photos, the estimate or the assignment; an unreadable JSON column never.
    void columnsEachWriteSets()
    {
        // The last argument holds the columns whose stored text could not be read; it is empty
        // here, so nothing is held back for that reason.
        const QStringList full = jobs::jobColumnsToWrite(JobWrite::Save, false, {});
        for (const char* kept : {"id", "job_id", "company_id", "status", "created_at"})
            QVERIFY2(!full.contains(QLatin1String(kept)), kept);
        for (const char* owned : {"client_id", "equipment", "product_name_model", "problems", "receiving_components",
                                  "images", "estimate_details", "assigned_to", "job_status", "is_outwarded",
                                  "delivery_status", "parts_consumed", "is_return_case", "received_on", "part_no"})
            QVERIFY2(full.contains(QLatin1String(owned)), owned);

        const QStringList technician = jobs::jobColumnsToWrite(JobWrite::Save, true, {});
        for (const char* closed : {"client_id", "equipment", "problems", "images", "estimate_details", "assigned_to"})
            QVERIFY2(!technician.contains(QLatin1String(closed)), closed);
        for (const char* open : {"job_status", "outwarded_on", "delivery_status", "parts_consumed", "is_return_case"})
            QVERIFY2(technician.contains(QLatin1String(open)), open);

        // An assignment writes the estimate along with the assignee but leaves the intake alone.
        // For a technician even an assignment leaves out assigned_to.
        const QStringList assign = jobs::jobColumnsToWrite(JobWrite::Assign, false, {});
        QVERIFY(assign.contains("assigned_to"));
        QVERIFY(assign.contains("estimate_details"));
        QVERIFY(!assign.contains("client_id"));
        QVERIFY(!assign.contains("problems"));
        QVERIFY(!jobs::jobColumnsToWrite(JobWrite::Assign, true, {}).contains("assigned_to"));

        // Naming two broken columns drops just those two. Writing them would replace stored text
        // that nobody could read, while receiving_components is still saved.
        const QStringList withBroken = jobs::jobColumnsToWrite(JobWrite::Save, false, {"problems", "images"});
        QVERIFY(!withBroken.contains("problems"));
        QVERIFY(!withBroken.contains("images"));
        QVERIFY(withBroken.contains("receiving_components"));
    }

    // Each JSON column is judged on its own; "" is nothing stored, not a broken column.
    void unreadableColumnsAreFoundOneByOne()
    {
        data::InwardEntry job;
        QVERIFY(jobs::unreadableJsonColumns(job).isEmpty());
        job.problems = R"(["Dead"])";
        // Valid JSON of the wrong shape counts as unreadable too: components must be an object,
        // and this is an array.
        job.receivingComponents = R"(["not an object"])";
        job.partsConsumed = "{broken";
        job.images = R"(["a.jpg"])";
        job.estimateDetails = R"({"amount":"1200","remarks":""})";
        QCOMPARE(jobs::unreadableJsonColumns(job), (QSet<QString>{"receiving_components", "parts_consumed"}));
    }

    void partTotalsSplitBillableParts()
    {
        // Billable is 2 × 100.5 + 1 × 50 = 251, non-billable is 3 × 10 = 30, and the total is
        // their sum, 281.
        const QList<data::ConsumedPart> parts{
            {.part = "Screen", .qty = 2, .price = 100.5, .isBillable = true},
            {.part = "Glue", .qty = 1, .price = 50.0, .isBillable = true},
            {.part = "Cleaning", .qty = 3, .price = 10.0, .isBillable = false},
        };
        const jobs::PartTotals totals = jobs::partTotals(parts);
        QCOMPARE(totals.billable, 251.0);
        QCOMPARE(totals.nonBillable, 30.0);
        QCOMPARE(totals.total, 281.0);
        const jobs::PartTotals none = jobs::partTotals({});
        QCOMPARE(none.total, 0.0);
    }

    // The newest purchase's unit price (latest date, then the larger id), else the product's own price.
    void partPriceComesFromTheNewestPurchase()
    {
        data::Product product;
        product.id = 7;
        product.price = 999.0;
        // The one purchase belongs to product 8, so product 7 falls back to its own price.
        QCOMPARE(jobs::partUnitPrice(product, {purchase(1, 8, QDate(2025, 1, 1), 10)}), 999.0);
        // Three purchases of product 7 share the latest date, and id 9 wins with 130 although it
        // is neither first nor last in the list. Id 20 is larger but older, and id 30 is newer but
        // belongs to product 8.
        const QList<data::Purchase> purchases{
            purchase(3, 7, QDate(2025, 3, 1), 120), purchase(9, 7, QDate(2025, 3, 1), 130),
            purchase(5, 7, QDate(2025, 3, 1), 125), purchase(20, 7, QDate(2025, 2, 1), 90),
            purchase(30, 8, QDate(2025, 4, 1), 1)};
        QCOMPARE(jobs::partUnitPrice(product, purchases), 130.0);
        // Opening stock is a purchase at 0.
        QCOMPARE(jobs::partUnitPrice(product, {purchase(2, 7, QDate(2025, 5, 1), 0)}), 0.0);
    }

    void numbersAndClients()
    {
        // The start value counts as already used, so a start of 1 gives number 2.
        data::Company company;
        company.jobIdStyle = "JOB-";
        company.jobIdStart = 1;
        QCOMPARE(jobs::nextJobNumber(company), QStringLiteral("JOB-2"));
        data::Client asha;
        asha.id = 4;
        asha.name = "Asha";
        QCOMPARE(jobs::jobClient(4, {asha}).name, QStringLiteral("Asha"));
        // An id that matches nobody gives a placeholder client without an id, not an error.
        const data::Client unknown = jobs::jobClient(5, {asha});
        QCOMPARE(unknown.name, QStringLiteral("Unknown Client"));
        QVERIFY(!unknown.id);
        QVERIFY(unknown.mobile.isEmpty());
    }
};

LARKMEND_TEST_GUILESS_MAIN(JobRulesTest)
#include "tst_job_rules.moc"
