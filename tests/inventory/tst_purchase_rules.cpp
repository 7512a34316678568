/*
 * Checks the purchase rules as plain functions on values, without a database or a window. Small
 * builders make products, cart lines and stored rows, and the tests share no state. Together they
 * follow a purchase in both directions: from cart and charges through totals, form checks and unit
 * costs to the rows of a bill, and from stored rows back to a cart or to list entries. The last
 * tests cover the lookup of products by code or scanned name and the reading of a scanned bill's
 * JSON.
 */
#include "test_registry.h"

#include "inventory/purchase_rules.h"

#include <QJsonDocument>
#include <QtTest>

using namespace larkmend;
using inventory::PurchaseEntryLine;

namespace {

// Builds a stored product of company 1, that is, one with an id.
data::Product product(qint64 id, const QString& name, double price = 100.0, const QString& description = {})
{
    data::Product made;
    made.id = id;
    made.companyId = 1;
    made.name = name;
    made.description = description;
    made.price = price;
    return made;
}

// A product counts as not yet stored when it has no id at all. An id of 0 would still be an id,
// hence the reset.
data::Product unsaved(const QString& name)
{
    data::Product made = product(0, name);
    made.id.reset();
    return made;
}

// The product is named after its id, as in "Item 1", which is the name the quantity check's
// message is expected to contain.
PurchaseEntryLine line(qint64 quantity, double cost, qint64 productId = 1, const QString& serial = {})
{
    return {.product = product(productId, QStringLiteral("Item %1").arg(productId)),
            .quantity = quantity,
            .unitCost = cost,
            .serial = serial};
}

// The date is given in milliseconds since the epoch, so small numbers are enough to put rows on
// the same or on different dates.
data::Purchase row(qint64 id, qint64 productId, const QString& invoice, const QString& seller, qint64 msecs,
                   qint64 quantity = 1, double price = 10.0, const QString& serial = {})
{
    data::Purchase made;
    made.id = id;
    made.companyId = 1;
    made.productId = productId;
    made.invoiceNo = invoice;
    made.sellerName = seller;
    made.date = data::DateTime{QDateTime::fromMSecsSinceEpoch(msecs)};
    made.quantity = quantity;
    made.unitPrice = price;
    made.serialNo = serial;
    return made;
}

// Unreadable text yields an empty object instead of an error, so a slip in a literal shows only
// through the values the test then misses.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

using Cart = QList<PurchaseEntryLine>;
// Lets QTest carry a whole cart in a data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(Cart)

class PurchaseRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The discount comes off every line in proportion and the shipping is shared equally by the lines, each
    // share spread over the line's quantity; the stored unit costs are rounded to paise.
    void spread_data()
    {
        QTest::addColumn<Cart>("cart");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("shipping");
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("costs");
        // The subtotal is 250, so 10 % takes off 25 and the total is 225 + 30 = 255. Each line
        // gets 15 of the shipping: 90 + 15 / 2 = 97.5 for the first and 45 + 15 = 60 for the
        // second.
        QTest::newRow("10 % and shipping 30")
            << Cart{line(2, 100.0), line(1, 50.0, 2)} << "10" << true << "30" << 255.0 << QList<double>{97.5, 60.0};
        // 25 rupees of 250 is a tenth, so both unit costs drop by a tenth: 100 to 90 and 50 to 45.
        QTest::newRow("rupee discount") << Cart{line(2, 100.0), line(1, 50.0, 2)} << "25" << false << "0" << 225.0
                                        << QList<double>{90.0, 45.0};
        QTest::newRow("nothing to spread") << Cart{line(3, 12.5)} << "0" << false << "0" << 37.5 << QList<double>{12.5};
        // 10 / 3 is 3.333..., so the unit cost is rounded to 103.33. Three of them make 309.99,
        // one paisa short of the total: the rounded costs need not add up to it.
        QTest::newRow("shipping rounded per unit")
            << Cart{line(3, 100.0)} << "0" << false << "10" << 310.0 << QList<double>{103.33};
        // With a subtotal of 0 there is no proportion to share the discount by, so the cost stays
        // 0. The total itself is not held at 0 and goes down to -5.
        QTest::newRow("subtotal 0 keeps the costs")
            << Cart{line(2, 0.0)} << "5" << false << "0" << -5.0 << QList<double>{0.0};
        // Both lines count when the shipping is shared, 10 each, but a quantity of 0 cannot be
        // divided by. The first line therefore keeps its 10 and its share appears in no unit cost,
        // though the total includes it.
        QTest::newRow("quantity 0 gets no shipping")
            << Cart{line(0, 10.0), line(1, 10.0, 2)} << "0" << false << "20" << 30.0 << QList<double>{10.0, 20.0};
        QTest::newRow("blank and unreadable texts count 0")
            << Cart{line(1, 80.0)} << " " << false << "abc" << 80.0 << QList<double>{80.0};
        // 50 % of 100 leaves 50, plus 8 makes 58. Per unit that is 12.5 + 8 / 4 = 14.5.
        QTest::newRow("surrounding spaces ignored")
            << Cart{line(4, 25.0)} << " 50 " << true << " 8 " << 58.0 << QList<double>{14.5};
    }

    void spread()
    {
        QFETCH(Cart, cart);
        QFETCH(QString, discount);
        QFETCH(bool, percent);
        QFETCH(QString, shipping);
        QFETCH(double, total);
        QFETCH(QList<double>, costs);
        // The paid amount is 100 in all rows, so the balance is negative wherever the total is
        // smaller, as with 37.5 - 100 = -62.5.
        const inventory::PurchaseCharges charges{
            .discount = discount, .discountIsPercent = percent, .shipping = shipping, .paid = "100"};
        const inventory::PurchaseTotals totals = inventory::purchaseTotals(cart, charges);
        QCOMPARE(totals.total, total);
        QCOMPARE(totals.balance, total - 100.0);
        // The costs are worked out from the amounts in totals, not from the texts: a percentage
        // has become rupees by then, for example 25 in the first row.
        QCOMPARE(inventory::effectiveUnitCosts(cart, totals.discount, totals.shipping), costs);
    }

    // The checks run in the page's order; quantities below 1, a discount above the subtotal and an opening-stock
    // bill are refused.
    void formChecks_data()
    {
        QTest::addColumn<Cart>("cart");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("problem");
        const Cart one{line(1, 100.0)};
        // Supplier and invoice number are missing too, so this also shows that the cart is checked
        // before them.
        QTest::newRow("empty cart") << Cart{} << "" << false << ""
                                    << "0"
                                    << "Purchase cart is empty! Add products to begin.";
        // A name made only of spaces counts as no name.
        QTest::newRow("no seller") << one << "  " << false << "B1"
                                   << "0"
                                   << "Please enter or select a Supplier/Seller name.";
        // An empty problem text means the form may be saved.
        QTest::newRow("guest needs no name") << one << "" << true << "B1"
                                             << "0"
                                             << "";
        QTest::newRow("no invoice") << one << "Ravi" << false << " "
                                    << "0"
                                    << "Please enter an Invoice Number.";
        QTest::newRow("quantity 0") << Cart{line(0, 100.0)} << "Ravi" << false << "B1"
                                    << "0"
                                    << "Quantity of Item 1 must be at least 1.";
        // 100.01 is just above the subtotal and 100 in the next row is exactly on it: a bill may
        // be discounted down to 0 but not below.
        QTest::newRow("discount above subtotal") << one << "Ravi" << false << "B1"
                                                 << "100.01"
                                                 << "Discount cannot be more than the Sub Total.";
        QTest::newRow("discount equal to subtotal") << one << "Ravi" << false << "B1"
                                                    << "100"
                                                    << "";
        QTest::newRow("negative discount") << one << "Ravi" << false << "B1"
                                           << "-5"
                                           << "Discount cannot be negative.";
        // The spaces around the seller show that the name is trimmed before it is compared. Such a
        // bill would look like the rows that hold a product's opening stock.
        QTest::newRow("opening stock") << one << " Opening Stock " << false << "OP-STOCK"
                                       << "0"
                                       << "Opening stock is set in the product form.";
    }

    void formChecks()
    {
        QFETCH(Cart, cart);
        QFETCH(QString, supplier);
        QFETCH(bool, guest);
        QFETCH(QString, invoice);
        QFETCH(QString, discount);
        QFETCH(QString, problem);
        inventory::PurchaseForm form{
            .cart = cart, .supplier = supplier, .isGuestSupplier = guest, .invoiceNo = invoice};
        form.charges.discount = discount;
        QCOMPARE(inventory::purchaseFormProblem(form), problem);
    }

    void billRows()
    {
        // The second line gives no quantity and relies on the default of 1, which its expected
        // cost of 65 depends on.
        inventory::PurchaseForm form{.cart = {line(2, 100.0), {.product = unsaved("Cable"), .unitCost = 50.0}},
                                     .supplier = " Ravi ",
                                     .isGuestSupplier = false,
                                     .invoiceNo = " B1 ",
                                     .date = QDateTime(QDate(2025, 3, 5), QTime(14, 30))};
        form.charges.shipping = "30";
        const data::PurchaseBill bill = inventory::purchaseBill(form, data::CompanyId(7), std::nullopt);
        QCOMPARE(bill.lines.size(), 2);
        const data::Purchase& first = bill.lines.at(0).purchase;
        QCOMPARE(first.companyId, 7);
        QCOMPARE(first.sellerName, "Ravi");
        QCOMPARE(first.invoiceNo, "B1");
        // The shipping of 30 is 15 per line, so 100 + 15 / 2 = 107.5 here and 50 + 15 = 65 for the
        // cable.
        QCOMPARE(first.unitPrice, 107.5);
        QCOMPARE(first.gstPercentage, 0.0);
        // Only a line whose product has no id carries a product to be created.
        QVERIFY(!bill.lines.at(0).newProduct);
        QCOMPARE(bill.lines.at(1).purchase.unitPrice, 65.0);
        QCOMPARE(bill.lines.at(1).newProduct->name, "Cable");
        // unsaved() made the cable for company 1; the bill's own company replaces that.
        QCOMPARE(bill.lines.at(1).newProduct->companyId, 7);
        // The guest flag wins over the name still present in the form.
        form.isGuestSupplier = true;
        QCOMPARE(inventory::purchaseBill(form, data::CompanyId(7), std::nullopt).lines.at(0).purchase.sellerName,
                 "Guest Supplier");
    }

    // Without a serial a stored product grows its first line; with one, or for a product not stored, a line is
    // appended.
    void cartMerges()
    {
        Cart cart;
        inventory::addToPurchaseCart(cart, line(1, 10.0, 1, "SN1"));
        // This joins the first line: the quantity becomes 1 + 2 = 3, while the cost stays 10 and
        // the new 99 is dropped. The line's serial does not prevent the merge, since only the
        // added line must be without one.
        inventory::addToPurchaseCart(cart, line(2, 99.0, 1));
        inventory::addToPurchaseCart(cart, line(1, 10.0, 1, "SN2"));
        inventory::addToPurchaseCart(cart, {.product = unsaved("Cable"), .quantity = 1, .unitCost = 5.0});
        // Equal names do not merge. Without an id there is nothing to match by, so both cables
        // stay lines of their own.
        inventory::addToPurchaseCart(cart, {.product = unsaved("Cable"), .quantity = 1, .unitCost = 5.0});
        QCOMPARE(cart.size(), 4);
        QCOMPARE(cart.at(0).quantity, 3);
        QCOMPARE(cart.at(0).unitCost, 10.0);
        QCOMPARE(cart.at(0).serial, "SN1");
    }

    // An edit loads every live row with the number and seller, whatever the date; a bill without a number is its
    // row alone. A product that is gone loads as "Unknown Product".
    void editLoadsTheBill()
    {
        // Rows 1 and 2 form one bill in spite of their dates, row 3 shares the number but not the
        // seller, and rows 4 and 5 are alike except for their id.
        const QList<data::Purchase> purchases{row(1, 1, "B1", "Ravi", 2000), row(2, 2, "B1", "Ravi", 1000),
                                              row(3, 1, "B1", "Mohan", 2000), row(4, 1, "", "Ravi", 500),
                                              row(5, 1, "", "Ravi", 500)};
        QList<data::Purchase> rows = inventory::purchaseBillRows(purchases, purchases.at(1));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(inventory::replacedBill(purchases.at(1)).invoiceNo, "B1");
        rows = inventory::purchaseBillRows(purchases, purchases.at(3));
        QCOMPARE(rows.size(), 1);
        // Without an invoice number the bill can only be identified by its row id; with one, the
        // number is used.
        QCOMPARE(inventory::replacedBill(purchases.at(3)).rowId, 4);
        // Product 2 is left out of the product list on purpose. Its line still loads and keeps the
        // id 2, so the link to the product is not lost when the name is.
        const Cart cart =
            inventory::cartOfRows(inventory::purchaseBillRows(purchases, purchases.at(0)), {product(1, "Battery")}, 1);
        QCOMPARE(cart.at(0).product.name, "Battery");
        QCOMPARE(cart.at(1).product.name, "Unknown Product");
        QCOMPARE(cart.at(1).product.id, 2);
    }

    // One entry per bill and date; a search keeps only the rows it finds, and the entry covers those rows.
    void listEntries()
    {
        const QList<data::Product> products{product(1, "Battery"), product(2, "Screen")};
        // Rows 1 and 2 make one entry, and row 4 another because of its date, although number and
        // seller are the same. With B2 and the opening stock that gives four.
        const QList<data::Purchase> purchases{
            row(1, 1, "B1", "Ravi", 3000, 2, 10.0, "SN-1"), row(2, 2, "B1", "Ravi", 3000, 1, 50.0),
            row(3, 9, "B2", "Mohan", 2000, 4, 5.0), row(4, 1, "B1", "Ravi", 1000, 1, 12.0),
            row(5, 1, "OP-STOCK", "Opening Stock", 500, 3, 0.0)};
        QList<inventory::PurchaseListEntry> entries = inventory::purchaseListEntries(purchases, products, "");
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(0).title, "2 Items");
        // 2 and 1 units make 3, and 2 x 10 + 1 x 50 makes the total of 70. The two prices differ,
        // so no single unit price can be shown.
        QCOMPARE(entries.at(0).quantity, 3);
        QCOMPARE(entries.at(0).unitPrice, "Multiple");
        QCOMPARE(entries.at(0).total, 70.0);
        // The second row has no serial and adds nothing to the text; an entry without any serial
        // shows "-".
        QCOMPARE(entries.at(0).serials, "SN-1");
        QCOMPARE(entries.at(1).title, "Unknown Product");
        QCOMPARE(entries.at(1).unitPrice, "₹5.00");
        QCOMPARE(entries.at(1).serials, "-");
        QCOMPARE(entries.at(3).title, "Battery");

        // The search ignores letter case and matches row 2 alone, so the entry takes that
        // product's name as its title instead of "2 Items".
        entries = inventory::purchaseListEntries(purchases, products, "SCREEN");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).rows.size(), 1);
        QCOMPARE(entries.at(0).rows.at(0).id, 2);
        QCOMPARE(entries.at(0).title, "Screen");
        // The placeholder name can be searched for as well, which finds the row whose product 9
        // does not exist.
        QCOMPARE(inventory::purchaseListEntries(purchases, products, "unknown").size(), 1);
        QCOMPARE(inventory::purchaseListEntries(purchases, products, "sn-").size(), 1);
        // The entry comes from the search and holds one row, but the group has both rows of that
        // bill and date. Row 4 stays out because its date differs.
        QCOMPARE(inventory::purchaseGroupRows(purchases, entries.at(0).rows.at(0)).size(), 2);
        // The limit includes the dots: 21 characters become 17 plus 3.
        QCOMPARE(inventory::shortened("123456789012345678901", 20), "12345678901234567...");
    }

    // A code finds products by name or description, then by an earlier purchase's serial in any letter case;
    // a product found both ways is offered once.
    void codeLookup()
    {
        const QList<data::Product> products{product(1, "Battery", 10.0, "li-ion"), product(2, "Screen"),
                                            product(3, "Glass")};
        // The serial "ion" belongs to Battery, whose description also contains it, so that code
        // finds the same product both ways.
        const QList<data::Purchase> purchases{row(1, 3, "B1", "Ravi", 1, 1, 1.0, "IMEI-77"),
                                              row(2, 1, "B1", "Ravi", 1, 1, 1.0, "ion")};
        const auto names = [&](const QString& code) {
            QStringList found;
            for (const data::Product& item : inventory::findProductsByCode(products, purchases, code))
                found << item.name;
            return found;
        };
        QCOMPARE(names(" imei-77 "), QStringList{"Glass"});
        QCOMPARE(names("LI-ION"), QStringList{"Battery"});
        QCOMPARE(names("ion"), QStringList{"Battery"});
        // Glass is missing although its serial "IMEI-77" contains an e: names and descriptions
        // match in part, serials only as a whole.
        QCOMPARE(names("e"), (QStringList{"Battery", "Screen"}));
        // A blank code finds nothing, although an empty text is contained in every name.
        QCOMPARE(names("   "), QStringList{});
        QCOMPARE(names("nothing"), QStringList{});
    }

    void scannedProductMatch_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("product");
        QTest::newRow("product name contains the item") << "cable"
                                                        << "USB Cable";
        // The item contains both names, so the position in the list decides, not the longer or
        // closer match.
        QTest::newRow("both match: the first in name order") << "USB Cable Charger"
                                                             << "Charger";
        QTest::newRow("item contains the product name") << "Charger 65W Type-C"
                                                        << "Charger";
        QTest::newRow("empty name takes the first") << ""
                                                    << "Charger";
        QTest::newRow("no match") << "Speaker"
                                  << "";
    }

    void scannedProductMatch()
    {
        QFETCH(QString, item);
        QFETCH(QString, product);
        // The fetched column is also called product and hides the builder, so the builder is
        // called with a leading ::.
        const QList<data::Product> products{::product(1, "Charger"), ::product(2, "USB Cable")};
        const auto match = inventory::matchScannedProduct(products, item);
        // No match is compared as an empty text, which is what the last data row expects.
        QCOMPARE(match ? match->name : QString(), product);
    }

    // The answer is checked before it fills anything: texts, whole quantities (else 1), prices as numbers
    // (else 0), and no negative numbers.
    void scannedAnswer()
    {
        // The items cover one fault each: a price as text, a price with a currency word, a missing
        // name with a fractional quantity, and missing numbers. None of these makes the bill as a
        // whole fail.
        const auto read = inventory::readScannedBill(
            json(R"({"supplier_name": "Ravi Traders", "invoice_no": 451, "date": "2025-03-05", "total_amount": 9,
                     "items": [{"name": "Cable", "quantity": 3, "unit_price": "450.50"},
                               {"name": "Glass", "quantity": "3", "unit_price": "Rs 450"},
                               {"quantity": 2.5},
                               {"name": "Screen"}]})"));
        QVERIFY(std::holds_alternative<inventory::ScannedBill>(read));
        const auto& bill = std::get<inventory::ScannedBill>(read);
        QCOMPARE(bill.supplier, "Ravi Traders");
        QCOMPARE(bill.invoiceNo, "451");
        // A date without a time is read as midnight.
        QCOMPARE(bill.date, QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
        QCOMPARE(bill.items.size(), 4);
        QCOMPARE(bill.items.at(0).quantity, 3);
        QCOMPARE(bill.items.at(0).unitPrice, 450.5);
        QCOMPARE(bill.items.at(1).quantity, 3);
        QCOMPARE(bill.items.at(1).unitPrice, 0.0);
        QCOMPARE(bill.items.at(2).name, "Unknown Item");
        QCOMPARE(bill.items.at(2).quantity, 1);
        QCOMPARE(bill.items.at(3).quantity, 1);

        // A date in another form is left empty, not guessed, and items that are no list do not get
        // the answer refused either.
        const auto undated = inventory::readScannedBill(json(R"({"date": "05/03/2025", "items": "none"})"));
        QVERIFY(!std::get<inventory::ScannedBill>(undated).date);
        QVERIFY(!std::get<inventory::ScannedBill>(undated).supplier);

        // Gives the reason for a refusal, or an empty text when the answer was accepted, so a
        // wrongly accepted answer fails the comparison.
        const auto refused = [](const char* text) {
            const auto answer = inventory::readScannedBill(json(text));
            return std::holds_alternative<QString>(answer) ? std::get<QString>(answer) : QString();
        };
        // Messages count the items from 1, so the bare 7 is item 2.
        QCOMPARE(refused(R"({"items": [{"name": "A"}, 7]})"), "item 2 is not an object");
        QCOMPARE(refused(R"({"items": [{"name": "A", "quantity": -2}]})"), "item 1 has a negative quantity or price");
        QCOMPARE(refused(R"({"items": [{"name": "A", "unit_price": -1.5}]})"),
                 "item 1 has a negative quantity or price");
        // An object cannot become a supplier's name, whereas the plain number 451 was accepted as
        // an invoice number above.
        QCOMPARE(refused(R"({"supplier_name": {"name": "x"}})"), "supplier_name is not a text");
    }
};

LARKMEND_TEST_GUILESS_MAIN(PurchaseRulesTest)
#include "tst_purchase_rules.moc"
