/*
 * Drives the purchases list and the purchase entry form through real widgets, and checks both what
 * they display and which rows reach the database. Each test gets a new session and a new navigator
 * window, fills tables through small helpers, pushes a screen, and then acts on it by clicking,
 * typing or calling the screen's own methods. Work that finishes later is awaited with the QTRY
 * macros or await, while plain comparisons check state that must already hold. Rows written past
 * the business data holder become visible to a screen only after a fetchAll, so helpers and tests
 * call it before reading.
 */
#include "await.h"
#include "canned_http_server.h"
#include "shop_session.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "inventory/purchase_entry_screen.h"
#include "inventory/purchases_screen.h"
#include "inventory/quick_add_product_dialog.h"
#include "ui/confirm_dialog.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/pager.h"
#include "ui/record_list_view.h"
#include "ui/searchable_list_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace larkmend;
using inventory::PurchaseEntryScreen;
using inventory::PurchasesScreen;
using larkmend::test::await;
using larkmend::test::clearMessages;
using larkmend::test::lastMessage;
using larkmend::test::openedDialog;

namespace {

// Given to every session, and expected back in the header of the scan request, so both ends must
// use this one constant.
const QString kServiceKey = QStringLiteral("test-key-42");

// Flattens a query result into one string so a whole table can be compared at once: columns are
// joined with a bar, rows with a comma and a space. A null and an empty text both come out as
// nothing between the bars, as in "INV-1||0", so this cannot tell them apart. Queries that return
// several rows need an ORDER BY for a stable result.
QString stored(const sqlite::Database& db, const QString& sql)
{
    QStringList lines;
    for (const sqlite::Row& row : await(db.rawQuery(sql))) {
        QStringList values;
        for (const QVariant& value : row.values())
            values << value.toString();
        lines << values.join('|');
    }
    return lines.join(", ");
}

// Wraps the text in the nested reply layout of the scan service: candidates, then content, then
// parts, then text. The bill's own JSON therefore travels as a string inside the outer JSON and is
// parsed a second time by the receiver.
QByteArray scanReplyWith(const QString& text)
{
    const QJsonObject part{{"text", text}};
    const QJsonObject content{{"parts", QJsonArray{part}}};
    const QJsonObject candidate{{"content", content}};
    return QJsonDocument(QJsonObject{{"candidates", QJsonArray{candidate}}}).toJson();
}

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, init, cleanup and the ones ending
// in _data, which it calls around or ahead of the tests. The private helpers further down are not
// slots, so they are not run by themselves.
class PurchasesScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::applyTheme(*qApp); }

    // Runs before every test, and before every data row of one, so no rows or pages carry over.
    // The window starts 1200 wide, which gives the full layout; tests that need the compact one
    // resize it themselves.
    void init()
    {
        m_session = std::make_unique<test::ShopSession>(kServiceKey);
        m_company = m_session->companyId();
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(1200, 800);
        m_navigator->show();
    }

    void cleanup()
    {
        // The pages hold on to the session's scope, so the navigator that owns them goes before
        // the session.
        m_navigator.reset();
        m_session.reset();
        // Only the scan test sets this, but clearing it here also covers a run in which that test
        // stops at a failed check.
        qunsetenv("LARKMEND_GENERATIVE_AI");
    }

    // A new bill with a discount and shipping is stored as its spread unit costs; the form is then empty for the
    // next bill and the list shows one entry.
    void recordANewPurchase()
    {
        // The subtotal is 2 x 100 + 1 x 50 = 250.
        const qint64 battery = addProduct("Battery", 100.0);
        const qint64 screenId = addProduct("Screen", 50.0);
        PurchasesScreen& list = openList();
        list.recordNewPurchase();
        PurchaseEntryScreen& entry = entryScreen();
        QVERIFY(!entry.isCompact());
        QVERIFY(!button(entry, "saveButton")->isEnabled());

        // Picking in the wide layout only fills the entry row, with the product's price as the
        // suggested cost; the line joins the cart when addEntryRowLine is called.
        entry.takePickedProduct(product(battery));
        QCOMPARE(entry.findChild<QLineEdit*>("entryCost")->text(), "100.0");
        entry.findChild<QLineEdit*>("entryQuantity")->setText("2");
        entry.addEntryRowLine();
        entry.takePickedProduct(product(screenId));
        // The spaces around the serial, and around the supplier and invoice below, check that
        // typed text is trimmed before it is kept or stored.
        entry.findChild<QLineEdit*>("entrySerial")->setText(" SN-9 ");
        entry.addEntryRowLine();
        QCOMPARE(entry.cart().size(), 2);
        QCOMPARE(entry.cart().at(1).serial, "SN-9");
        test::fieldLabelled<ui::TextField>(&entry, "Supplier Name (Vendor)")->setText(" Ravi Traders ");
        test::fieldLabelled<ui::TextField>(&entry, "Purchase Invoice No")->setText(" INV-1 ");
        // Makes the 10 typed next a percentage: 10% of 250 is 25, so the total is 250 - 25 + 30 =
        // 255.
        button(entry, "percentDiscount")->click();
        entry.findChild<QLineEdit*>("discount")->setText("10");
        entry.findChild<QLineEdit*>("shipping")->setText("30");
        QCOMPARE(entry.findChild<QLabel*>("summary3")->text(), "₹255.00");

        button(entry, "saveButton")->click();
        // A second press while the first save runs writes nothing more.
        button(entry, "saveButton")->click();
        QTRY_COMPARE(lastMessage(&entry), "green: Purchase recorded successfully!");
        // The discount is spread by value and the shipping equally per line. Battery is 100 - 10 +
        // 15 / 2 = 97.5 a unit, and Screen is 50 - 5 + 15 = 60. The stored bill still adds up to
        // the total on the form: 2 x 97.5 + 60 = 255. Exactly two rows also proves that the second
        // press stored nothing.
        QCOMPARE(
            stored(m_session->database(),
                   "SELECT product_id, quantity, unit_price, seller_name, invoice_no, serial_no, "
                   "gst_percentage FROM purchases ORDER BY id"),
            QString("%1|2|97.5|Ravi Traders|INV-1||0, %2|1|60|Ravi Traders|INV-1|SN-9|0").arg(battery).arg(screenId));
        QVERIFY(entry.cart().isEmpty());
        QCOMPARE(test::fieldLabelled<ui::TextField>(&entry, "Purchase Invoice No")->text(), "");
        QCOMPARE(entry.findChild<QLineEdit*>("discount")->text(), "0");
        QVERIFY(!button(entry, "saveButton")->isEnabled());

        // Saving a new bill leaves the form open for the next one, so the test itself goes back to
        // the list.
        m_navigator->pop();
        QTRY_COMPARE(list.entries().found().size(), 1);
        // Both rows share one invoice and seller, so they fold into a single entry titled by its
        // number of items.
        QCOMPARE(list.entries().found().at(0).title, "2 Items");
        QCOMPARE(m_session->scope().businessData().allProducts().at(0).stock, 2);
    }

    // The checks and the bounds: nothing is stored while one fails.
    void refusedForms_data()
    {
        // Each row breaks one check and satisfies the others, so the expected message can come
        // only from that check.
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("quantityStep");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier") << ""
                                     << "B1"
                                     << "0" << 0 << "red: Please enter or select a Supplier/Seller name.";
        QTest::newRow("no invoice") << "Ravi"
                                    << ""
                                    << "0" << 0 << "red: Please enter an Invoice Number.";
        // The cart in the test holds one line of 1 x 100, so an amount of 101 is the smallest
        // whole discount above the subtotal.
        QTest::newRow("discount above the subtotal")
            << "Ravi"
            << "B1"
            << "101" << 0 << "red: Discount cannot be more than the Sub Total.";
    }

    void refusedForms()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, invoice);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        const qint64 battery = addProduct("Battery", 100.0);
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        // Adds the line directly to the cart, past the entry row, so the save button has something
        // to save and the form checks are reached.
        entry.addLine({.product = product(battery), .quantity = 1, .unitCost = 100.0, .serial = {}});
        test::fieldLabelled<ui::TextField>(&entry, "Supplier Name (Vendor)")->setText(supplier);
        test::fieldLabelled<ui::TextField>(&entry, "Purchase Invoice No")->setText(invoice);
        entry.findChild<QLineEdit*>("discount")->setText(discount);
        button(entry, "saveButton")->click();
        QTRY_COMPARE(lastMessage(&entry), message);
        QCOMPARE(stored(m_session->database(), "SELECT COUNT(*) FROM purchases"), "0");
    }

    // An edit loads every row of the number and seller, and its save replaces them in one go; a failed save
    // says why and leaves the old bill.
    void editABill()
    {
        const qint64 battery = addProduct("Battery", 100.0);
        const sqlite::Database db = m_session->database();
        // Two rows make up the bill under edit. The third has the same invoice number but another
        // seller, so it must be neither loaded nor replaced.
        addPurchase(battery, "B1", "Ravi", "2026-03-01T10:00:00.000", 2);
        addPurchase(battery, "B1", "Ravi", "2026-03-02T10:00:00.000", 3, "SN-1");
        addPurchase(battery, "B1", "Mohan", "2026-03-02T10:00:00.000", 4);
        await(m_session->scope().businessData().fetchAll());
        // The held purchases come newest first, so the oldest row, with quantity 2, is at index 2;
        // the next line confirms it before the rest relies on it.
        const data::Purchase edited = m_session->scope().businessData().allPurchases().at(2);
        QCOMPARE(edited.quantity, 2);
        PurchaseEntryScreen& entry = openEntry(edited);
        QTRY_COMPARE(entry.cart().size(), 2);
        QCOMPARE(button(entry, "saveButton")->text(), "UPDATE");
        QCOMPARE(test::fieldLabelled<ui::TextField>(&entry, "Supplier Name (Vendor)")->text(), "Ravi");

        // Makes the database refuse one particular row. The bill's other lines can still be
        // inserted, so the save fails part-way and has to undo everything it did before that.
        await(db.rawQuery("CREATE TRIGGER refuse BEFORE INSERT ON purchases WHEN NEW.serial_no = 'BOOM' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // Taken after the trigger exists and before the save, with products included, so a
        // half-done replacement of rows or a changed product would show up as a difference.
        const QStringList before = test::tableContents(db, {"purchases", "products"});
        entry.addScannedProduct(product(battery), "BOOM");
        button(entry, "saveButton")->click();
        QTRY_VERIFY(lastMessage(&entry).startsWith("red: Could not save the purchase: "));
        QCOMPARE(test::tableContents(db, {"purchases", "products"}), before);
        QVERIFY(button(entry, "saveButton")->isEnabled());

        // Lines count from zero: the bill's two rows are 0 and 1, and the refused one was added as
        // 2. Without it the same form can be saved.
        entry.removeLine(2);
        clearMessages(&entry);
        button(entry, "saveButton")->click();
        // A saved edit closes its page, which leaves only the blank page that openEntry pushed
        // underneath.
        QTRY_COMPARE(m_navigator->depth(), 1);
        // Mohan's row now comes first by id because Ravi's rows were inserted anew after it. Both
        // new rows carry the date of the purchase that was opened, 1 March, even the one that used
        // to be dated 2 March.
        QCOMPARE(stored(db, "SELECT seller_name, quantity, serial_no, date FROM purchases WHERE is_deleted = 0 "
                            "ORDER BY id"),
                 "Mohan|4||2026-03-02T10:00:00.000, Ravi|3|SN-1|2026-03-01T10:00:00.000, "
                 "Ravi|2||2026-03-01T10:00:00.000");
    }

    // Opening stock is changed in the product form only: its entry offers neither edit nor delete, and a save
    // cannot make one.
    void openingStockIsNotEdited()
    {
        const qint64 battery = addProduct("Battery", 100.0);
        // Setting a stock of 5 on the product stores an opening stock purchase, which is the one
        // entry the list then shows.
        await(m_session->scope().businessData().updateProduct(product(battery), 5));
        PurchasesScreen& list = openList();
        QTRY_COMPARE(list.entries().found().size(), 1);
        list.editEntry(list.entries().found().at(0));
        QCOMPARE(lastMessage(&list), "red: Opening stock is set in the product form.");
        QCOMPARE(m_navigator->depth(), 1);
        // Edit and delete refuse with the same text, so the first message has to go or it would
        // satisfy the check on the second.
        clearMessages(&list);
        list.deleteEntry(list.entries().found().at(0));
        QCOMPARE(lastMessage(&list), "red: Opening stock is set in the product form.");
        // The refusal comes before any confirmation, so no dialog may appear.
        QVERIFY(!openedDialog<QDialog>(list.window(), 200));
        QCOMPARE(stored(m_session->database(), "SELECT COUNT(*) FROM purchases WHERE is_deleted = 0"), "1");
        // Reached some other way, the entry refuses to load or save over it.
        PurchaseEntryScreen& entry = openEntry(m_session->scope().businessData().allPurchases().at(0));
        QVERIFY(entry.cart().isEmpty());
        // The line, supplier and invoice satisfy the ordinary form checks, which leaves opening
        // stock as the reason for the refusal.
        entry.addLine({.product = product(battery), .quantity = 1, .unitCost = 1.0, .serial = {}});
        test::fieldLabelled<ui::TextField>(&entry, "Supplier Name (Vendor)")->setText("Ravi");
        test::fieldLabelled<ui::TextField>(&entry, "Purchase Invoice No")->setText("B1");
        clearMessages(&entry);
        button(entry, "saveButton")->click();
        QCOMPARE(lastMessage(&entry), "red: Opening stock is set in the product form.");
        QCOMPARE(stored(m_session->database(), "SELECT COUNT(*) FROM purchases WHERE is_deleted = 0"), "1");
        // openEntry pushed two pages on top of the list, the blank one and the entry. Both must go
        // first, because a widget on a hidden page is never visible and the button checks below
        // would pass without proving anything.
        m_navigator->pop();
        m_navigator->pop();
        QTRY_COMPARE(m_navigator->depth(), 1);
        m_navigator->resize(700, 800);
        QTRY_VERIFY(list.findChild<ui::RecordListView*>()->showsCards());
        const QWidget* card = list.findChild<ui::RecordListView*>()->cards().at(0);
        QVERIFY(!test::buttonLabelled(card, "Edit")->isVisible());
        QVERIFY(!test::buttonLabelled(card, "Delete")->isVisible());
    }

    // A search keeps the rows it finds; deleting the entry it shows deletes the whole bill, in one go.
    void listSearchAndGroupDelete()
    {
        const qint64 battery = addProduct("Battery", 10.0);
        const qint64 glass = addProduct("Glass", 10.0);
        addPurchase(battery, "B1", "Ravi", "2026-03-01T10:00:00.000", 2);
        addPurchase(glass, "B1", "Ravi", "2026-03-01T10:00:00.000", 5);
        addPurchase(glass, "B2", "Mohan", "2026-03-03T10:00:00.000", 1);
        PurchasesScreen& list = openList();
        QTRY_COMPARE(list.entries().found().size(), 2);
        // The search ignores case and works on rows, not whole bills: B1 also holds five Glass,
        // but the entry is titled Battery with quantity 2 because only the matching row is kept.
        list.entries().search(m_company, "BATT");
        QCOMPARE(list.entries().found().size(), 1);
        QCOMPARE(list.entries().found().at(0).title, "Battery");
        QCOMPARE(list.entries().found().at(0).quantity, 2);

        list.deleteEntry(list.entries().found().at(0));
        auto* confirm = openedDialog<QDialog>(list.window());
        QVERIFY(confirm);
        QVERIFY(test::buttonLabelled(confirm, "Delete"));
        test::buttonLabelled(confirm, "Delete")->click();
        QTRY_COMPARE(lastMessage(&list), "green: Purchase deleted successfully.");
        // The Glass row of B1 is marked deleted too, although the search had hidden it. Rows are
        // flagged and not removed, and Mohan's B2 is untouched.
        QCOMPARE(stored(m_session->database(), "SELECT invoice_no, is_deleted FROM purchases ORDER BY id"),
                 "B1|1, B1|1, B2|0");
        // The search text still applies after the delete, so the list is empty until the text is
        // cleared and B2 comes back.
        QCOMPARE(list.entries().found().size(), 0);
        QCOMPARE(list.findChild<ui::RecordListView*>()->showsEmptyState(), true);
        list.entries().search(m_company, "");
        QCOMPARE(list.entries().found().size(), 1);
    }

    // 23 bills: three pages; the last page shows 21-23 and emptying it moves back a page.
    void listPages()
    {
        const qint64 battery = addProduct("Battery", 10.0);
        // The day is padded to two digits, so bill 7 is dated 2026-03-07. Each bill has its own
        // day, which fixes the order of the list.
        for (int i = 1; i <= 23; ++i)
            addPurchase(battery, QString("B%1").arg(i), "Ravi",
                        QString("2026-03-%1T10:00:00.000").arg(i, 2, 10, QChar('0')), 1);
        PurchasesScreen& list = openList();
        QTRY_COMPARE(list.entries().found().size(), 23);
        // Pages count from zero, so 2 is the last: 23 bills in tens give 10, 10 and 3. Newest come
        // first, so that page holds B3, B2 and B1.
        list.entries().goToPage(m_company, 2);
        auto* pager = list.findChild<ui::Pager*>();
        QCOMPARE(pager->pageCount(), 3);
        QCOMPARE(list.entries().list().pageRows.size(), 3);
        QCOMPARE(list.entries().list().pageRows.at(0).rows.at(0).invoiceNo, "B3");
        // Among the invoice numbers only B2 and B20 to B23 contain this text, which fits one page,
        // so the current page must drop from 2 to 0.
        list.entries().search(m_company, "B2");
        QCOMPARE(list.entries().list().currentPage, 0);
        // A page past the end is brought back into range and not kept as an empty page.
        list.entries().goToPage(m_company, 5);
        QCOMPARE(list.entries().list().currentPage, 0);
    }

    // Narrow windows give the compact entry and the card list; the form keeps its state across the switch.
    void layoutsFollowTheWidth()
    {
        const qint64 battery = addProduct("Battery", 100.0);
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        entry.takePickedProduct(product(battery));
        entry.addEntryRowLine();
        test::fieldLabelled<ui::TextField>(&entry, "Purchase Invoice No")->setText("B7");
        // The same entry object changes its layout in place, so the cart line and the invoice
        // number typed at 1200 must survive.
        m_navigator->resize(700, 800);
        QTRY_VERIFY(entry.isCompact());
        QCOMPARE(button(entry, "scanButton")->text(), "Scan AI");
        QVERIFY(!entry.findChild<QLineEdit*>("entryProduct")->isVisible());
        QCOMPARE(entry.cart().size(), 1);
        QCOMPARE(test::fieldLabelled<ui::TextField>(&entry, "Purchase Invoice No")->text(), "B7");
        // The compact page adds a picked product as a line at once, and edits a line in a dialog.
        entry.takePickedProduct(product(battery));
        // The product is already in the cart without a serial, so picking it again raises that
        // line from 1 to 2 and adds no second line.
        QCOMPARE(entry.cart().at(0).quantity, 2);
        entry.editCartLine(0);
        auto* edit = openedDialog<QDialog>(entry.window());
        QVERIFY(edit);
        QCOMPARE(edit->windowTitle(), "Edit Battery");
        test::fieldLabelled<ui::TextField>(edit, "Serial No / SKU")->setText(" SN-4 ");
        // A quantity is a whole number and the line already holds 2, so 2.5 must leave it at 2,
        // while the price keeps its fraction.
        test::fieldLabelled<ui::TextField>(edit, "Quantity")->setText("2.5");
        test::fieldLabelled<ui::TextField>(edit, "Unit Price")->setText("95.5");
        test::buttonLabelled(edit, "Save")->click();
        QTRY_COMPARE(entry.cart().at(0).serial, "SN-4");
        QCOMPARE(entry.cart().at(0).quantity, 2);
        QCOMPARE(entry.cart().at(0).unitCost, 95.5);
        m_navigator->resize(1000, 800);
        QTRY_VERIFY(!entry.isCompact());
        QCOMPARE(button(entry, "scanButton")->text(), "Scan AI Bill");
    }

    // In a window too narrow for the cart's 800 pixels the serial column goes first, so the cost and the total
    // stay in view whole with no sideways scrolling, and nothing holds the window wider than it is; a wide
    // window brings the serial back.
    void narrowCartKeepsTheAmountsInView()
    {
        // The long name and large price give the columns real pressure: 9 x 12345.5 = 111109.5,
        // the widest amount looked for below.
        const qint64 battery = addProduct("Battery Pack for Laptops", 12345.5);
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        entry.addLine({.product = product(battery), .quantity = 9, .unitCost = 12345.5, .serial = "SN-1"});
        m_navigator->resize(700, 680);
        QTRY_VERIFY(entry.isCompact());
        auto* cart = entry.findChild<QScrollArea*>("cart");
        QTRY_VERIFY(test::shownLabels(cart->widget(), "SERIAL/SKU").isEmpty());
        QTRY_VERIFY(!cart->horizontalScrollBar()->isVisible());
        // An empty result means that none of the listed texts is cut off.
        QCOMPARE(test::firstCutText(cart, {"COST", "TOTAL", "₹12345.50", "₹111109.50"}), QString());
        // Qt does not let a window shrink below its minimum size, so a column insisting on more
        // width would keep it from reaching 700.
        QVERIFY(m_navigator->minimumSizeHint().width() <= 700);

        m_navigator->resize(1200, 680);
        QTRY_VERIFY(!test::shownLabels(cart->widget(), "SERIAL/SKU").isEmpty());
        QCOMPARE(test::firstCutText(cart, {"COST", "TOTAL", "₹12345.50", "₹111109.50"}), QString());
    }

    // Ticking Guest writes "Guest Supplier"; typing another name unticks it; unticking empties the name.
    void guestSupplier()
    {
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        auto* guest = entry.findChild<QCheckBox*>();
        QLineEdit* supplier = test::fieldLabelled<ui::TextField>(&entry, "Supplier Name (Vendor)")->lineEdit();
        guest->click();
        QCOMPARE(supplier->text(), "Guest Supplier");
        QVERIFY(entry.form().isGuestSupplier);
        // A real key press stands for the user's typing. It unticks the box but must leave the
        // rest of the name, unlike unticking the box by hand, which empties it.
        QTest::keyClick(supplier, Qt::Key_Backspace);
        QVERIFY(!guest->isChecked());
        QVERIFY(!entry.form().isGuestSupplier);
        QCOMPARE(supplier->text(), "Guest Supplie");
        // The box is unticked by now, so the first click ticks it again and the second is the
        // unticking that clears the name.
        guest->click();
        guest->click();
        QCOMPARE(supplier->text(), "");
    }

    // The pickers offer every live vendor and product of the company, not a page of them.
    void pickersOfferEverything()
    {
        const sqlite::Database db = m_session->database();
        // Twelve of each is more than the ten entries a list page holds, so a picker fed from one
        // page would come up short.
        for (int i = 1; i <= 12; ++i) {
            test::addVendor(db, m_company, QString("Vendor %1").arg(i, 2, 10, QChar('0')));
            addProduct(QString("Part %1").arg(i, 2, 10, QChar('0')), i);
        }
        // This goes straight to the table, so the fetchAll after it is needed before the held
        // vendors know that one is deleted.
        await(db.rawQuery("UPDATE vendors SET is_deleted = 1 WHERE name = 'Vendor 12'"));
        await(m_session->scope().businessData().fetchAll());
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        QLineEdit* supplier = test::fieldLabelled<ui::TextField>(&entry, "Supplier Name (Vendor)")->lineEdit();
        auto* model = static_cast<QStringListModel*>(entry.findChild<QCompleter*>()->model());
        // Clears and retypes on each call, so the QTRY check below repeats the typing until the
        // vendors have arrived. The matches ignore case and may lie inside the name, as "11" does
        // in "Vendor 11".
        const auto suggestionsFor = [&](const char* text) {
            supplier->clear();
            QTest::keyClicks(supplier, text);
            return model->stringList();
        };
        QTRY_COMPARE(suggestionsFor("v").size(), 11);
        QCOMPARE(suggestionsFor("11"), QStringList{"Vendor 11"});

        entry.openProductPicker();
        auto* picker = openedDialog<ui::SearchableListDialog>(entry.window());
        QVERIFY(picker);
        QCOMPARE(picker->findChild<QListWidget*>("items")->count(), 12);
        picker->reject();
    }

    // A code finds by serial or name; several finds are offered to choose from; none is said.
    void codeLookup()
    {
        const qint64 battery = addProduct("Battery", 100.0);
        addProduct("Battery Cover", 20.0);
        // Gives Battery a serial to be found by. Its purchase price is 10, so the cost of 100
        // checked below shows that the line takes the product's price and not the last cost.
        addPurchase(battery, "B1", "Ravi", "2026-03-01T10:00:00.000", 1, "IMEI-55");
        await(m_session->scope().businessData().fetchAll());
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        auto* code = entry.findChild<QLineEdit*>("scanCode");
        code->setText("imei-55");
        entry.findProductsByCode();
        QCOMPARE(entry.cart().size(), 1);
        // The lookup ignores case, but the line keeps the code as it was typed and not as it was
        // stored.
        QCOMPARE(entry.cart().at(0).serial, "imei-55");
        QCOMPARE(entry.cart().at(0).unitCost, 100.0);
        QCOMPARE(lastMessage(&entry), "green: Battery added");
        QCOMPARE(code->text(), "");

        code->setText("nothing");
        entry.findProductsByCode();
        QCOMPARE(lastMessage(&entry), "red: No product found");

        // This matches both product names, so nothing is added until one is chosen. The typed code
        // becomes the serial even though it matched by name.
        code->setText("battery");
        entry.findProductsByCode();
        auto* choice = openedDialog<ui::SearchableListDialog>(entry.window());
        QVERIFY(choice);
        auto* items = choice->findChild<QListWidget*>("items");
        QCOMPARE(items->count(), 2);
        QCOMPARE(items->item(1)->text(), "Battery Cover\nPrice: ₹20.00 | Stock: 0");
        emit items->itemClicked(items->item(1));
        QTRY_COMPARE(entry.cart().size(), 2);
        QCOMPARE(entry.cart().at(1).product.name, "Battery Cover");
        QCOMPARE(entry.cart().at(1).serial, "battery");
    }

    // The quick add makes the product (no opening stock) and puts it into the entry row.
    void quickAdd()
    {
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        entry.openProductPicker();
        auto* picker = openedDialog<ui::SearchableListDialog>(entry.window());
        QVERIFY(picker);
        // The text searched for is handed on as the name of the new product.
        QTest::keyClicks(picker->findChild<QLineEdit*>("search"), "Charger");
        test::buttonLabelled(picker, "Add New Product")->click();
        auto* dialog = openedDialog<inventory::QuickAddProductDialog>(entry.window());
        QVERIFY(dialog);
        QCOMPARE(test::fieldLabelled<ui::TextField>(dialog, "Product Name *")->text(), "Charger");
        test::buttonLabelled(dialog, "Save Product")->click();
        QCOMPARE(lastMessage(dialog), "red: Product Name, Price, and HSN Code are required");
        // The required check asks only that the field is filled. Text that is no number passes it
        // and is stored as a price of 0, which the entry row then offers as the cost.
        test::fieldLabelled<ui::TextField>(dialog, "Selling Price (₹) *")->setText("abc");
        test::fieldLabelled<ui::TextField>(dialog, "HSN Code *")->setText("8504");
        test::buttonLabelled(dialog, "Save Product")->click();
        QTRY_VERIFY(entry.entryProduct().has_value());
        QCOMPARE(entry.entryProduct()->name, "Charger");
        QCOMPARE(entry.findChild<QLineEdit*>("entryCost")->text(), "0.0");
        QCOMPARE(stored(m_session->database(), "SELECT name, price, hsn_code FROM products"), "Charger|0|8504");
        QCOMPARE(stored(m_session->database(), "SELECT COUNT(*) FROM purchases"), "0");
    }

    // The scan sends the picked bill and fills the form from the answer: supplier, number, date and lines, the
    // unknown item as a product made only on save. A failing service says so and changes nothing.
    void scanABill()
    {
        addProduct("USB Cable", 40.0);
        test::CannedHttpServer server;
        // Points the scan at the local server. It must be set before the scan starts, though the
        // session already exists by then.
        qputenv("LARKMEND_GENERATIVE_AI", server.address().toString().toUtf8());
        QTemporaryDir folder;
        const QString bill = folder.filePath("bill.pdf");
        QFile file(bill);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
        file.close();
        // The items cover a partial name that must find USB Cable, an unknown product, and a
        // quantity and price sent as text instead of numbers.
        server.setDefaultAnswer({.status = 200,
                                 .body = scanReplyWith(R"({"supplier_name": "Guest Supplier", "invoice_no": "G-7",
                                                "date": "2025-03-05", "items": [
                                                {"name": "cable", "quantity": 2, "unit_price": 35},
                                                {"name": "Speaker", "quantity": "1", "unit_price": "450.50"}]})"),
                                 .silent = false});
        PurchaseEntryScreen& entry = openEntry(std::nullopt);
        entry.pickAndExtractBill();
        auto* chooser = openedDialog<QFileDialog>(entry.window());
        QVERIFY(chooser);
        chooser->selectFile(bill);
        // The dialog's accept is protected in QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(chooser, "accept");
        QTRY_COMPARE(lastMessage(&entry), "green: AI Extraction Complete!");
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().at(0).headers.value("x-goog-api-key"), kServiceKey.toUtf8());
        QCOMPARE(entry.attachedBillPath(), bill);
        QVERIFY(!entry.isExtracting());
        const inventory::PurchaseForm form = entry.form();
        QCOMPARE(form.supplier, "Guest Supplier");
        // A scanned name equal to the guest name is only text; it does not tick the guest box.
        QVERIFY(!form.isGuestSupplier);
        QCOMPARE(form.invoiceNo, "G-7");
        QCOMPARE(form.date, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        QCOMPARE(form.cart.size(), 2);
        QCOMPARE(form.cart.at(0).product.name, "USB Cable");
        QCOMPARE(form.cart.at(1).product.name, "Speaker");
        // Speaker has no id yet: it exists only in the cart, and the products table still has its
        // one row until the save.
        QVERIFY(!form.cart.at(1).product.id);
        QCOMPARE(stored(m_session->database(), "SELECT COUNT(*) FROM products"), "1");

        button(entry, "saveButton")->click();
        QTRY_COMPARE(lastMessage(&entry), "green: Purchase recorded successfully!");
        // The save creates Speaker with its scanned price, while USB Cable keeps its own price of
        // 40 although the bill says 35.
        QCOMPARE(stored(m_session->database(), "SELECT name, price FROM products ORDER BY id"),
                 "USB Cable|40, Speaker|450.5");

        server.setDefaultAnswer(
            {.status = 500, .body = R"({"error": {"message": "Internal error"}})", .silent = false});
        // Starts from the path directly, since choosing a file was covered above. The service's
        // own error text must reach the message.
        entry.extractBill(bill);
        QTRY_COMPARE(lastMessage(&entry), "red: AI Extraction Error: Failed to extract data: Internal error");
        QVERIFY(entry.cart().isEmpty());
    }

private:
    // Returns the new product's id. The product is created without opening stock and is in the
    // held data afterwards, so product can find it without a fetchAll.
    qint64 addProduct(const QString& name, double price)
    {
        data::Product made;
        made.companyId = m_company;
        made.name = name;
        made.price = price;
        made.hsnCode = "8504";
        return await(m_session->scope().businessData().addProduct(made, 0));
    }

    // Writes past the held data, so a test must call fetchAll or openList before a screen can see
    // the row. The date has to be parseable, as the result is dereferenced unchecked. Every row
    // costs 10 a unit.
    void addPurchase(qint64 productId, const QString& invoice, const QString& seller, const QString& date,
                     qint64 quantity, const QString& serial = {})
    {
        data::Purchase purchase;
        purchase.companyId = m_company;
        purchase.productId = productId;
        purchase.quantity = quantity;
        purchase.unitPrice = 10.0;
        purchase.date = *data::parseDateTimeText(date);
        purchase.invoiceNo = invoice;
        purchase.sellerName = seller;
        purchase.serialNo = serial;
        await(data::BusinessRepository().insertPurchase(purchase));
    }

    // Looks only in the held data and returns a copy. An unknown id ends the whole run, since no
    // test could go on sensibly without its product.
    data::Product product(qint64 id)
    {
        for (const data::Product& held : m_session->scope().businessData().allProducts())
            if (held.id == id)
                return held;
        qFatal("no such product");
    }

    static QPushButton* button(const QWidget& screen, const char* name) { return screen.findChild<QPushButton*>(name); }

    PurchasesScreen& openList()
    {
        // The purchases the test stored behind the holder's back.
        await(m_session->scope().businessData().fetchAll());
        auto* list = new PurchasesScreen(m_session->scope());
        m_navigator->push(list);
        // The result is ignored on purpose: if loading never ends, the caller's own checks fail
        // with a clearer message.
        static_cast<void>(QTest::qWaitFor([&] { return !m_session->scope().businessData().isLoading(); }));
        return *list;
    }

    PurchaseEntryScreen& openEntry(std::optional<data::Purchase> edited)
    {
        // A blank page goes underneath so that the entry has something to return to when a saved
        // edit closes it; the entry is then at depth 2 in an empty navigator. Unlike openList,
        // this does not fetch, so rows stored by addPurchase need a fetchAll first.
        m_navigator->push(new QWidget);
        m_navigator->push(new PurchaseEntryScreen(m_session->scope(), std::move(edited)));
        return entryScreen();
    }

    PurchaseEntryScreen& entryScreen()
    {
        auto* entry = qobject_cast<PurchaseEntryScreen*>(m_navigator->currentPage());
        if (!entry)
            qFatal("the purchase entry is not shown");
        // Waits for the page to show and then lets the event loop run a little longer, so that
        // queued layout work is done before a test reads sizes or visibility.
        static_cast<void>(QTest::qWaitFor([entry] { return entry->isVisible(); }));
        QTest::qWait(50);
        return *entry;
    }

    std::unique_ptr<test::ShopSession> m_session;
    std::unique_ptr<ui::Navigator> m_navigator;
    qint64 m_company = 0;
};

// The test class is declared in this source file and not in a header, so its generated meta-object
// code has to be included after it.
LARKMEND_TEST_MAIN(PurchasesScreensTest)
#include "tst_purchases_screens.moc"
