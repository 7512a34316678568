/*
 * Drives a real ProductsScreen on top of a ShopSession and checks its list, form, category dialog,
 * deletion and narrow layout. Rows written straight through a repository go in before
 * openScreen(), which waits until the company's data is loaded; later changes go through the
 * screen's dialogs or the session's business data state. Saves and deletes finish after the click
 * that starts them, so the tests poll with the QTRY_ macros before they read the result. The small
 * helpers at the end find products, forms and messages by their visible text, so a changed label
 * or message breaks them.
 */
#include "await.h"
#include "shop_session.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/date_time_text.h"
#include "data/returns_repository.h"
#include "inventory/master_list_dialog.h"
#include "inventory/product_card_delegate.h"
#include "inventory/product_form_dialog.h"
#include "inventory/products_screen.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace larkmend;
using larkmend::test::at;
using larkmend::test::await;
using larkmend::test::clearMessages;
using larkmend::test::lastMessage;

namespace {

} // namespace

class ProductsScreenTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this before each test function and also before each data row, so the six rows of
    // stockAndLowStock do not add to one another's movements. The database handle and company id
    // are kept as members because the helpers below need them.
    void init()
    {
        m_session = std::make_unique<test::ShopSession>();
        m_db = m_session->database();
        m_company = m_session->companyId();
    }

    void cleanup()
    {
        // The screen was built on the session's scope, so it has to go before the session that
        // provides that scope.
        m_screen.reset();
        m_session.reset();
    }

    // Stock counts live purchases (the opening stock among them) and client returns, less vendor returns and
    // what bills sold; drafts, deleted bills and deleted purchases count nothing. Low stock is stock at or below
    // the minimum. Another product's movements stay its own.
    void stockAndLowStock_data()
    {
        // An event is a word that record() knows and a quantity, separated by one space. The
        // events run in list order, which matters where a later opening stock replaces an earlier
        // one.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<bool>("low");
        // Stock 0 equals the minimum 0, and equality already counts as low.
        QTest::newRow("nothing, minimum 0") << QStringList{} << qint64(0) << qint64(0) << true;
        // 5 + 10 gives 15; the deleted purchase of 4 would have made it 19. 15 is above the
        // minimum 3, so the stock is not low.
        QTest::newRow("opening stock and purchases")
            << QStringList{"opening 5", "buy 10", "deleted-buy 4"} << qint64(3) << qint64(15) << false;
        // 10 - 3 leaves 7, with the draft's 2 and the deleted bill's 4 ignored. The minimum is 7
        // as well, so this row tests the boundary.
        QTest::newRow("bills, not drafts or deleted bills")
            << QStringList{"buy 10", "sell 3", "draft-sell 2", "deleted-sell 4"} << qint64(7) << qint64(7) << true;
        // 10 - 6 + 2 - 3 gives 3, one above the minimum.
        QTest::newRow("both kinds of returns")
            << QStringList{"buy 10", "sell 6", "client-return 2", "vendor-return 3"} << qint64(2) << qint64(3) << false;
        // 2 - 5 stays at -3: overselling is shown as a negative stock and not cut off at 0.
        QTest::newRow("oversold") << QStringList{"buy 2", "sell 5"} << qint64(0) << qint64(-3) << true;
        // Setting the opening stock to 0 takes the earlier 5 out of the count, so only the
        // purchase of 1 is left. A retired row that still counted would give 6.
        QTest::newRow("retired opening stock")
            << QStringList{"opening 5", "opening 0", "buy 1"} << qint64(0) << qint64(1) << false;
    }

    void stockAndLowStock()
    {
        QFETCH(QStringList, events);
        QFETCH(qint64, minimum);
        QFETCH(qint64, stock);
        QFETCH(bool, low);

        const qint64 product = addProduct("Screen", minimum);
        // Battery ends at 40 - 1 = 39 against a minimum of 100, so it is low in every data row. It
        // shows that movements are kept apart by product and gives the low-stock count below a
        // fixed share of 1.
        const qint64 other = addProduct("Battery", 100);
        record("buy", other, 40);
        record("sell", other, 1);
        for (const QString& event : events) {
            const QStringList words = event.split(' ');
            record(words.first(), product, words.last().toLongLong());
        }

        inventory::ProductsScreen& screen = openScreen();
        const data::Product shown = shownProduct(screen, "Screen");
        QCOMPARE(shown.stock, stock);
        QCOMPARE(shownProduct(screen, "Battery").stock, 39);
        auto* table = screen.findChild<QTableView*>("productsTable");
        // The table has the same row order as shownProducts(), so a position found by name there
        // can index the table's model.
        const int row = rowOf(screen, "Screen");
        QCOMPARE(table->model()->index(row, 6).data().toString(), QString::number(stock));
        const QColor tint = table->model()->index(row, 6).data(Qt::ForegroundRole).value<QColor>();
        // The stock cell's text colour carries the low-stock state: the error colour when low, the
        // success colour otherwise.
        QCOMPARE(tint, low ? ui::Theme::error : ui::Theme::success);

        // Ticking the box leaves only low products in the list, so Screen stays exactly when its
        // row expects it to be low.
        screen.findChild<QCheckBox*>()->setChecked(true);
        QCOMPARE(names(screen).contains("Screen"), low);
        // The second summary card counts low products: Battery alone gives 1, and a low Screen
        // makes it 2.
        QCOMPARE(summaryValue(screen, 1), QString::number(low ? 2 : 1)); // Battery is low too
    }

    // Add with opening stock 5, edit to 0 (the row is retired), edit to 3 (the same row revived, its date kept).
    void openingStockLifeCycle()
    {
        inventory::ProductsScreen& screen = openScreen();
        screen.addProduct();
        auto* form = openedForm(screen);
        fill(
            form,
            {{"Product Name", "Screen"}, {"Selling Price (₹)", "250"}, {"HSN Code *", "8517"}, {"Opening Stock", "5"}});
        // The minimum was not filled in, so this is the form's own starting value, and the save
        // below goes through with it.
        QCOMPARE(test::fieldLabelled<ui::TextField>(form, "Min Qty Alert")->text(), QString("0"));
        test::buttonLabelled(form, "Save Product")->click();
        QTRY_COMPARE(lastMessage(&screen), QString("green: Product 'Screen' added"));
        // Quantity 5 and not deleted: the form's opening stock is stored as a purchase row of its
        // own.
        QCOMPARE(openingRows(), QStringList{"5 0"});
        const QString firstDate = openingDate();
        // The message and the reloaded list can arrive at different moments, so the stock is
        // polled separately.
        QTRY_COMPARE(shownProduct(screen, "Screen").stock, 5);

        editTo(screen, "5", "0");
        // Retiring only sets the deleted flag. The quantity in the row stays 5, while the shown
        // stock falls to 0.
        QCOMPARE(openingRows(), QStringList{"5 1"});
        QTRY_COMPARE(shownProduct(screen, "Screen").stock, 0);

        editTo(screen, "0", "3");
        // There is still a single row, now with quantity 3 and live again; a second insert would
        // have shown up here as "5 1" beside "3 0".
        QCOMPARE(openingRows(), QStringList{"3 0"});
        QCOMPARE(openingDate(), firstDate);
        QTRY_COMPARE(shownProduct(screen, "Screen").stock, 3);
        // Opening the form once more shows that it reads the revived value back. The price typed
        // as "250" returns as "250.0".
        screen.editProduct(shownProduct(screen, "Screen"));
        auto* again = openedForm(screen);
        QCOMPARE(test::fieldLabelled<ui::TextField>(again, "Opening Stock")->text(), QString("3"));
        QCOMPARE(test::fieldLabelled<ui::TextField>(again, "Selling Price (₹)")->text(), QString("250.0"));
        again->reject();
    }

    // With a retired and a live opening-stock row side by side (as an older copy of the database may hold), a
    // new opening stock rewrites the live row and leaves the retired one alone: it is never counted twice.
    void openingStockWorksOnTheLiveRow()
    {
        const qint64 product = addProduct("Screen", 0);
        const data::BusinessRepository repository;
        // The retired row is inserted first and so gets the lower id, which fixes the order
        // openingRows() returns. Code that simply took the first opening-stock row would pick the
        // wrong one here.
        data::Purchase retired =
            data::BusinessRepository::openingStockPurchase(m_company, data::Id<data::Product>(product), 4);
        retired.isDeleted = true;
        await(repository.insertPurchase(retired));
        await(repository.insertPurchase(
            data::BusinessRepository::openingStockPurchase(m_company, data::Id<data::Product>(product), 2)));

        await(repository.setOpeningStock(m_company, data::Id<data::Product>(product), 7));
        QCOMPARE(openingRows(), (QStringList{"4 1", "7 0"}));
        // The stock is 7. Counting the retired 4 as well would give 11.
        QCOMPARE(await(repository.getProductStock(m_company, data::Id<data::Product>(product))), 7);
        QCOMPARE(await(repository.getOpeningStock(m_company, data::Id<data::Product>(product))), 7);
    }

    void formChecksLeaveTheDialogOpen()
    {
        inventory::ProductsScreen& screen = openScreen();
        screen.addProduct();
        auto* form = openedForm(screen);
        // Only the minimum is unreadable; the other fields hold usable values, so the message must
        // come from that one check.
        fill(form, {{"Product Name", "Screen"},
                    {"Selling Price (₹)", "250"},
                    {"HSN Code *", "8517"},
                    {"Min Qty Alert", "two"}});
        test::buttonLabelled(form, "Save Product")->click();
        // The error is shown on the form itself, not on the screen behind it, and the form stays
        // open so the input can be corrected.
        QCOMPARE(lastMessage(form), QString("red: Please enter a valid number for Minimum Qty Alert"));
        QVERIFY(form->isVisible());
        form->reject();
        // A refused save must leave no product row behind.
        QCOMPARE(test::tableContents(m_db, {"products"}).size(), 0);
    }

    // A product that a bill names stays, and the page says why in red; one that nothing names goes with its
    // opening stock.
    void deleteIsRefusedWhileReferenced()
    {
        const qint64 sold = addProduct("Screen", 0);
        // The purchase comes first only to give the product stock; the bill recorded next is what
        // blocks the deletion.
        record("buy", sold, 3);
        record("sell", sold, 1);
        const qint64 spare = addProduct("Battery", 0);
        await(data::BusinessRepository().setOpeningStock(m_company, data::Id<data::Product>(spare), 2));
        inventory::ProductsScreen& screen = openScreen();

        screen.deleteProduct(shownProduct(screen, "Screen"));
        confirmDelete(screen, "Are you sure you want to delete product 'Screen'?");
        // The refusal arrives after the confirmation, so the test first waits for a red message
        // and then looks at its text for the reason.
        QTRY_VERIFY(lastMessage(&screen).startsWith("red: "));
        QVERIFY2(lastMessage(&screen).contains("bills"), qPrintable(lastMessage(&screen)));
        QCOMPARE(names(screen), (QStringList{"Battery", "Screen"}));

        // The refusal is removed so that the next message read belongs to the second deletion.
        clearMessages(&screen);
        screen.deleteProduct(shownProduct(screen, "Battery"));
        confirmDelete(screen, "Are you sure you want to delete product 'Battery'?");
        QTRY_COMPARE(lastMessage(&screen), QString("green: Product 'Battery' deleted"));
        QTRY_COMPARE(names(screen), QStringList{"Screen"});
        // openingRows() lists retired rows too, so an empty result means the opening-stock row is
        // really gone and not just marked deleted.
        QCOMPARE(openingRows(), QStringList{});
    }

    // Enter adds the trimmed name; spaces add nothing. A retired category leaves the dialog, the filter and the
    // form, and its products show "-".
    void categoriesDialog()
    {
        inventory::ProductsScreen& screen = openScreen();
        test::buttonLabelled(&screen, "Manage Categories")->click();
        QTRY_VERIFY(screen.findChild<inventory::MasterListDialog*>());
        auto* dialog = screen.findChild<inventory::MasterListDialog*>();
        QVERIFY(dialog->findChild<QLabel*>() != nullptr);
        QLineEdit* entry = dialog->entryField();
        entry->setText("   ");
        QTest::keyClick(entry, Qt::Key_Return);
        // Handles any queued work of the Return key first, so an add wrongly started by the blank
        // text has a chance to show before the check. The spaces stay in the field because nothing
        // was added.
        QCoreApplication::processEvents();
        QCOMPARE(entry->text(), QString("   "));
        entry->setText("  Displays  ");
        QTest::keyClick(entry, Qt::Key_Return);
        // The field empties once the add has gone through, so waiting for it also makes the
        // message below ready to read.
        QTRY_COMPARE(entry->text(), QString());
        QCOMPARE(lastMessage(dialog), QString("green: \"Displays\" added"));
        const QList<data::Category> categories = m_session->scope().businessData().allCategories();
        // One category means that the blank entry really stored nothing.
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.first().name, QString("Displays"));

        data::Product product;
        product.companyId = m_company;
        product.name = "Screen";
        product.categoryId = categories.first().id;
        // The product is added through the business data state and not the repository, because the
        // screen is already open and has to learn of the change.
        await(m_session->scope().businessData().addProduct(product, 0));
        auto* table = screen.findChild<QTableView*>("productsTable");
        QTRY_COMPARE(table->model()->index(rowOf(screen, "Screen"), 2).data().toString(), QString("Displays"));
        auto* filter = screen.findChildren<QComboBox*>().first();
        // Index 1 is the only category. Selecting it before the deletion matters: the filter then
        // points at something that is about to disappear.
        filter->setCurrentIndex(1);
        QCOMPARE(screen.filter().categoryId, categories.first().id);

        auto* remove = test::buttonLabelled(dialog, "Delete");
        QVERIFY(remove);
        remove->click();
        QTRY_COMPARE(lastMessage(dialog), QString("green: \"Displays\" deleted"));
        QTRY_COMPARE(table->model()->index(rowOf(screen, "Screen"), 2).data().toString(), QString("-"));
        QCOMPARE(filter->currentText(), QString("All Categories"));
        // The filter has to drop the deleted category's id along with its text; otherwise the list
        // would be empty, because Screen no longer shows that category.
        QCOMPARE(screen.filter().categoryId, std::nullopt);
        QCOMPARE(names(screen), QStringList{"Screen"});
        dialog->accept();

        screen.editProduct(shownProduct(screen, "Screen"));
        auto* form = openedForm(screen);
        // The form offers no deleted category, so a product that had one opens with "None".
        QCOMPARE(test::fieldLabelled<ui::DropDownField>(form, "Category (optional)")->currentText(), QString("None"));
        form->reject();
    }

    // A shop without products is told how to start, not that a filter left nothing.
    void theEmptyListSaysWhyItIsEmpty()
    {
        // openScreen() returns a reference to the screen held by m_screen, so the label stays
        // valid after this statement.
        const QLabel* text = openScreen().findChild<QLabel*>("emptyText");
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("No products yet. Press \"Add Product\" to add the first one."));
    }

    // Below 600 pixels each product is a card: name, description, price, live location and the stock tinted as
    // in the table, but no category or HSN code. A card's links edit and delete as the table's do, and a wide
    // window brings the table back.
    void narrowWindowShowsCards()
    {
        const data::BusinessRepository repository;
        const qint64 rack = await(repository.insertLocation({.companyId = m_company, .name = "Rack A"}));
        const qint64 category = await(repository.insertCategory({.companyId = m_company, .name = "Displays"}));
        // Screen has every field a card could show and no stock, which gives a full card with the
        // low-stock colour.
        await(repository.insertProduct({.companyId = m_company,
                                        .categoryId = category,
                                        .locationId = rack,
                                        .name = "Screen",
                                        .description = "6.5 inch display",
                                        .price = 250.0,
                                        .hsnCode = "8517"}));
        // Battery has neither description nor location, and its stock 3 is above the minimum 1, so
        // its card is short and has the other colour.
        record("opening", addProduct("Battery", 1), 3);
        inventory::ProductsScreen& screen = openScreen();
        auto* table = screen.findChild<QTableView*>("productsTable");
        auto* list = screen.findChild<QListView*>("productCards");
        QVERIFY(table->isVisible());
        QVERIFY(!list->isVisible());

        // Just above the break the name gives way, never the price or the stock.
        screen.resize(640, 800);
        QTRY_VERIFY(table->isVisible());
        // Columns 5 and 6 are price and stock. The right edge of each must lie within the
        // viewport, or the user would have to scroll sideways to see it.
        for (const int column : {5, 6})
            QVERIFY2(table->columnViewportPosition(column) + table->columnWidth(column) <= table->viewport()->width(),
                     qPrintable(QString::number(column)));

        screen.resize(500, 800);
        QTRY_VERIFY(list->isVisible());
        QVERIFY(!table->isVisible());
        auto* cards = qobject_cast<inventory::ProductCardDelegate*>(list->itemDelegate());
        QVERIFY(cards);
        const inventory::ProductCard screenCard = cards->card(rowOf(screen, "Screen"));
        // "Displays" and "8517" are stored with the product but must be missing here.
        QCOMPARE(screenCard.texts(),
                 (QStringList{"Screen", "6.5 inch display", "Price: ₹250.00", "Location: Rack A", "Stock: 0"}));
        QCOMPARE(screenCard.stockTone, ui::Theme::error);
        const inventory::ProductCard batteryCard = cards->card(rowOf(screen, "Battery"));
        // An empty description or location takes its whole line away instead of leaving a blank
        // one. The price is 0.00 because addProduct() sets none.
        QCOMPARE(batteryCard.texts(), (QStringList{"Battery", "Price: ₹0.00", "Stock: 3"}));
        QCOMPARE(batteryCard.stockTone, ui::Theme::success);
        // Grabbing the list renders it, so the delegate's painting code runs at least once in this
        // test.
        QVERIFY(!list->grab().isNull());

        // Gives the edit link first and the delete link second. They are worked out from the
        // item's current rectangle in viewport coordinates, so this is called right before each
        // click and the click goes to the viewport.
        const auto linksOf = [&](const QString& name) {
            return cards->links(list->visualRect(list->model()->index(rowOf(screen, name), 1)), list->font());
        };
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, linksOf("Screen").first.center());
        auto* form = openedForm(screen);
        QCOMPARE(test::fieldLabelled<ui::TextField>(form, "Product Name")->text(), QString("Screen"));
        form->reject();

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, linksOf("Battery").second.center());
        confirmDelete(screen, "Are you sure you want to delete product 'Battery'?");
        QTRY_COMPARE(lastMessage(&screen), QString("green: Product 'Battery' deleted"));
        QTRY_COMPARE(names(screen), QStringList{"Screen"});
        // Deleting from a card must not switch the narrow window back to the table.
        QTRY_VERIFY(list->isVisible());

        screen.resize(1200, 800);
        QTRY_VERIFY(table->isVisible());
        QVERIFY(!list->isVisible());
    }

private:
    // Writes straight to the repository and returns the new row's id, so an open screen is not
    // told of it. The price is left at its default.
    qint64 addProduct(const QString& name, qint64 minimum)
    {
        return await(data::BusinessRepository().insertProduct(
            {.companyId = m_company, .name = name, .hsnCode = "8517", .minQtyAlert = minimum}));
    }

    // Turns one event word into stored rows. Prices, dates and names are fixed, because the tests
    // that use it look at quantities only.
    void record(const QString& what, qint64 productId, qint64 quantity)
    {
        const data::BusinessRepository repository;
        const data::ReturnsRepository returns;
        // Stores a bill with one item and returns its id, which the deleted-sell event needs for
        // deleting it again. Live, draft and later deleted bills all go through here, so they
        // differ only in what the test is about.
        const auto sell = [&](bool draft) {
            data::Invoice invoice;
            invoice.companyId = m_company;
            invoice.clientId = test::addClient(m_db, m_company, "Asha Traders");
            invoice.invoiceNumber = "INV";
            invoice.date = at("2026-03-01T10:00:00.000");
            invoice.isDraft = draft;
            data::InvoiceItem item;
            item.productId = productId;
            item.quantity = quantity;
            item.unitPrice = 500.0;
            return await(repository.insertInvoice(invoice, {item}));
        };
        // The deleted purchase is inserted with its flag already set, unlike the deleted bill
        // below.
        if (what == "buy" || what == "deleted-buy") {
            await(repository.insertPurchase({.companyId = m_company,
                                             .productId = productId,
                                             .quantity = quantity,
                                             .unitPrice = 100.0,
                                             .date = at("2026-01-10T10:00:00.000"),
                                             .sellerName = "Lakshmi Traders",
                                             .invoiceNo = "P-1",
                                             .isDeleted = what == "deleted-buy"}));
        } else if (what == "opening") {
            // This sets the opening stock and does not add to it: "opening 5" followed by "opening
            // 0" leaves none.
            await(repository.setOpeningStock(m_company, data::Id<data::Product>(productId), quantity));
        } else if (what == "sell" || what == "draft-sell") {
            sell(what == "draft-sell");
        } else if (what == "deleted-sell") {
            // The bill is first stored live and then deleted through the repository, so the stock
            // it took has to come back.
            await(repository.softDeleteInvoice(m_company, data::Id<data::Invoice>(sell(false))));
        } else if (what == "client-return") {
            const data::SalesReturn header{.companyId = m_company,
                                           .clientId = test::addClient(m_db, m_company, "Asha Traders"),
                                           .returnDate = at("2026-02-01T10:00:00.000")};
            await(returns.insertSalesReturn(header, {{.productId = productId, .quantity = quantity}}));
        } else if (what == "vendor-return") {
            const data::PurchaseReturn header{.companyId = m_company,
                                              .vendorId = test::addVendor(m_db, m_company, "Lakshmi Traders"),
                                              .returnDate = at("2026-02-01T10:00:00.000")};
            await(returns.insertPurchaseReturn(header, {{.productId = productId, .quantity = quantity}}));
        } else {
            // QFAIL returns from record() only; the calling test is marked as failed but runs on.
            QFAIL(qPrintable("unknown stock event " + what));
        }
    }

    // Replaces any earlier screen, and starts wide enough for the table. Failure ends the whole
    // run through qFatal, because QFAIL cannot be used in a function that returns a value.
    inventory::ProductsScreen& openScreen()
    {
        m_screen = std::make_unique<inventory::ProductsScreen>(m_session->scope());
        m_screen->resize(1200, 800);
        m_screen->show();
        data::BusinessDataState& business = m_session->scope().businessData();
        // Both conditions are needed: not loading may also be true of a state that has not turned
        // to this company yet.
        if (!QTest::qWaitFor([&] { return business.currentCompanyId() == m_company && !business.isLoading(); }, 10000))
            qFatal("the products did not load");
        // Lets updates queued by the load reach the widgets before a test reads them.
        QCoreApplication::processEvents();
        return *m_screen;
    }

    static QStringList names(const inventory::ProductsScreen& screen)
    {
        QStringList shown;
        for (const data::Product& product : screen.shownProducts())
            shown << product.name;
        return shown;
    }

    // Gives -1 for a product that is not shown, which includes one hidden by a filter, and the
    // first match if a name occurs twice.
    static int rowOf(const inventory::ProductsScreen& screen, const QString& name)
    {
        return int(names(screen).indexOf(name));
    }

    // Returns a default Product when the name is missing, so that QTRY_COMPARE can go on polling
    // while the list is being refreshed.
    static data::Product shownProduct(const inventory::ProductsScreen& screen, const QString& name)
    {
        const int row = rowOf(screen, name);
        return row < 0 ? data::Product{} : screen.shownProducts().at(row);
    }

    // Cards are counted from 0 in the order findChildren() returns them.
    static QString summaryValue(const inventory::ProductsScreen& screen, int card)
    {
        return screen.findChildren<QLabel*>("summaryValue").at(card)->text();
    }

    // A closed form may still be a child of the screen, so only a visible one counts. The wait's
    // own result is dropped because the pointer already tells whether a form was found.
    static inventory::ProductFormDialog* openedForm(const QWidget& screen)
    {
        inventory::ProductFormDialog* form = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            for (auto* each : screen.findChildren<inventory::ProductFormDialog*>())
                if (each->isVisible())
                    form = each;
            return form != nullptr;
        }));
        if (!form)
            qFatal("the product form did not open");
        return form;
    }

    // Sets the texts without simulating typing. Fields that are not named keep what the form put
    // there, which editTo() relies on to change the opening stock alone.
    static void fill(QWidget* form, const QList<std::pair<QString, QString>>& texts)
    {
        for (const auto& [label, text] : texts)
            test::fieldLabelled<ui::TextField>(form, label)->setText(text);
    }

    void editTo(inventory::ProductsScreen& screen, const QString& shownOpening, const QString& opening)
    {
        screen.editProduct(shownProduct(screen, "Screen"));
        auto* form = openedForm(screen);
        QCOMPARE(test::fieldLabelled<ui::TextField>(form, "Opening Stock")->text(), shownOpening);
        fill(form, {{"Opening Stock", opening}});
        // Two edits in a row end with the same message, so the old one is removed; otherwise the
        // wait below would be satisfied before the second save had finished.
        clearMessages(&screen);
        test::buttonLabelled(form, "Save Product")->click();
        QTRY_COMPARE(lastMessage(&screen), QString("green: Product 'Screen' updated"));
    }

    // Checks the question's exact text as well as pressing the button, so a dialog about another
    // product fails the test.
    static void confirmDelete(const QWidget& screen, const QString& question)
    {
        QVERIFY(test::answerDialog(screen, "Delete Product", question, "Delete"));
    }

    // Each opening-stock row as "<quantity> <is_deleted>", by id.
    QStringList openingRows()
    {
        QStringList rows;
        // There is no filter by product, so a test with several products sees the opening stock of
        // them all. Deleted rows are included on purpose.
        for (const sqlite::Row& row :
             await(m_db.rawQuery("SELECT quantity, is_deleted FROM purchases WHERE invoice_no = 'OP-STOCK' AND "
                                 "seller_name = 'Opening Stock' ORDER BY id")))
            rows << row.value("quantity").toString() + " " + row.value("is_deleted").toString();
        return rows;
    }

    // Needs at least one opening-stock row, because it takes the first without checking, and does
    // not care whether that row is retired.
    QString openingDate()
    {
        return await(m_db.rawQuery("SELECT date FROM purchases WHERE invoice_no = 'OP-STOCK'"))
            .first()
            .value("date")
            .toString();
    }

    // Declared before the screen so that, members being destroyed in reverse order, the session
    // also outlives the screen when cleanup() has not run.
    std::unique_ptr<test::ShopSession> m_session;
    std::unique_ptr<inventory::ProductsScreen> m_screen;
    sqlite::Database m_db;
    qint64 m_company = 0;
};

LARKMEND_TEST_MAIN(ProductsScreenTest)
#include "tst_products_screen.moc"
