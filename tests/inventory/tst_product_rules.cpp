/*
 * Checks the product rules as plain functions on values built in memory, without a database or a
 * screen: low stock, filtering, the inventory summary, the name shown for a category and the
 * reading of the product form. The tables of rows in the _data functions feed the test of the same
 * name. Reading a form gives either a message or the values to save, and form() follows one of
 * these two paths depending on whether the row expects a message.
 */
#include "test_registry.h"

#include "inventory/product_rules.h"

#include "data/money.h"

#include <QtTest>

using namespace larkmend;

namespace {

// Category and location stay unset, so a test that needs them sets them itself. The id comes from
// the name, which gives products with different names their own ids without one being passed.
data::Product product(const QString& name, qint64 stock, qint64 minimum, double price = 100.0,
                      const QString& description = {})
{
    data::Product made;
    made.id = qHash(name);
    made.name = name;
    made.description = description;
    made.stock = stock;
    made.minQtyAlert = minimum;
    made.price = price;
    return made;
}

} // namespace

class ProductRulesTest : public QObject {
    Q_OBJECT

private slots:
    void lowStock_data()
    {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<bool>("low");
        // Low means stock at or below the minimum: 5 of 5 is low and 6 of 5 is not. A minimum of 0
        // doesn't switch the warning off, so 0 and -2 are low as well.
        QTest::newRow("empty with minimum 0") << qint64(0) << qint64(0) << true;
        QTest::newRow("one with minimum 0") << qint64(1) << qint64(0) << false;
        QTest::newRow("at the minimum") << qint64(5) << qint64(5) << true;
        QTest::newRow("above the minimum") << qint64(6) << qint64(5) << false;
        QTest::newRow("oversold") << qint64(-2) << qint64(0) << true;
    }

    void lowStock()
    {
        QFETCH(qint64, stock);
        QFETCH(qint64, minimum);
        QFETCH(bool, low);
        QCOMPARE(inventory::isLowStock(product("Screen", stock, minimum)), low);
    }

    // Each filter narrows on its own and together; the search ignores case but is not trimmed.
    void filter_data()
    {
        // In the category and location columns 0 stands for no filter; filter() leaves the field
        // unset then.
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("lowOnly");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no filter") << "" << 0 << 0 << false << QStringList{"Battery", "Charger", "Screen"};
        QTest::newRow("description, any case") << "cable" << 0 << 0 << false << QStringList{"Charger"};
        QTest::newRow("name") << "SCR" << 0 << 0 << false << QStringList{"Screen"};
        // The charger's description ends in "Cable", with no blank after it, so the search finds
        // nothing.
        QTest::newRow("search not trimmed") << "cable " << 0 << 0 << false << QStringList{};
        QTest::newRow("category") << "" << 1 << 0 << false << QStringList{"Battery", "Screen"};
        QTest::newRow("location") << "" << 0 << 7 << false << QStringList{"Screen"};
        QTest::newRow("low stock") << "" << 0 << 0 << true << QStringList{"Battery", "Charger"};
        // The letter "a" finds Battery and Charger, category 1 holds Battery and Screen, and
        // Battery and Charger are low; only Battery passes all three.
        QTest::newRow("all together") << "a" << 1 << 0 << true << QStringList{"Battery"};
    }

    void filter()
    {
        QFETCH(QString, search);
        QFETCH(int, category);
        QFETCH(int, location);
        QFETCH(bool, lowOnly);
        QFETCH(QStringList, shown);

        // Battery has 0 of 0 and Charger 2 of 3, so both are low; Screen has 9 of 1 and is not.
        // Charger has no category, and a filter on one must drop it. The names are expected in the
        // order in which the products are passed in.
        data::Product battery = product("Battery", 0, 0);
        battery.categoryId = 1;
        data::Product charger = product("Charger", 2, 3, 50.0, "Fast charger with USB Cable");
        data::Product screen = product("Screen", 9, 1);
        screen.categoryId = 1;
        screen.locationId = 7;
        inventory::ProductFilter filter{.search = search, .lowStockOnly = lowOnly};
        if (category)
            filter.categoryId = category;
        if (location)
            filter.locationId = location;
        QStringList names;
        for (const data::Product& each : inventory::filterProducts({battery, charger, screen}, filter))
            names << each.name;
        QCOMPARE(names, shown);
    }

    void summaryCountsEveryProduct()
    {
        const QList<data::Product> products{product("Screen", 2, 0, 100.0), product("Battery", -1, 0, 50.0),
                                            product("Charger", 8, 3, 10.0)};
        const inventory::InventorySummary summary = inventory::summarizeInventory(products, 4);
        QCOMPARE(summary.productCount, 3);
        // Only Battery, at -1, is at or below its minimum; Charger has 8 against 3.
        QCOMPARE(summary.lowStockCount, 1);
        QCOMPARE(summary.categoryCount, 4);
        // 2 x 100 - 1 x 50 + 8 x 10 = 230: oversold stock lowers the value and isn't counted as 0.
        // Without Charger, 150 remains below.
        QCOMPARE(data::shownRupeeText(summary.stockValue), QString("₹230.00"));
        QCOMPARE(data::shownRupeeText(inventory::summarizeInventory(products.mid(0, 2), 0).stockValue),
                 QString("₹150.00"));
    }

    // Both an id that is not in the list and no id at all give the dash.
    void retiredEntryShowsDash()
    {
        data::Category live;
        live.id = 3;
        live.name = "Displays";
        QCOMPARE(inventory::liveName(QList<data::Category>{live}, std::optional<qint64>(3)), QString("Displays"));
        QCOMPARE(inventory::liveName(QList<data::Category>{live}, std::optional<qint64>(4)), QString("-"));
        QCOMPARE(inventory::liveName(QList<data::Category>{live}, std::nullopt), QString("-"));
    }

    // The checks in their order, and what a valid form saves.
    void form_data()
    {
        // form() reads the texts by position, so their order matters. Rows that expect a message
        // carry zeros in the number columns, which are not compared.
        QTest::addColumn<QStringList>("texts"); // name, price, minimum, opening stock, HSN
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("opening");
        const QString required = "Product Name, Price, and HSN Code are required";
        QTest::newRow("valid") << QStringList{"Screen", "250", " 2 ", "5", " 8517 "} << "" << 250.0 << qint64(2)
                               << qint64(5);
        QTest::newRow("empty fields read 0")
            << QStringList{"Screen", "250", "", "", "8517"} << "" << 250.0 << qint64(0) << qint64(0);
        // Letters are accepted in the price and read as 0, while in the minimum and the opening
        // stock they are refused.
        QTest::newRow("letters in the price save 0")
            << QStringList{"Screen", "abc", "0", "0", "8517"} << "" << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("negative numbers accepted")
            << QStringList{"Screen", "10.5", "-1", "-3", "8517"} << "" << 10.5 << qint64(-1) << qint64(-3);
        // The name is tested untrimmed, so spaces count as a name; the HSN code is trimmed first,
        // so there they count as missing.
        QTest::newRow("name of spaces passes")
            << QStringList{"   ", "1", "0", "0", "8517"} << "" << 1.0 << qint64(0) << qint64(0);
        QTest::newRow("no name") << QStringList{"", "1", "0", "0", "8517"} << required << 0.0 << qint64(0) << qint64(0);
        QTest::newRow("HSN of spaces") << QStringList{"Screen", "1", "0", "0", "   "} << required << 0.0 << qint64(0)
                                       << qint64(0);
        // The opening stock is wrong here too; the message shows that the minimum is checked
        // first.
        QTest::newRow("letters in the minimum")
            << QStringList{"Screen", "1", "two", "x", "8517"} << "Please enter a valid number for Minimum Qty Alert"
            << 0.0 << qint64(0) << qint64(0);
        // Stock is a whole number, so 1.5 is refused like letters.
        QTest::newRow("letters in the opening stock")
            << QStringList{"Screen", "1", "2", "1.5", "8517"} << "Please enter a valid number for Opening Stock" << 0.0
            << qint64(0) << qint64(0);
    }

    void form()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        QFETCH(double, price);
        QFETCH(qint64, minimum);
        QFETCH(qint64, opening);
        const inventory::ProductFormInput input{.name = texts[0],
                                                .description = " Original ",
                                                .price = texts[1],
                                                .minQtyAlert = texts[2],
                                                .openingStock = texts[3],
                                                .hsnCode = texts[4],
                                                .categoryId = 4};
        const auto read = inventory::readProductForm(input);
        // The result holds one of two types, and std::get throws if it is the other one. A row
        // therefore also fails when a form is refused that should be accepted, or the reverse.
        if (!message.isEmpty()) {
            QCOMPARE(std::get<QString>(read), message);
            return;
        }
        const auto& values = std::get<inventory::ProductFormValues>(read);
        // Name and description are saved exactly as typed, blanks included; only the HSN code
        // loses its blanks.
        QCOMPARE(values.product.name, texts[0]);
        QCOMPARE(values.product.description, QString(" Original "));
        QCOMPARE(values.product.price, price);
        QCOMPARE(values.product.hsnCode, texts[4].trimmed());
        QCOMPARE(values.product.minQtyAlert, minimum);
        QCOMPARE(values.product.categoryId, std::optional<qint64>(4));
        // The input above gives no location, and it must stay unset and not turn into 0.
        QCOMPARE(values.product.locationId, std::nullopt);
        QCOMPARE(values.openingStock, opening);
    }
};

LARKMEND_TEST_GUILESS_MAIN(ProductRulesTest)
#include "data/money.h"
#include "tst_product_rules.moc"
