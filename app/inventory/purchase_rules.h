#pragma once

#include "data/purchase_bill.h"
#include "data/stock_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace larkmend::inventory {

// The seller a ticked Guest box writes.
inline const QString kGuestSupplier = QStringLiteral("Guest Supplier");
// The seller and number that mark a product's opening-stock row; it is edited in the product form only.
inline const QString kOpeningStockInvoice = QStringLiteral("OP-STOCK");
inline const QString kOpeningStockSeller = QStringLiteral("Opening Stock");

bool isOpeningStock(const data::Purchase& purchase);

// One line of the purchase being entered. Its product has no id while it is not stored yet (an item of a scanned
// bill that matched no product); the save makes it.
struct PurchaseEntryLine {
    data::Product product;
    qint64 quantity = 1;
    double unitCost = 0.0;
    QString serial;
};

// Adds a line: without a serial it grows the first line of the same stored product (keeping that line's cost and
// serial); otherwise, or for a product not stored yet, it is appended.
void addToPurchaseCart(QList<PurchaseEntryLine>& cart, const PurchaseEntryLine& line);

// The bill-level charges as typed.
struct PurchaseCharges {
    QString discount = QStringLiteral("0");
    bool discountIsPercent = false;
    QString shipping = QStringLiteral("0");
    QString paid = QStringLiteral("0");
};

struct PurchaseTotals {
    double subtotal = 0.0;
    double discount = 0.0;
    double shipping = 0.0;
    double total = 0.0;
    double paid = 0.0;
    double balance = 0.0;
};

PurchaseTotals purchaseTotals(const QList<PurchaseEntryLine>& cart, const PurchaseCharges& charges);

// The unit cost each line is stored with: its cost less its share of the discount (the discount taken off in
// proportion, none when the subtotal is 0) plus an equal share of the shipping per line spread over its
// quantity (none for a quantity below 1), rounded to whole paise.
QList<double> effectiveUnitCosts(const QList<PurchaseEntryLine>& cart, double discount, double shipping);

// The purchase form as it stands when it is saved.
struct PurchaseForm {
    QList<PurchaseEntryLine> cart;
    QString supplier;
    bool isGuestSupplier = false;
    QString invoiceNo;
    PurchaseCharges charges;
    QDateTime date;
};

// Why the form cannot be saved, in the order the checks run; empty when it can.
QString purchaseFormProblem(const PurchaseForm& form);

// The bill a valid form saves for the company, replacing `replaces` when it edits one.
data::PurchaseBill purchaseBill(const PurchaseForm& form, data::CompanyId companyId,
                                std::optional<data::ReplacedPurchaseBill> replaces);

// What an edit of `edited` loads and replaces: the live rows with its number and seller (any date) when it has a
// number, else the row alone.
QList<data::Purchase> purchaseBillRows(const QList<data::Purchase>& purchases, const data::Purchase& edited);
data::ReplacedPurchaseBill replacedBill(const data::Purchase& edited);
// The cart of the rows, each line with its loaded product ("Unknown Product" when it is not loaded).
QList<PurchaseEntryLine> cartOfRows(const QList<data::Purchase>& rows, const QList<data::Product>& products,
                                    qint64 companyId);

// One entry of the purchases list: the rows of one bill that the search let through.
struct PurchaseListEntry {
    QList<data::Purchase> rows;
    QString title;
    qint64 quantity = 0;
    QString unitPrice;
    double total = 0.0;
    QString serials;
};

// The live purchases that the search finds, grouped by bill (number, seller and date to the millisecond). The
// purchases come newest first, as the business data holds them, and so do the entries.
QList<PurchaseListEntry> purchaseListEntries(const QList<data::Purchase>& purchases,
                                             const QList<data::Product>& products, const QString& search);

// Every live row of the bill that `row` belongs to as the list groups it (number, seller and date to the
// millisecond), whatever a search shows of it.
QList<data::Purchase> purchaseGroupRows(const QList<data::Purchase>& purchases, const data::Purchase& row);

// A text cut to `length` characters, the last three of them "..." when it is longer.
QString shortened(const QString& text, int length);

// The first loaded product whose name contains the item's name, or is contained in it, letter case ignored.
std::optional<data::Product> matchScannedProduct(const QList<data::Product>& products, const QString& itemName);

// A scanned bill's answer, checked: texts are texts (or numbers), quantities and prices numbers of 0 or more.
struct ScannedItem {
    QString name;
    qint64 quantity = 1;
    double unitPrice = 0.0;
};
struct ScannedBill {
    std::optional<QString> supplier;
    std::optional<QString> invoiceNo;
    std::optional<QDateTime> date;
    QList<ScannedItem> items;
};
// The bill, or why the answer cannot fill the form.
std::variant<ScannedBill, QString> readScannedBill(const QJsonObject& answer);

// The products a scanned code finds: by name or description containing it, then by the serial of an earlier
// purchase equal to it (letter case ignored), each once.
QList<data::Product> findProductsByCode(const QList<data::Product>& products, const QList<data::Purchase>& purchases,
                                        const QString& code);

} // namespace larkmend::inventory
