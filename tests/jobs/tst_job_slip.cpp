/*
 * Renders job slips to PDF bytes and reads them back, so the checks cover what a customer would
 * see on paper, including the QR code. Most tests start from the same sample job, client and
 * company, replace single columns through with(), and search the extracted text for expected and
 * unwanted phrases. The last test takes the route through the user interface instead: it loads the
 * application state, exports a slip, and follows the output dialog to the file picker.
 */
#include "await.h"
#include "database_fixture.h"
#include "pdf_reading.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "documents/document_output.h"
#include "jobs/job_slip.h"
#include "shell/app_state.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTest>

using namespace larkmend;
using jobs::JobSlipKind;

namespace {

// The name and mobile number appear again in the expected QR texts, so a change here has to be
// made there as well.
data::Client slipClient()
{
    data::Client result;
    result.name = QStringLiteral("Anil Kumar");
    result.address = QStringLiteral("Kakkanad, Kochi");
    result.mobile = QStringLiteral("9847000000");
    return result;
}

// The two terms differ, which lets a test tell whether a slip printed the terms for its own kind.
data::Company company()
{
    data::Company result;
    result.name = QStringLiteral("Bright Repairs");
    result.address = QStringLiteral("MG Road, Kochi");
    result.mobile = QStringLiteral("9847012345");
    result.termsInward = QStringLiteral("Devices not collected in 30 days are disposed of.");
    result.termsOutward = QStringLiteral("Warranty of 30 days on the work done.");
    return result;
}

// A laptop booked in with two problems and two accessories, repaired and delivered.
sqlite::Row slipJob()
{
    // The entry is filled by member and turned into a row, because the slip functions take rows
    // and the tests override values by column name.
    data::InwardEntry entry;
    entry.jobId = QStringLiteral("JOB-12");
    entry.equipment = QStringLiteral("Laptop");
    entry.productNameModel = QStringLiteral("Dell | Inspiron 15");
    entry.serialNoImei = QStringLiteral("SN-778");
    // Received and outwarded dates differ on purpose: the inward slip must print 05 Mar and the
    // outward slip 09 Mar.
    entry.receivedOn = QStringLiteral("2025-03-05");
    entry.outwardedOn = QStringLiteral("2025-03-09");
    // Problems are stored as the text of a JSON array and components as the text of a JSON object,
    // so the slip has to parse both before it can print tables.
    entry.problems = QStringLiteral("[\"No display\",\"Fan noise\"]");
    entry.problemDescription = QStringLiteral("Dropped once");
    entry.receivingComponents = QStringLiteral("{\"Adapter\":\"Yes\",\"RAM\":\"8 GB\"}");
    entry.remarks = QStringLiteral("Scratch on lid");
    entry.status = QStringLiteral("Received");
    entry.actionTaken = QStringLiteral("Screen replaced");
    entry.finalBillAmount = 1250;
    entry.deliveryStatus = QStringLiteral("Delivered");
    entry.createdAt = {QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    return entry.toRow();
}

// The row is taken by value, so the caller's copy stays as it was and calls can be nested to
// change several columns.
sqlite::Row with(sqlite::Row row, const QString& key, const QVariant& value)
{
    row.insert(key, value);
    return row;
}

// PDF text extraction breaks lines where the layout does; compare with the white space squeezed.
QString slipText(JobSlipKind kind, const sqlite::Row& job, const data::Company& shop = company())
{
    return test::pdfPageTexts(jobs::jobSlipPdfBytes(kind, slipClient(), shop, job)).join(QLatin1Char(' ')).simplified();
}

// The C locale keeps month names in English whatever the machine's language, to match the form "05
// Mar 2025".
QString dayText(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy"));
}

} // namespace

class JobSlipTest : public QObject {
    Q_OBJECT

private slots:
    void inwardSlipPrintsTheIntake()
    {
        // Table cells run together once the white space is squeezed: the heading "# Problem" is
        // followed by "1 No display" and "2 Fan noise". Expected phrases that span cells therefore
        // also prove the numbering and the order of the rows.
        const QString text = slipText(JobSlipKind::Inward, slipJob());
        for (const QString& expected :
             {QStringLiteral("JOB RECEIPT (INWARD)"), QStringLiteral("Doc No: JOB-12"),
              QStringLiteral("Date: 05 Mar 2025"), QStringLiteral("Equipment: Laptop"),
              QStringLiteral("Model: Dell | Inspiron 15"), QStringLiteral("Serial No / IMEI: SN-778"),
              QStringLiteral("Status: Received"), QStringLiteral("Problems Reported"),
              QStringLiteral("# Problem 1 No display 2 Fan noise"), QStringLiteral("Description: Dropped once"),
              QStringLiteral("Receiving Components"), QStringLiteral("# Component Remarks 1 Adapter Yes 2 RAM 8 GB"),
              QStringLiteral("Remarks Scratch on lid"),
              QStringLiteral("Devices not collected in 30 days are disposed of."), QStringLiteral("Customer Signature"),
              QStringLiteral("Page 1 of 1")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text));
        // These two belong to the outward slip. The sample job does have a bill amount, so their
        // absence comes from the kind of slip and not from missing data.
        QVERIFY(!text.contains(QStringLiteral("Problems Handled")));
        QVERIFY(!text.contains(QStringLiteral("Final Bill Amount")));
    }

    void outwardSlipPrintsTheDelivery()
    {
        // The same job is used as for the inward slip, so every difference in the text comes from
        // the kind. "Remarks" is also a column heading of the components table, so its absence
        // below rules out that table as well as the remarks section.
        const QString text = slipText(JobSlipKind::Outward, slipJob());
        for (const QString& expected :
             {QStringLiteral("DELIVERY CHALLAN (OUTWARD)"), QStringLiteral("Date: 09 Mar 2025"),
              QStringLiteral("Action Taken: Screen replaced"), QStringLiteral("Problems Handled"),
              QStringLiteral("1 No display"), QStringLiteral("Final Bill Amount: ₹ 1250.00"),
              QStringLiteral("Delivery Status: Delivered"), QStringLiteral("Warranty of 30 days on the work done."),
              QStringLiteral("Receiver's Signature")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text));
        // The challan has no accessories and no remarks.
        for (const QString& absent : {QStringLiteral("Receiving Components"), QStringLiteral("Remarks"),
                                      QStringLiteral("Scratch on lid"), QStringLiteral("Problems Reported")})
            QVERIFY2(!text.contains(absent), qPrintable(absent));
    }

    void qrCodesCarryTheSummary_data()
    {
        // The kind travels as an int and is cast back after fetching, which saves registering the
        // enum as a metatype.
        QTest::addColumn<int>("kind");
        QTest::addColumn<sqlite::Row>("job");
        QTest::addColumn<QString>("expected");
        // Both kinds begin with these four lines. The inward code then adds serial number and
        // status, the outward code action and bill.
        const QString head = QStringLiteral("Job ID: JOB-12\nClient: Anil Kumar\nMobile: 9847000000\n"
                                            "Equip: Laptop - Dell | Inspiron 15\n");
        QTest::newRow("inward") << int(JobSlipKind::Inward) << slipJob()
                                << head + QStringLiteral("SN: SN-778\nStatus: Received");
        QTest::newRow("outward") << int(JobSlipKind::Outward) << slipJob()
                                 << head + QStringLiteral("Action: Screen replaced\nBill: ₹ 1250.00");
        // Removing the column differs from storing zero in it, yet the bill must still be printed,
        // as 0.00.
        sqlite::Row noAmount = slipJob();
        noAmount.remove(QStringLiteral("final_bill_amount"));
        QTest::newRow("outward, amount absent")
            << int(JobSlipKind::Outward) << noAmount << head + QStringLiteral("Action: Screen replaced\nBill: ₹ 0.00");
    }

    void qrCodesCarryTheSummary()
    {
        QFETCH(int, kind);
        QFETCH(sqlite::Row, job);
        QFETCH(QString, expected);
        // The text is compared first on its own, then as decoded from the first page of the PDF. A
        // failure in the first comparison points to the wording, one in the second alone to the
        // drawing of the code.
        QCOMPARE(jobs::jobSlipQrText(JobSlipKind(kind), slipClient(), job), expected);
        const QByteArray pdf = jobs::jobSlipPdfBytes(JobSlipKind(kind), slipClient(), company(), job);
        QCOMPARE(test::decodeOnlyCodeOnPage(pdf, 0), expected);
    }

    void problemsAndComponentsFollowTheirText_data()
    {
        QTest::addColumn<QString>("problems");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("components");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("absent");
        // An empty array and an empty object print "None" in place of a table, so not even the
        // table headings may appear.
        QTest::newRow("nothing") << "[]"
                                 << ""
                                 << "{}" << QStringList{"Problems Reported None", "Receiving Components None"}
                                 << QStringList{"# Problem", "# Component"};
        // Text that is not JSON is still shown: as a single numbered problem on one side, and as
        // plain text without a table on the other.
        QTest::newRow("not JSON") << "screen flickers"
                                  << ""
                                  << "charger only"
                                  << QStringList{"# Problem 1 screen flickers", "Receiving Components charger only"}
                                  << QStringList{"None", "# Component"};
        // Here both columns hold valid JSON with the shapes swapped, an object for the problems
        // and an array for the components, so neither yields rows. The description takes the place
        // of "None" under the problems, while the components have nothing else to show.
        QTest::newRow("other shapes") << "{\"a\":1}"
                                      << "Fell in water"
                                      << "[\"Adapter\"]"
                                      << QStringList{"Problems Reported Description: Fell in water",
                                                     "Receiving Components None"}
                                      << QStringList{"# Problem", "# Component"};
        // The number 7 is printed like a text entry. Components must keep the order of the stored
        // text; reading them through QJsonObject would sort the keys into Bag, Cover, Mouse. The
        // unwanted "4 " rules out a fourth row, but it is searched for in the whole slip, so
        // sample data must not print a 4 followed by a space.
        QTest::newRow("three members in order")
            << "[\"Dead\",7]"
            << ""
            << "{\"Mouse\":\"Yes\",\"Bag\":\"Black\",\"Cover\":\"Yes\"}"
            << QStringList{"1 Dead 2 7", "# Component Remarks 1 Mouse Yes 2 Bag Black 3 Cover Yes"}
            << QStringList{"None", "4 "};
        // Empty text is treated as nothing stored and gives the same result as "[]" and "{}", not
        // the treatment of text that is not JSON.
        QTest::newRow("stored empty") << ""
                                      << ""
                                      << "" << QStringList{"Problems Reported None", "Receiving Components None"}
                                      << QStringList{"# Problem", "# Component"};
    }

    void problemsAndComponentsFollowTheirText()
    {
        QFETCH(QString, problems);
        QFETCH(QString, description);
        QFETCH(QString, components);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, absent);
        // Only these three columns change; the rest of the sample job is printed as usual, so
        // unwanted phrases must not occur in its other values either.
        sqlite::Row row = with(with(with(slipJob(), QStringLiteral("problems"), problems),
                                    QStringLiteral("problem_description"), description),
                               QStringLiteral("receiving_components"), components);
        const QString text = slipText(JobSlipKind::Inward, row);
        for (const QString& expected : printed)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text));
        for (const QString& unexpected : absent)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" in: ") + text));
    }

    void emptyRemarksLeaveOutTheirSection()
    {
        // The bare word "Remarks" cannot be checked for absence, since the components table on the
        // same slip has a column of that name. The heading is therefore tested together with the
        // start of its text.
        const QString text = slipText(JobSlipKind::Inward, with(slipJob(), QStringLiteral("remarks"), QString()));
        QVERIFY(!text.contains(QStringLiteral("Remarks Scratch")));
        QVERIFY(!text.contains(QStringLiteral("Scratch on lid")));
        // With remarks, the section stands between the accessories and the terms.
        const QString full = slipText(JobSlipKind::Inward, slipJob());
        // Positions in the extracted text stand for the order on the page. If the section were
        // missing, indexOf would give -1 and the first comparison would fail.
        const qsizetype remarks = full.indexOf(QStringLiteral("Remarks Scratch on lid"));
        QVERIFY(remarks > full.indexOf(QStringLiteral("2 RAM 8 GB")));
        QVERIFY(remarks < full.indexOf(QStringLiteral("Terms & Conditions:")));
    }

    void missingOrUnreadableDateIsToday_data()
    {
        QTest::addColumn<QVariant>("receivedOn");
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("unreadable") << QVariant(QStringLiteral("next week"));
        // with() still inserts the key here, so this row covers a column that is present but holds
        // no value.
        QTest::newRow("absent") << QVariant();
    }

    void missingOrUnreadableDateIsToday()
    {
        QFETCH(QVariant, receivedOn);
        // Only received_on is replaced. The sample job keeps its creation and outward dates, so
        // the check also shows that neither of them stands in for the missing one.
        const QString text = slipText(JobSlipKind::Inward, with(slipJob(), QStringLiteral("received_on"), receivedOn));
        QVERIFY2(text.contains(QStringLiteral("Date: ") + dayText(QDate::currentDate())), qPrintable(text));
    }

    void emptyTermsPrintTheStandardSentence()
    {
        data::Company shop = company();
        // The outward terms stay set, so the standard sentence must appear even though the company
        // has terms for the other kind of slip.
        shop.termsInward.clear();
        QVERIFY(slipText(JobSlipKind::Inward, slipJob(), shop)
                    .contains(QStringLiteral("Standard terms and conditions apply.")));
    }

    void manyProblemsFlowOntoAPageThatRepeatsTheHeader()
    {
        QStringList problems;
        // Builds the array text by hand, from "Problem number 1" to "Problem number 30". Thirty
        // rows are more than one page holds but fit on two; a change to row height or margins may
        // call for another count.
        for (int i = 1; i <= 30; ++i)
            problems << QStringLiteral("\"Problem number %1\"").arg(i);
        const QByteArray pdf =
            jobs::jobSlipPdfBytes(JobSlipKind::Inward, slipClient(), company(),
                                  with(slipJob(), QStringLiteral("problems"),
                                       QLatin1Char('[') + problems.join(QLatin1Char(',')) + QLatin1Char(']')));
        const QStringList pages = test::pdfPageTexts(pdf);
        // The size is checked first because the loop and the checks after it index both pages
        // directly.
        QCOMPARE(pages.size(), 2);
        for (int page = 0; page < 2; ++page) {
            const QString text = pages[page].simplified();
            QVERIFY(text.contains(QStringLiteral("JOB RECEIPT (INWARD)")));
            QVERIFY(text.contains(QStringLiteral("Page %1 of 2").arg(page + 1)));
        }
        // The table continues under its repeated heading; no problem is lost.
        QVERIFY(pages[1].simplified().contains(QStringLiteral("# Problem")));
        // The row number in front of the text shows that counting runs on across the page break
        // instead of starting again at 1.
        QVERIFY(pages.join(QLatin1Char(' ')).simplified().contains(QStringLiteral("30 Problem number 30")));
    }

    void exportOffersTheSlipUnderItsName_data()
    {
        QTest::addColumn<bool>("outward");
        QTest::addColumn<QString>("title");
        QTest::newRow("inward") << false << "Inward Slip";
        QTest::newRow("outward") << true << "Outward Slip";
    }

    void exportOffersTheSlipUnderItsName()
    {
        QFETCH(bool, outward);
        QFETCH(QString, title);
        // The state reads its settings from a database of the test's own before documents are offered.
        const test::DatabaseFixture database;
        // Declared after the database so that it is destroyed first, while the database it reads
        // from still exists. Loading finishes later than construction, hence the wait before the
        // session and settings are used.
        shell::AppState appState;
        QTRY_VERIFY_WITH_TIMEOUT(!appState.isLoading(), 10000);
        ui::Navigator navigator;
        // The same widget is handed to the export below, and the file picker is later looked up
        // among its children.
        auto* screen = new QWidget;
        navigator.push(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        data::InwardEntry entry = data::InwardEntry::fromRow(slipJob());
        // The slash cannot be part of a file name, so this number shows whether the suggested name
        // is cleaned: JOB/12 has to become JOB_12.
        entry.jobId = QStringLiteral("JOB/12");
        test::await(
            jobs::exportJobSlip(screen, appState.session(), appState.pcSettings(), entry, slipClient(), outward));

        // The dialog is searched for among the shown top-level windows, and its class is the
        // general one for document output, so the title label is what tells which slip it offers.
        auto* dialog = test::shownTopLevel<billing::DocumentOutputDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), title);
        // Sharing suggests the file name, made safe for the file system.
        test::buttonLabelled(dialog, QStringLiteral("Share"))->click();
        // The picker may open some time after the click, so the lookup is repeated until it finds
        // one. The inner parentheses mark the assignment as intended; the pointer it leaves behind
        // is used below.
        QFileDialog* picker = nullptr;
        QTRY_VERIFY((picker = screen->findChild<QFileDialog*>()));
        // value(0) gives an empty string when nothing is selected, so a missing suggestion fails
        // the comparison instead of reading past the list.
        QCOMPARE(QFileInfo(picker->selectedFiles().value(0)).fileName(),
                 (outward ? QStringLiteral("Outward") : QStringLiteral("Inward")) + QStringLiteral("_JOB_12.pdf"));
        // Rejecting ends the sharing without choosing a file. The wait then lets the picker be
        // deleted before the window, the state and the database go out of scope.
        picker->reject();
        QTRY_VERIFY(!screen->findChild<QFileDialog*>());
    }
};

LARKMEND_TEST_MAIN(JobSlipTest)
#include "tst_job_slip.moc"
