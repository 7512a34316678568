/*
 * Turns the cart of a purchase form into a bill to store, stored rows back into a cart or into
 * list entries, and a scanned answer or code into items and products. The functions keep no state
 * between calls. purchaseBill expects a form that purchaseFormProblem has passed, and both take
 * their amounts from purchaseTotals, so the discount that was checked is the one spread over the
 * unit costs. An edit runs the other way: purchaseBillRows picks the rows, cartOfRows rebuilds the
 * lines, and replacedBill names what the save replaces.
 */
#include "inventory/purchase_rules.h"

#include "data/date_time_text.h"
#include "data/money.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

namespace larkmend::inventory {

namespace {

// The pointer leads into the list, so it holds only while that list lives unchanged. A product
// without an id equals no number and is never found.
const data::Product* loadedProduct(const QList<data::Product>& products, qint64 productId)
{
    for (const data::Product& product : products) {
        if (product.id == productId)
            return &product;
    }
    return nullptr;
}

// A value of the answer as text: a text as it is, a number in its shortest form; none for anything else.
std::optional<QString> answerText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits keep an invoice number such as 20240117 free of an exponent and
    // write 0.1 as 0.1.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isNull())
        return QString();
    return std::nullopt;
}

// The bill a row belongs to: number, seller and the date to the millisecond, pointing into the row. The date
// is taken as the clock shows it, which is cheap where the moment since the epoch costs a time-zone lookup.
struct BillKey {
    // Pointers spare two string copies per row, but the row must outlive the key and stay where it
    // is.
    const QString* invoiceNo;
    const QString* sellerName;
    qint64 milliseconds;

    bool operator==(const BillKey& other) const
    {
        return milliseconds == other.milliseconds && *invoiceNo == *other.invoiceNo && *sellerName == *other.sellerName;
    }
};

size_t qHash(const BillKey& key, size_t seed)
{
    // Hashes the texts, not the pointers: operator== compares texts, and equal keys from different
    // rows must get equal hashes.
    return qHashMulti(seed, *key.invoiceNo, *key.sellerName, key.milliseconds);
}

BillKey billKey(const data::Purchase& row)
{
    // Whole days in milliseconds plus the time of day: Julian day 2460000 at 00:00:01.500 gives
    // 212544000000000 + 1500.
    return {&row.invoiceNo, &row.sellerName,
            row.date.moment.date().toJulianDay() * 86'400'000 + row.date.moment.time().msecsSinceStartOfDay()};
}

} // namespace

bool isOpeningStock(const data::Purchase& purchase)
{
    return purchase.invoiceNo == kOpeningStockInvoice && purchase.sellerName == kOpeningStockSeller;
}

void addToPurchaseCart(QList<PurchaseEntryLine>& cart, const PurchaseEntryLine& line)
{
    // A line with a serial stays apart even when its product is already held. Without one, adding
    // 3 at 120 to a held line of 2 at 100 leaves 5 at 100, so the new cost is dropped.
    if (line.serial.isEmpty() && line.product.id) {
        for (PurchaseEntryLine& held : cart) {
            if (held.product.id == line.product.id) {
                held.quantity += line.quantity;
                return;
            }
        }
    }
    cart.append(line);
}

PurchaseTotals purchaseTotals(const QList<PurchaseEntryLine>& cart, const PurchaseCharges& charges)
{
    PurchaseTotals totals;
    for (const PurchaseEntryLine& line : cart)
        totals.subtotal += double(line.quantity) * line.unitCost;
    const double discount = data::readAmount(charges.discount);
    // With a subtotal of 2000, a discount of 10 percent, shipping of 50 and 1000 paid, the
    // discount is 200, the total 1850 and the balance 850. Nothing is rounded here, and paying
    // more than the total makes the balance negative.
    totals.discount = charges.discountIsPercent ? totals.subtotal * discount / 100.0 : discount;
    totals.shipping = data::readAmount(charges.shipping);
    totals.paid = data::readAmount(charges.paid);
    totals.total = totals.subtotal - totals.discount + totals.shipping;
    totals.balance = totals.total - totals.paid;
    return totals;
}

QList<double> effectiveUnitCosts(const QList<PurchaseEntryLine>& cart, double discount, double shipping)
{
    // For 2 at 100 and 1 at 300 with a discount of 50 and shipping of 30, the factor is 0.9 and
    // each line's share 15. The costs are 90 + 7.5 = 97.5 and 270 + 15 = 285, and 2 × 97.5 + 285
    // is again 500 - 50 + 30. Where a share does not divide evenly, rounding can move that sum
    // slightly.
    double subtotal = 0.0;
    for (const PurchaseEntryLine& line : cart)
        subtotal += double(line.quantity) * line.unitCost;
    const double factor = subtotal > 0 ? 1.0 - discount / subtotal : 1.0;
    const double share = cart.isEmpty() ? 0.0 : shipping / double(cart.size());
    QList<double> costs;
    for (const PurchaseEntryLine& line : cart) {
        const double shipped = line.quantity >= 1 ? share / double(line.quantity) : 0.0;
        costs << data::roundMoney(line.unitCost * factor + shipped);
    }
    return costs;
}

QString purchaseFormProblem(const PurchaseForm& form)
{
    if (form.cart.isEmpty())
        return QStringLiteral("Purchase cart is empty! Add products to begin.");
    // Worked out just as purchaseBill does it, so the name checked here is the name stored.
    const QString seller = form.isGuestSupplier ? kGuestSupplier : form.supplier.trimmed();
    if (seller.isEmpty())
        return QStringLiteral("Please enter or select a Supplier/Seller name.");
    const QString invoiceNo = form.invoiceNo.trimmed();
    if (invoiceNo.isEmpty())
        return QStringLiteral("Please enter an Invoice Number.");
    // This pair is how isOpeningStock knows its rows; a bill saved under it would be taken for
    // opening stock. Both texts are trimmed by now, so added spaces do not get past the test.
    if (invoiceNo == kOpeningStockInvoice && seller == kOpeningStockSeller)
        return QStringLiteral("Opening stock is set in the product form.");
    for (const PurchaseEntryLine& line : form.cart) {
        if (line.quantity < 1)
            return QStringLiteral("Quantity of %1 must be at least 1.").arg(line.product.name);
    }
    const PurchaseTotals totals = purchaseTotals(form.cart, form.charges);
    if (totals.discount < 0)
        return QStringLiteral("Discount cannot be negative.");
    // Together with the check above, this keeps the factor in effectiveUnitCosts between 0 and 1,
    // so no line's cost turns negative through the discount. A discount equal to the subtotal
    // passes and leaves just the shipping in the costs.
    if (totals.discount > totals.subtotal)
        return QStringLiteral("Discount cannot be more than the Sub Total.");
    return {};
}

data::PurchaseBill purchaseBill(const PurchaseForm& form, data::CompanyId companyId,
                                std::optional<data::ReplacedPurchaseBill> replaces)
{
    const PurchaseTotals totals = purchaseTotals(form.cart, form.charges);
    const QList<double> costs = effectiveUnitCosts(form.cart, totals.discount, totals.shipping);
    data::PurchaseBill bill{.companyId = companyId, .lines = {}, .replaces = std::move(replaces)};
    const QString seller = form.isGuestSupplier ? kGuestSupplier : form.supplier.trimmed();
    // effectiveUnitCosts returns one cost per cart line in cart order, so the same index serves
    // both lists.
    for (qsizetype i = 0; i < form.cart.size(); ++i) {
        const PurchaseEntryLine& line = form.cart.at(i);
        data::PurchaseBillLine billLine;
        billLine.purchase.companyId = companyId.value();
        billLine.purchase.productId = line.product.id.value_or(0);
        billLine.purchase.quantity = line.quantity;
        // The stored price already holds the line's part of discount and shipping. cartOfRows
        // reads it back as the unit cost, so a reopened bill starts from these costs and not from
        // the ones first typed.
        billLine.purchase.unitPrice = costs.at(i);
        billLine.purchase.date = data::DateTime{form.date};
        billLine.purchase.sellerName = seller;
        billLine.purchase.invoiceNo = form.invoiceNo.trimmed();
        billLine.purchase.serialNo = line.serial;
        // A line without a product id is stored with product id 0 and carries the product itself,
        // set to the bill's company, to be created with it.
        if (!line.product.id) {
            billLine.newProduct = line.product;
            billLine.newProduct->companyId = companyId.value();
        }
        bill.lines << billLine;
    }
    return bill;
}

QList<data::Purchase> purchaseBillRows(const QList<data::Purchase>& purchases, const data::Purchase& edited)
{
    // Without a number, the seller alone would join unrelated purchases, so the row stands for
    // itself.
    if (edited.invoiceNo.isEmpty())
        return {edited};
    QList<data::Purchase> rows;
    for (const data::Purchase& purchase : purchases) {
        if (purchase.invoiceNo == edited.invoiceNo && purchase.sellerName == edited.sellerName)
            rows << purchase;
    }
    return rows;
}

data::ReplacedPurchaseBill replacedBill(const data::Purchase& edited)
{
    // Branches on the same test as purchaseBillRows, so the rows replaced are the rows that were
    // loaded into the cart.
    if (edited.invoiceNo.isEmpty())
        return {.invoiceNo = {}, .sellerName = {}, .rowId = edited.id};
    return {.invoiceNo = edited.invoiceNo, .sellerName = edited.sellerName, .rowId = std::nullopt};
}

QList<PurchaseEntryLine> cartOfRows(const QList<data::Purchase>& rows, const QList<data::Product>& products,
                                    qint64 companyId)
{
    QList<PurchaseEntryLine> cart;
    for (const data::Purchase& row : rows) {
        data::Product product;
        if (const data::Product* loaded = loadedProduct(products, row.productId)) {
            product = *loaded;
        } else {
            // Keeping the row's product id matters: without an id, purchaseBill would treat the
            // line as a new product and create it.
            product.id = row.productId;
            product.companyId = companyId;
            product.name = QStringLiteral("Unknown Product");
        }
        cart << PurchaseEntryLine{
            .product = product, .quantity = row.quantity, .unitCost = row.unitPrice, .serial = row.serialNo};
    }
    return cart;
}

QList<PurchaseListEntry> purchaseListEntries(const QList<data::Purchase>& purchases,
                                             const QList<data::Product>& products, const QString& search)
{
    QHash<qint64, QString> names;
    names.reserve(products.size());
    for (const data::Product& product : products)
        names.insert(product.id.value_or(-1), product.name);
    QList<PurchaseListEntry> entries;
    // Maps to an index and not a pointer, since appending to entries can move them. The keys point
    // into purchases, which does not change during the call.
    QHash<BillKey, qsizetype> entryOfKey;
    entryOfKey.reserve(purchases.size());
    for (const data::Purchase& row : purchases) {
        if (!search.isEmpty()) {
            // Letter case ignored without a lower-cased copy of every text.
            const auto found = [&search](const QString& text) { return text.contains(search, Qt::CaseInsensitive); };
            const auto name = names.constFind(row.productId);
            // The search works row by row, so an entry may hold just part of its bill, and its
            // sums cover that part. A row whose product is not loaded is searched as "Unknown".
            if (!found(name == names.cend() ? QStringLiteral("Unknown") : *name) && !found(row.sellerName) &&
                !found(row.invoiceNo) && !found(row.serialNo))
                continue;
        }
        const BillKey key = billKey(row);
        qsizetype entry = entryOfKey.value(key, -1);
        if (entry < 0) {
            entry = entries.size();
            entryOfKey.insert(key, entry);
            entries.append(PurchaseListEntry{});
        }
        entries[entry].rows << row;
    }
    // Titles and sums wait for this second pass because they depend on how many rows an entry
    // ended up with. Rows of 2 at 100 and 3 at 50 give "2 Items", quantity 5 and total 350.
    for (PurchaseListEntry& entry : entries) {
        const data::Purchase& first = entry.rows.constFirst();
        if (entry.rows.size() == 1) {
            entry.quantity = first.quantity;
            entry.total = double(first.quantity) * first.unitPrice;
            entry.serials = first.serialNo.isEmpty() ? QStringLiteral("-") : first.serialNo;
            entry.title = names.value(first.productId, QStringLiteral("Unknown Product"));
            entry.unitPrice = data::shownRupeeText(first.unitPrice);
            continue;
        }
        QStringList serials;
        for (const data::Purchase& row : std::as_const(entry.rows)) {
            entry.quantity += row.quantity;
            entry.total += double(row.quantity) * row.unitPrice;
            if (!row.serialNo.isEmpty())
                serials << row.serialNo;
        }
        entry.serials = serials.isEmpty() ? QStringLiteral("-") : serials.join(QStringLiteral(", "));
        entry.title = QString::number(entry.rows.size()) + QStringLiteral(" Items");
        entry.unitPrice = QStringLiteral("Multiple");
    }
    // The rows come newest first, and so do the entries, in the order of their first rows.
    return entries;
}

QList<data::Purchase> purchaseGroupRows(const QList<data::Purchase>& purchases, const data::Purchase& row)
{
    // Uses the list's own key, date included, so it is narrower than purchaseBillRows, which
    // ignores the date.
    const BillKey key = billKey(row);
    QList<data::Purchase> rows;
    for (const data::Purchase& purchase : purchases) {
        if (billKey(purchase) == key)
            rows << purchase;
    }
    return rows;
}

QString shortened(const QString& text, int length)
{
    // The dots count towards the length: 25 characters cut to 20 keep 17 and add three.
    return text.size() > length ? text.left(length - 3) + QStringLiteral("...") : text;
}

std::optional<data::Product> matchScannedProduct(const QList<data::Product>& products, const QString& itemName)
{
    const QString item = itemName.toLower();
    for (const data::Product& product : products) {
        const QString name = product.name.toLower();
        // Testing both ways lets an item "USB Cable 2m" find a product "usb cable", and the
        // reverse. The first hit in list order wins, even if a later name is closer.
        if (name.contains(item) || item.contains(name))
            return product;
    }
    return std::nullopt;
}

std::variant<ScannedBill, QString> readScannedBill(const QJsonObject& answer)
{
    ScannedBill bill;
    const auto text = [&answer](const QString& key, std::optional<QString>& into) -> bool {
        // A missing key leaves the value unset and is accepted, while a null becomes an empty
        // text. Just a boolean, list or object fails.
        if (!answer.contains(key))
            return true;
        into = answerText(answer.value(key));
        return into.has_value();
    };
    if (!text(QStringLiteral("supplier_name"), bill.supplier))
        return QStringLiteral("supplier_name is not a text");
    if (!text(QStringLiteral("invoice_no"), bill.invoiceNo))
        return QStringLiteral("invoice_no is not a text");
    std::optional<QString> date;
    if (!text(QStringLiteral("date"), date))
        return QStringLiteral("date is not a text");
    // A date that cannot be parsed leaves the bill without one; it does not reject the answer.
    if (date) {
        if (const auto read = data::parseDateTimeText(*date))
            bill.date = read->moment.toLocalTime();
    }
    const QJsonValue items = answer.value(QStringLiteral("items"));
    if (!items.isArray())
        return bill;
    const QJsonArray list = items.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString which = QStringLiteral("item %1").arg(i + 1);
        if (!list.at(i).isObject())
            return which + QStringLiteral(" is not an object");
        const QJsonObject element = list.at(i).toObject();
        ScannedItem item;
        const QJsonValue name = element.value(QStringLiteral("name"));
        // A missing name gets the placeholder, but a null name becomes an empty text.
        const std::optional<QString> nameText = name.isUndefined() ? QStringLiteral("Unknown Item") : answerText(name);
        if (!nameText)
            return which + QStringLiteral(" has a name that is not a text");
        item.name = *nameText;
        const QJsonValue quantity = element.value(QStringLiteral("quantity"));
        // A null, missing or non-text quantity keeps the default of 1.
        if (const std::optional<QString> quantityText = answerText(quantity); quantityText && !quantity.isNull())
            item.quantity = data::readQuantity(*quantityText);
        const QJsonValue price = element.value(QStringLiteral("unit_price"));
        if (const std::optional<QString> priceText = answerText(price))
            item.unitPrice = data::readAmount(*priceText);
        if (item.quantity < 0 || item.unitPrice < 0)
            return which + QStringLiteral(" has a negative quantity or price");
        bill.items << item;
    }
    return bill;
}

QList<data::Product> findProductsByCode(const QList<data::Product>& products, const QList<data::Purchase>& purchases,
                                        const QString& code)
{
    const QString needle = code.trimmed().toLower();
    QList<data::Product> found;
    // An empty needle is contained in every name and would find all products.
    if (needle.isEmpty())
        return found;
    QSet<qint64> taken;
    for (const data::Product& product : products) {
        if (product.name.toLower().contains(needle) || product.description.toLower().contains(needle)) {
            found << product;
            taken.insert(product.id.value_or(-1));
        }
    }
    for (const data::Purchase& purchase : purchases) {
        // Serials must match in full, unlike names. The set skips products already found by name
        // and those bought under the same serial more than once.
        if (purchase.serialNo.toLower() != needle || taken.contains(purchase.productId))
            continue;
        if (const data::Product* product = loadedProduct(products, purchase.productId)) {
            found << *product;
            taken.insert(purchase.productId);
        }
    }
    return found;
}

} // namespace larkmend::inventory
