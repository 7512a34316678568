/*
 * Drives the return form and the returns list as a user would, for vendor and client returns, and
 * compares what they show with what the database then holds. Each test gets a fresh shop from
 * init(); helpers write returns straight through the data holder, or open a page in a navigator,
 * where the test types, clicks and waits. Most cases run once per kind, chosen by a bool that
 * picks the side object, the party and the bill key. The last tests build the printed notes and
 * read their text back from the PDF.
 */
#include "await.h"
#include "bill_saves.h"
#include "client_picker.h"
#include "pdf_reading.h"
#include "shop_session.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/client_repository.h"
#include "data/products_state.h"
#include "data/returns_repository.h"
#include "data/returns_state.h"
#include "data/vendor_repository.h"
#include "documents/document_output.h"
#include "inventory/return_form_screen.h"
#include "inventory/returns_list_screen.h"
#include "parties/client_selector_field.h"
#include "parties/vendor_selector_field.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/record_list_view.h"
#include "ui/search_field.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using inventory::ReturnEntry;
using inventory::ReturnFormScreen;
using inventory::ReturnsListScreen;
using test::at;
using test::await;

namespace {

// Limits in row order, so one comparison covers both the values and which line of the bill they
// belong to.
QList<qint64> limitsOf(const ReturnFormScreen& form)
{
    QList<qint64> limits;
    for (const ReturnFormScreen::Row& row : form.rows())
        limits << row.limit;
    return limits;
}

// Texts rather than numbers, so an untouched row has to show "0" and an empty field would fail.
QStringList quantitiesOf(const ReturnFormScreen& form)
{
    QStringList quantities;
    for (const ReturnFormScreen::Row& row : form.rows())
        quantities << row.quantity->text();
    return quantities;
}

// Replaces the field's text with real key events, one per character, so handlers that react to
// editing run after each of them. "-3" therefore passes through "-", which is no number yet and
// stays, before the whole text is corrected to "0".
void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

// The return forms and lists of both kinds over one shop: a purchase bill PB-1 from Asha Traders and a sales bill
// INV-1 to Ravi Kumar, each of 5 screens and 3 batteries; both products start with 10 in opening stock.
class ReturnsScreensTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so no case sees the
    // returns of another. The ids it stores are valid for that one case.
    void init()
    {
        m_session = std::make_unique<test::ShopSession>();
        m_company = m_session->companyId();
        data::BusinessDataState& data = m_session->scope().businessData();
        // fetchAll() is given no company, so the current one has to be set before it runs.
        data.setCurrentCompany(m_company);
        await(data.fetchAll());
        m_screen = await(data.addProduct({.companyId = m_company, .name = "Screen", .hsnCode = "8517"}, 10));
        m_battery = await(data.addProduct({.companyId = m_company, .name = "Battery"}, 10));
        const data::VendorRepository vendors;
        m_vendor = await(vendors.insertVendor({.companyId = m_company,
                                               .name = "Asha Traders",
                                               .mobile = "9800000001",
                                               .state = "Kerala",
                                               .createdAt = at("2026-01-01")}));
        // The two rows of PB-1 are saved separately, with the seller's name in different letter
        // case and on different days. They still have to come up as one bill of the vendor, and
        // the debit note is expected to carry the screen row's day, 5 March.
        for (const data::Purchase& row : {data::Purchase{.companyId = m_company,
                                         .productId = m_screen,
                                         .quantity = 5,
                                         .unitPrice = 100.0,
                                         .gstPercentage = 18.0,
                                         .date = at("2026-03-05T10:00:00.000"),
                                         .sellerName = "Asha Traders",
                                         .invoiceNo = "PB-1"},
                                          data::Purchase{.companyId = m_company,
                                          .productId = m_battery,
                                          .quantity = 3,
                                          .unitPrice = 50.0,
                                          .date = at("2026-03-04T10:00:00.000"),
                                          .sellerName = "asha traders",
                                          .invoiceNo = "PB-1"}})
            await(data.savePurchaseBill(test::purchaseBill(m_company, {row})));
        const data::ClientRepository clients;
        m_client = await(clients.insertClient(
            {.companyId = m_company, .name = "Ravi Kumar", .mobile = "9811111111", .createdAt = at("2026-01-01")}));
        // The total is 5 x 300 + 3 x 80 = 1740, without the 12% GST on the screens. Battery lines
        // carry no GST rate on either bill, which gives the tests a line whose reversed tax is 0.
        m_invoice = await(data.bills().saveBill(test::billSave(
                              {.companyId = m_company,
                               .clientId = m_client,
                               .invoiceNumber = "INV-1",
                               .totalAmount = 1740.0,
                               .date = at("2026-03-06T10:00:00.000")},
                              {{.productId = m_screen, .quantity = 5, .unitPrice = 300.0, .gstPercentage = 12.0},
                               {.productId = m_battery, .quantity = 3, .unitPrice = 80.0}})))
                        .invoiceId;
    }

    void cleanup()
    {
        // The pages in the navigator were built on the session's scope, so they have to go before
        // the session does.
        m_navigator.reset();
        m_session.reset();
    }

    // Decision: a return never sends back more than the bill holds less what the bill's other returns took; an
    // edited return counts its own lines back in, a deleted one gives back what it took. Both kinds, through the
    // form as the user meets it.
    void limitsAcrossTheReturnsOfOneBill_data()
    {
        // The first return takes 2 screens, the second 1 screen and 3 batteries. After both, 5 - 2
        // - 1 = 2 screens and 3 - 3 = 0 batteries are left; while the first is edited only the
        // second counts, so 5 - 1 = 4 and 0.
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QList<qint64>>("limits");
        QTest::addColumn<QStringList>("quantities");
        for (const bool sales : {false, true}) {
            const QByteArray kind = sales ? "sales: " : "purchase: ";
            QTest::newRow(kind + "no return yet") << sales << "none" << QList<qint64>{5, 3} << QStringList{"0", "0"};
            QTest::newRow(kind + "after a first return")
                << sales << "first" << QList<qint64>{3, 3} << QStringList{"0", "0"};
            QTest::newRow(kind + "after two returns") << sales << "two" << QList<qint64>{2, 0} << QStringList{"0", "0"};
            // The one step whose quantities do not start at 0: the edit form opens with the 2
            // screens that were saved.
            QTest::newRow(kind + "editing the first")
                << sales << "edit first" << QList<qint64>{4, 0} << QStringList{"2", "0"};
            QTest::newRow(kind + "after the second was deleted")
                << sales << "delete second" << QList<qint64>{3, 3} << QStringList{"0", "0"};
        }
    }

    void limitsAcrossTheReturnsOfOneBill()
    {
        QFETCH(bool, sales);
        QFETCH(QString, step);
        QFETCH(QList<qint64>, limits);
        QFETCH(QStringList, quantities);
        // Filled as soon as the first return is stored, but handed to the form only in the "edit
        // first" step. In the other steps the form opens as a new return.
        std::optional<ReturnEntry> edited;
        if (step != "none") {
            const qint64 first = addReturn(sales, {{m_screen, 2}});
            edited = entry(sales, first);
        }
        // These three steps share the second return; "delete second" then removes it again, which
        // must lead to the same limits as "first".
        if (step == "two" || step == "edit first" || step == "delete second") {
            const qint64 second = addReturn(sales, {{m_screen, 1}, {m_battery, 3}});
            if (step == "delete second")
                await(sales ? data().deleteSalesReturn(data::Id<data::SalesReturn>(second))
                            : data().deletePurchaseReturn(data::Id<data::PurchaseReturn>(second)));
        }
        ReturnFormScreen& form = openForm(sales, step == "edit first" ? edited : std::nullopt);
        // An edited return brings its own party and bill, loaded by the time the form is ready.
        // Choosing the bill here as well would hide a form that failed to load them.
        if (step != "edit first")
            chooseBill(form, sales);
        QCOMPARE(limitsOf(form), limits);
        QCOMPARE(quantitiesOf(form), quantities);
        // The bill's quantity column shows the limit.
        auto* table = form.findChild<QScrollArea*>("returnRows");
        // Looks for the first line's limit, the screens', among the labels shown in the rows area.
        QVERIFY(!test::shownLabels(table->widget(), QString::number(limits.first())).isEmpty());
    }

    // The quantity keeps within its limit from the keyboard and the buttons; the figures follow every keystroke;
    // what is saved is what the rows show, the purchase's row naming the bill.
    void theFormSavesWhatItsRowsShow()
    {
        ReturnFormScreen& form = openForm(false, std::nullopt);
        auto* save = form.findChild<QPushButton*>("saveReturn");
        // Saving too early three times walks through the checks in their order: the vendor, then
        // the bill, then at least one quantity above 0. Each message is awaited before the next
        // field is filled, so an old message cannot pass for a new one.
        save->click();
        QTRY_COMPARE(test::lastMessage(&form), QString("red: Select a vendor!"));
        form.selectParty(m_vendor);
        save->click();
        QTRY_COMPARE(test::lastMessage(&form), QString("red: Select the original purchase invoice!"));
        chooseBill(form, false);
        QCOMPARE(form.findChild<QLabel*>("returnItemsMessage")->isVisible(), false);
        save->click();
        QTRY_COMPARE(test::lastMessage(&form),
                     QString("red: Enter a return quantity greater than 0 for at least one item!"));

        // These are copies of the rows, but they point to the form's own widgets. The checks below
        // keep reading through them, so typing a quantity or a price must not rebuild the rows.
        const ReturnFormScreen::Row screen = form.rows().at(0);
        const ReturnFormScreen::Row battery = form.rows().at(1);
        // The limit is 5 because nothing has gone back yet, so 7 is cut to 5 while typing.
        type(screen.quantity, "7");
        QCOMPARE(screen.quantity->text(), "5");
        type(screen.quantity, "-3");
        QCOMPARE(screen.quantity->text(), "0");
        // One button of each name per row, so index 1 is the battery line.
        auto* more = form.findChildren<QToolButton*>("increaseQuantity").at(1);
        auto* less = form.findChildren<QToolButton*>("decreaseQuantity").at(1);
        less->click();
        QCOMPARE(battery.quantity->text(), "0");
        // Four presses against a limit of 3: the last one must change nothing. The press on the
        // other button afterwards brings the line to 2.
        for (int i = 0; i < 4; ++i)
            more->click();
        QCOMPARE(battery.quantity->text(), "3");
        less->click();
        type(screen.quantity, "2");
        // The price per unit may differ from the bill's 100. The line becomes 2 x 90 = 180 and its
        // GST 18% of that, 32.40, so the tax follows the price entered and not the one bought at.
        type(screen.perUnit, "90");
        QCOMPARE(screen.amount->text(), "₹180.00");
        QCOMPARE(screen.gst->text(), "₹32.40 (18.0%)");
        QCOMPARE(battery.amount->text(), "₹100.00");
        // 180 + 100 = 280: the reversed GST is shown beside the line but is not part of the total.
        QCOMPARE(form.findChild<QLabel*>("returnTotal")->text(), "₹280.00");
        // The outer spaces are there to be trimmed: the stored remarks are compared without them.
        form.findChild<QPlainTextEdit*>("returnRemarks")->setPlainText("  cracked glass  ");

        save->click();
        // The write runs with its button disabled: a second press starts nothing.
        QVERIFY(!save->isEnabled());
        save->click();
        // Depth 1 means that the form has closed and the page below is back. The success message
        // is therefore looked for on the navigator, while the earlier errors were looked for on
        // the form.
        QTRY_COMPARE(m_navigator->depth(), 1);
        QTRY_COMPARE(test::lastMessage(m_navigator.get()), QString("green: Purchase Return Recorded!"));
        const QList<data::PurchaseReturn> stored = await(data::ReturnsRepository().listPurchaseReturns(m_company));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().vendorId, m_vendor);
        // A purchase bill is a set of rows under one invoice number, so the return can hold the id
        // of just one of them: here the screen's row.
        QCOMPARE(stored.first().purchaseId, billRowOf(m_screen));
        QCOMPARE(stored.first().totalRefund, 280.0);
        QCOMPARE(stored.first().remarks, "cracked glass");
        const QList<data::PurchaseReturnItem> items =
            await(data().getPurchaseReturnItems(data::Id<data::PurchaseReturn>(*stored.first().id)));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).quantity, 2);
        // The refund is stored per unit, 90 and not 180, while the reversed GST is stored for the
        // whole line, 18% of 180 = 32.4.
        QCOMPARE(items.at(0).refundAmount, 90.0);
        QCOMPARE(items.at(0).gstReversed, 32.4);
        QCOMPARE(items.at(1).quantity, 2);
        // The battery was bought without a GST rate, so nothing is reversed however many go back.
        QCOMPARE(items.at(1).gstReversed, 0.0);
    }

    // In a 700 px window the rows fit the room: every column's title and the lines' amounts show whole and in
    // view, down to the last line, with no sideways scrolling.
    void narrowRowsKeepTheAmountsInView()
    {
        ReturnFormScreen& form = openForm(false, std::nullopt);
        form.selectParty(m_vendor);
        chooseBill(form, false);
        // A quantity above 0 gives the first line real amounts to fit, "₹200.00" with its GST and
        // rate, instead of zeros.
        type(form.rows().at(0).quantity, "2");
        m_navigator->resize(700, 700);
        auto* table = form.findChild<QScrollArea*>("returnRows");
        // Resizing takes effect through the event loop, so the width is awaited before any text is
        // measured against it.
        QTRY_VERIFY(table->width() < 700);
        // The last row's GST text is in the list so that the lowest line is checked too, not just
        // the first.
        QTRY_COMPARE(test::firstCutText(table, {"Return Qty", form.rows().at(0).amount->text(),
                                                form.rows().at(0).gst->text(), form.rows().constLast().gst->text()}),
                     QString());
        QVERIFY(!table->horizontalScrollBar()->isVisible());
    }

    // A save is one transaction: when its items cannot be written the return is not stored either, the message
    // says why, and the page stays open with what was entered.
    void aFailedSaveStoresNothing()
    {
        ReturnFormScreen& form = openForm(true, std::nullopt);
        chooseBill(form, true);
        type(form.rows().at(1).quantity, "2");
        // Dropped after the bill is loaded, so the save is the step that meets the missing table.
        // The table of the returns themselves is still there, so the return could be written on
        // its own if the two writes did not share a transaction.
        await(m_session->database().rawQuery("DROP TABLE sales_return_items"));
        form.findChild<QPushButton*>("saveReturn")->click();
        // Just the start is compared, since the rest is the database's own wording.
        QTRY_VERIFY(test::lastMessage(&form).startsWith("red: Error: "));
        // Depth 2 is the empty base page plus the form, which has not closed.
        QCOMPARE(m_navigator->depth(), 2);
        // The button is disabled while a write runs; it has to come back after a failure so that
        // the user can try again.
        QVERIFY(form.findChild<QPushButton*>("saveReturn")->isEnabled());
        QCOMPARE(form.rows().at(1).quantity->text(), "2");
        // Read from the database and not from the holder, so a return left behind without its
        // items would be seen.
        QVERIFY(await(data::ReturnsRepository().listSalesReturns(m_company)).isEmpty());
    }

    // Decision: an edit keeps the return's id, so its note keeps its number; the edit form shows what was saved.
    void anEditKeepsTheReturnsId_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::newRow("purchase") << false;
        QTest::newRow("sales") << true;
    }

    void anEditKeepsTheReturnsId()
    {
        QFETCH(bool, sales);
        const qint64 id = addReturn(sales, {{m_screen, 2}});
        ReturnFormScreen& form = openForm(sales, entry(sales, id));
        // Two screens at the bill's price: 2 x 300 for the client, 2 x 100 for the vendor.
        QCOMPARE(form.findChild<QLabel*>("returnTotal")->text(), sales ? "₹600.00" : "₹200.00");
        // One battery more adds 80 to the sales return and 50 to the purchase return, giving the
        // 680 and 250 expected in the list.
        type(form.rows().at(1).quantity, "1");
        form.findChild<QPushButton*>("saveReturn")->click();
        QTRY_COMPARE(m_navigator->depth(), 1);
        QTRY_COMPARE(test::lastMessage(m_navigator.get()),
                     QString(sales ? "green: Sales Return Updated!" : "green: Purchase Return Updated!"));
        ReturnsListScreen& list = openList(sales);
        // A single entry shows that the edit replaced the return; an edit stored as a new return
        // would leave two.
        QTRY_COMPARE(list.entries().size(), 1);
        QCOMPARE(list.entries().first().id, id);
        QCOMPARE(list.entries().first().total, sales ? 680.0 : 250.0);
    }

    // Decision: the pickers offer every live vendor and client of the company, so a return for the eleventh opens
    // with its party.
    void pickersOfferEveryParty_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::newRow("purchase") << false;
        QTest::newRow("sales") << true;
    }

    void pickersOfferEveryParty()
    {
        QFETCH(bool, sales);
        // Eleven parties join the one from init(), which makes the 12 expected below. They go in
        // through the repositories before the form opens, so the form has to fetch them itself.
        for (int i = 0; i < 11; ++i) {
            const QString name = QString("Party %1").arg(i, 2, 10, QChar('0'));
            if (sales)
                await(data::ClientRepository().insertClient(
                    {.companyId = m_company, .name = name, .createdAt = at("2026-01-01")}));
            else
                await(data::VendorRepository().insertVendor(
                    {.companyId = m_company, .name = name, .createdAt = at("2026-01-01")}));
        }
        // The return belongs to the party from init(), whose name and phone the opened form has to
        // show among the other eleven.
        const qint64 id = addReturn(sales, {{m_screen, 1}});
        ReturnFormScreen& form = openForm(sales, entry(sales, id));
        if (sales) {
            auto* field = form.findChild<ui::ClientSelectorField*>();
            // The client field's text is awaited, as it may be filled after the form reports
            // ready; the vendor field is compared at once.
            QTRY_COMPARE(field->shownText(), "Ravi Kumar (9811111111)");
            QCOMPARE(test::offeredClients(field).size(), 12);
        } else {
            auto* field = form.findChild<jobs::VendorSelectorField*>();
            QCOMPARE(field->vendors().size(), 12);
            QCOMPARE(field->shownText(), "Asha Traders (9800000001)");
        }
        // The two kinds key a bill differently: a sales bill by its invoice id, a purchase bill by
        // the invoice number its rows share.
        QCOMPARE(form.billKey(), sales ? QString::number(m_invoice) : QString("PB-1"));
    }

    // A client's bills are offered newest first, by number and day: none of another client, no draft, no deleted
    // bill.
    void theClientsLiveBillsAreOffered()
    {
        const qint64 other = await(data::ClientRepository().insertClient(
            {.companyId = m_company, .name = "Meena Iyer", .createdAt = at("2026-01-01")}));
        // Stores a bill without lines, which is enough here because the picker's labels show just
        // the number and the day.
        const auto store = [this](qint64 client, const QString& number, const QString& day, bool draft) {
            data::Invoice bill{.companyId = m_company, .clientId = client, .invoiceNumber = number, .date = at(day)};
            bill.isDraft = draft;
            return await(data().bills().saveBill(test::billSave(bill, {}))).invoiceId;
        };
        store(m_client, "INV-2", "2026-03-08T10:00:00.000", false);
        // The draft and the deleted INV-4 are both dated after INV-2, so if either were offered it
        // would stand at the top of the list.
        store(m_client, "DRAFT-1", "2026-03-09T10:00:00.000", true);
        store(other, "INV-3", "2026-03-10T10:00:00.000", false);
        const qint64 deleted = store(m_client, "INV-4", "2026-03-11T10:00:00.000", false);
        await(data().deleteInvoice(data::Id<data::Invoice>(deleted)));

        ReturnFormScreen& form = openForm(true, std::nullopt);
        auto* bills = form.findChild<QComboBox*>("returnBill");
        form.selectParty(m_client);
        // Reads the labels anew on each call, so the waiting comparisons below see the box as it
        // fills.
        const auto offered = [bills] {
            QStringList labels;
            for (int i = 0; i < bills->count(); ++i)
                labels << bills->itemText(i);
            return labels;
        };
        // INV-1 comes from init() and was stored first but is older, so the expected order is by
        // day and not by the order of saving.
        QTRY_COMPARE(offered(), (QStringList{"INV-2 (08 Mar 2026)", "INV-1 (06 Mar 2026)"}));
        // Choosing another client has to replace the offered bills, not add to them.
        form.selectParty(other);
        QTRY_COMPARE(offered(), QStringList{"INV-3 (10 Mar 2026)"});
    }

    // Decision: the list shows what its search field says: a search left in the holder by an earlier visit is
    // dropped when the page opens.
    void theListOpensWithoutAnEarlierSearch()
    {
        addReturn(false, {{m_screen, 1}});
        addReturn(false, {{m_battery, 1}});
        // Sets up the earlier visit: the holder is left with a search that finds nothing. The
        // count of 0 on the next line proves the search took hold, since otherwise the test would
        // pass without testing anything.
        await(data().returns().pagedPurchaseReturns().search(m_company, "no such vendor"));
        QCOMPARE(data().returns().pagedPurchaseReturns().list().totalCount, 0);
        ReturnsListScreen& list = openList(false);
        QTRY_COMPARE(list.entries().size(), 2);
        QCOMPARE(list.findChild<ui::SearchField*>()->text(), QString());
        QCOMPARE(data().returns().pagedPurchaseReturns().list().searchQuery, QString());
        // The party's cell puts the name and the phone on two lines of one text.
        QTRY_COMPARE(list.list().table()->model()->index(0, 2).data().toString(), "Asha Traders\n9800000001");
    }

    // The stock of every product follows the rule the products holder uses (purchases and client returns in,
    // vendor returns and bills out) after each kind of return is recorded, edited and deleted.
    void stockFollowsEveryReturn_data()
    {
        // Each case starts from 10 of both products and a return of 2 screens and 1 battery. To
        // the vendor that leaves 8 and 9, from the client 12 and 11.
        QTest::addColumn<QString>("write");
        QTest::addColumn<qint64>("screens");
        QTest::addColumn<qint64>("batteries");
        // 10 opening + 5 bought - 5 sold screens; 10 + 3 - 3 batteries.
        QTest::newRow("purchase return") << "purchase return" << qint64(8) << qint64(9);
        QTest::newRow("sales return") << "sales return" << qint64(12) << qint64(11);
        // The edit lowers the return to 1 screen and no battery, so the vendor's case ends at 10 -
        // 1 = 9 and 10, the client's at 10 + 1 = 11 and 10.
        QTest::newRow("purchase return edited") << "edit purchase return" << qint64(9) << qint64(10);
        QTest::newRow("sales return edited") << "edit sales return" << qint64(11) << qint64(10);
        // Deleting takes the return's whole effect away, back to 10 and 10.
        QTest::newRow("purchase return deleted") << "delete purchase return" << qint64(10) << qint64(10);
        QTest::newRow("sales return deleted") << "delete sales return" << qint64(10) << qint64(10);
    }

    void stockFollowsEveryReturn()
    {
        QFETCH(QString, write);
        QFETCH(qint64, screens);
        QFETCH(qint64, batteries);
        // The kind is read from the name of the write: those of client returns contain "sales".
        const bool sales = write.contains("sales");
        const qint64 id = addReturn(sales, {{m_screen, 2}, {m_battery, 1}});
        // A plain "purchase return" or "sales return" enters neither branch: the return added
        // above is already the write under test.
        if (write.startsWith("edit")) {
            ReturnFormScreen& form = openForm(sales, entry(sales, id));
            type(form.rows().at(0).quantity, "1");
            // A line set to 0 gives its battery back, as the expected 10 shows; the return stays
            // valid because the screens are still above 0.
            type(form.rows().at(1).quantity, "0");
            form.findChild<QPushButton*>("saveReturn")->click();
            QTRY_COMPARE(m_navigator->depth(), 1);
        } else if (write.startsWith("delete")) {
            ReturnsListScreen& list = openList(sales);
            QTRY_COMPARE(list.entries().size(), 1);
            // The button has to be on show before it is clicked, and the list's entries can be
            // there earlier than that.
            QTRY_VERIFY(test::visibleChild<QToolButton>(&list, "deleteReturn"));
            test::visibleChild<QToolButton>(&list, "deleteReturn")->click();
            QVERIFY(test::answerDialog(list, "Confirm Delete", list.side().texts().deleteQuestion, "Delete"));
            QTRY_COMPARE(test::lastMessage(&list), "green: " + list.side().texts().deleted);
            QTRY_COMPARE(list.entries().size(), 0);
        }
        // The holder may still be reloading after the write, so its stock is compared once that
        // has ended.
        QTRY_VERIFY(!data().isLoading());
        const data::BusinessRepository repository;
        // The stock is checked twice for each product: as the holder keeps it and as the
        // repository works it out from the database. The two must agree with the expected number
        // and so with each other.
        for (const auto& [product, expected] : {std::pair{m_screen, screens}, std::pair{m_battery, batteries}}) {
            const auto held = std::find_if(data().allProducts().begin(), data().allProducts().end(),
                                           [product](const data::Product& each) { return each.id == product; });
            QCOMPARE(held->stock, expected);
            QCOMPARE(await(repository.getProductStock(m_company, data::Id<data::Product>(product))), expected);
        }
    }

    // The note is offered through the output dialog under its file name: the debit note's with the id as it
    // is, the credit note's with the padded number.
    void theNoteIsOfferedUnderItsFileName_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("debit note") << false << "Debit Note"
                                    << "DebitNote_DN-%1.pdf";
        // The three zeros pad a one-digit id to four digits, which fits the first return of a
        // fresh shop: id 1 gives CN-0001.
        QTest::newRow("credit note") << true << "Credit Note"
                                     << "CreditNote_CN-000%1.pdf";
    }

    void theNoteIsOfferedUnderItsFileName()
    {
        QFETCH(bool, sales);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        const qint64 id = addReturn(sales, {{m_screen, 2}});
        ReturnsListScreen& list = openList(sales);
        QTRY_COMPARE(list.entries().size(), 1);
        await(list.exportNote(list.entries().first()));
        auto* dialog = test::shownTopLevel<billing::DocumentOutputDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), title);
        // Sharing leads to a file dialog, whose preselected file carries the name to check.
        test::buttonLabelled(dialog, QStringLiteral("Share"))->click();
        QFileDialog* picker = nullptr;
        // The dialog appears some time after the click, so the search is repeated until it finds
        // one. The extra parentheses mark the assignment inside the condition as intended.
        QTRY_VERIFY((picker = list.findChild<QFileDialog*>()));
        QCOMPARE(QFileInfo(picker->selectedFiles().value(0)).fileName(), fileName.arg(id));
        // Closes the file dialog without choosing, so no file is written.
        picker->reject();
    }

    // The debit note: the vendor, the bill it refers to, the items and the input tax reversed, split in halves
    // within one state and whole between states.
    void theDebitNoteReadsBack_data()
    {
        QTest::addColumn<QString>("companyState");
        QTest::addColumn<QStringList>("gstLines");
        // The reversed tax is 36, so each half is 18. The trailing space in "Kerala " also has to
        // be ignored when the state is compared with the vendor's "Kerala".
        QTest::newRow("same state") << "Kerala " << QStringList{"CGST Reversal:", "₹ 18.00", "SGST Reversal:"};
        QTest::newRow("other state") << "Karnataka" << QStringList{"IGST Reversal:", "₹ 36.00"};
    }

    void theDebitNoteReadsBack()
    {
        QFETCH(QString, companyState);
        QFETCH(QStringList, gstLines);
        const qint64 id = addReturn(false, {{m_screen, 2}});
        // addReturn() stores no GST, so the return is edited to carry 18% of 2 x 100 = 36 and a
        // remark, the two things the note could not show otherwise.
        await(data().editPurchaseReturn(
            data::Id<data::PurchaseReturn>(id), purchaseReturn(id, "wrong model"),
            {{.productId = m_screen, .quantity = 2, .refundAmount = 100.0, .gstReversed = 36.0}}));
        const QString text = noteText(false, id, companyState);
        for (const QString& expected :
             QStringList{"DEBIT NOTE", "Vendor Details:", "Asha Traders", "Ph: 9800000001", "State: Kerala",
                         QString("Debit Note No: DN-%1").arg(id, 4, 10, QChar('0')), "Ref. Inv No: PB-1",
                         "Ref. Inv Date: 05 Mar 2026", "Screen", "8517", "Subtotal (Refund):", "₹ 200.00",
                         "Total ITC Reversal:", "Debit Amount:", "Amount in Words:", "Two Hundred", "wrong model"} +
                 gstLines)
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in: " + text));
        // Between two states no half may appear at all, which the list of expected texts alone
        // would not notice.
        QCOMPARE(text.contains("CGST"), companyState != "Karnataka");
    }

    // The credit note: the client, the bill, the items; no GST line when nothing was reversed; a bill no longer
    // held is named by its id.
    void theCreditNoteReadsBack()
    {
        // Two batteries at 80 make the 160 expected below, and addReturn() leaves their GST at
        // nothing, so the note must go without a GST line.
        const qint64 id = addReturn(true, {{m_battery, 2}});
        QString text = noteText(true, id, "Kerala");
        for (const QString& expected :
             QStringList{"CREDIT NOTE", "Client Details:", "Ravi Kumar", "Ph: 9811111111",
                         QString("Credit Note No: CN-%1").arg(id, 4, 10, QChar('0')), "Ref. Inv No: INV-1", "Battery",
                         "Sub Total:", "₹ 160.00", "Total Credit:"})
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in: " + text));
        QVERIFY(!text.contains("GST Reversed:"));
        // The return outlives its bill. The note is built again from the stored return, and as the
        // bill's number can no longer be looked up, the id the return holds takes its place.
        await(data().deleteInvoice(data::Id<data::Invoice>(m_invoice)));
        text = noteText(true, id, "Kerala");
        QVERIFY(text.contains(QString("Ref. Invoice ID: %1").arg(m_invoice)));
    }

    // A long return continues on further pages, its table's header repeated.
    void aLongNoteRunsOverPages()
    {
        // Alternating products, 20 lines of each. That is more than the bill holds, which works
        // because addReturn() writes past the form and its limits.
        QList<std::pair<qint64, qint64>> lines;
        for (int i = 0; i < 40; ++i)
            lines.append({i % 2 ? m_battery : m_screen, 1});
        const qint64 id = addReturn(false, lines);
        const QByteArray pdf = noteBytes(false, id, "Kerala");
        const QStringList pages = test::pdfPageTexts(pdf);
        QVERIFY(pages.size() >= 2);
        QVERIFY(pages.at(1).contains("Refund/Unit"));
        QVERIFY(pages.last().contains("Debit Amount:"));
        // The first page names the total, so the number of pages has to be known before its footer
        // is final.
        QVERIFY(pages.first().contains("Page 1 of " + QString::number(pages.size())));
    }

private:
    // The method shares its name with the namespace. Before "::" the compiler considers only
    // namespaces and types, so data::Purchase still means the namespace inside this class.
    data::BusinessDataState& data() { return m_session->scope().businessData(); }

    // The id of the purchase bill's row of the product.
    qint64 billRowOf(qint64 product)
    {
        for (const data::Purchase& row : data().allPurchases())
            if (row.productId == product && row.invoiceNo == "PB-1")
                return *row.id;
        // No row of PB-1 holds the product; 0 is returned in place of an id.
        return 0;
    }

    // The header of a vendor return against PB-1; an empty id makes it a new one. The total fits 2
    // screens at 100, so a caller with other lines has to set its own, as addReturn() does.
    data::PurchaseReturn purchaseReturn(std::optional<qint64> id, const QString& remarks)
    {
        return {.id = id,
                .companyId = m_company,
                .vendorId = m_vendor,
                .purchaseId = billRowOf(m_screen),
                .returnDate = at("2026-03-10T10:00:00.000"),
                .totalRefund = 200.0,
                .remarks = remarks};
    }

    // A return of the products' quantities against the shop's bill, at the bill's prices.
    qint64 addReturn(bool sales, const QList<std::pair<qint64, qint64>>& lines)
    {
        // In both branches the items hold the price per unit and the total adds price times
        // quantity, the way the form stores them. Any product other than the screen gets the
        // battery's price, and no GST is set.
        if (sales) {
            QList<data::SalesReturnItem> items;
            double total = 0;
            for (const auto& [product, quantity] : lines) {
                const double price = product == m_screen ? 300.0 : 80.0;
                items.append({.productId = product, .quantity = quantity, .refundAmount = price});
                total += price * double(quantity);
            }
            return await(data().addSalesReturn({.companyId = m_company,
                                                .clientId = m_client,
                                                .invoiceId = m_invoice,
                                                .returnDate = at("2026-03-10T10:00:00.000"),
                                                .totalRefund = total},
                                               items));
        }
        QList<data::PurchaseReturnItem> items;
        double total = 0;
        for (const auto& [product, quantity] : lines) {
            const double price = product == m_screen ? 100.0 : 50.0;
            items.append({.productId = product, .quantity = quantity, .refundAmount = price});
            total += price * double(quantity);
        }
        data::PurchaseReturn header = purchaseReturn(std::nullopt, {});
        header.totalRefund = total;
        return await(data().addPurchaseReturn(header, items));
    }

    // Reads the return back from the database and puts either kind into the one shape that the
    // form and the notes take: vendor or client as the party, purchase row or invoice as the bill.
    ReturnEntry entry(bool sales, qint64 id)
    {
        if (sales) {
            const auto stored =
                await(data::ReturnsRepository().getSalesReturn(m_company, data::Id<data::SalesReturn>(id)));
            return {id, stored->clientId, stored->invoiceId, stored->returnDate, stored->totalRefund, stored->remarks};
        }
        const auto stored =
            await(data::ReturnsRepository().getPurchaseReturn(m_company, data::Id<data::PurchaseReturn>(id)));
        return {id, stored->vendorId, stored->purchaseId, stored->returnDate, stored->totalRefund, stored->remarks};
    }

    void showNavigator()
    {
        // A test may open a form and then a list; both go into the same navigator, so the second
        // call must not replace it.
        if (m_navigator)
            return;
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(1100, 700);
        // The empty base page gives a closing form something to return to, so depth 1 means closed
        // and depth 2 open.
        m_navigator->push(new QWidget);
        m_navigator->show();
        // Widgets count as visible only once the window is shown, and several checks ask for that.
        // A failed QVERIFY leaves this function alone; the caller goes on.
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    ReturnFormScreen& openForm(bool sales, std::optional<ReturnEntry> edited)
    {
        showNavigator();
        auto* form = new ReturnFormScreen(m_session->scope(),
                                          sales ? inventory::salesReturnSide() : inventory::purchaseReturnSide(),
                                          std::move(edited));
        m_navigator->push(form);
        // The form loads its data after it is pushed, so it is not used before it reports ready.
        // QVERIFY returns without a value, which a function returning a reference cannot do, so a
        // form that never gets ready ends the run with qFatal.
        if (!QTest::qWaitFor([form] { return form->isReady(); }, 10000))
            qFatal("the return form did not start");
        return *form;
    }

    ReturnsListScreen& openList(bool sales)
    {
        showNavigator();
        // The list takes the function that makes a side, where the form takes a finished side. The
        // list is returned while it may still be loading, so callers wait for its entries.
        auto* list = new ReturnsListScreen(m_session->scope(),
                                           sales ? &inventory::salesReturnSide : &inventory::purchaseReturnSide);
        m_navigator->push(list);
        return *list;
    }

    void chooseBill(ReturnFormScreen& form, bool sales)
    {
        form.selectParty(sales ? m_client : m_vendor);
        // Awaited, so the bill's rows are there when the helper returns and callers can use rows()
        // at once.
        await(form.loadBill(sales ? QString::number(m_invoice) : QString("PB-1")));
    }

    QByteArray noteBytes(bool sales, qint64 id, const QString& companyState)
    {
        std::shared_ptr<inventory::ReturnSide> side =
            sales ? inventory::salesReturnSide() : inventory::purchaseReturnSide();
        // The parties are loaded before the note is asked for, as the note prints the party's name
        // and phone, which the stored return does not hold.
        await(side->loadParties(m_session->scope(), data::CompanyId(m_company)));
        // A copy, so giving it another state changes this note and not the session's company.
        data::Company company = *m_session->scope().session().currentCompany();
        company.state = companyState;
        // Read at the time of the call, so an edit made just before, or a bill deleted, shows in
        // the note.
        const ReturnEntry stored = entry(sales, id);
        const QList<inventory::ReturnItemEntry> items = await(side->items(data(), id));
        return await(inventory::buildReturnNotePdf(await(side->note(data(), company, stored, items))));
    }

    QString noteText(bool sales, qint64 id, const QString& companyState)
    {
        // Pages are joined, so a text is found on whichever page it was printed.
        return test::pdfPageTexts(noteBytes(sales, id, companyState)).join("\n");
    }

    // Declared before the navigator: members are destroyed in reverse order, so the pages go first
    // even when cleanup() has not run.
    std::unique_ptr<test::ShopSession> m_session;
    std::unique_ptr<ui::Navigator> m_navigator;
    // The ids that init() got back from the database for the current case.
    qint64 m_company = 0;
    qint64 m_screen = 0;
    qint64 m_battery = 0;
    qint64 m_vendor = 0;
    qint64 m_client = 0;
    qint64 m_invoice = 0;
};

// These tests show widgets and send keys, so they take the main with a GUI, unlike the rules'
// tests. The moc file is included after it because a Q_OBJECT class declared in a .cpp needs its
// generated code in the same file.
LARKMEND_TEST_MAIN(ReturnsScreensTest)
#include "tst_returns_screens.moc"
