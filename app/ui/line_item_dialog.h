#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;

namespace larkmend::ui {

class TextField;

// What the fields of a line hold in the item dialogs, as typed: each editor reads them by its own rules.
struct LineItemTexts {
    QString serial;
    QString quantity;
    QString price;
};

// The item dialogs of the editors' narrow layouts, at most 500 pixels wide: a title with a close button, the
// line's fields and "Cancel" beside the dialog's action.
//
// The add-item dialog ("Add Item to Bill", "Add Item to Quotation") holds the editor's product field over
// "Quantity" ("1" at first), "Price (₹)" and "Serial No (optional)". "Add" closes it only while a product is chosen
// and neither the quantity nor the price is blank; otherwise it says "Please select a product and enter quantity &
// price" and stays open.
//
// The edit-line dialog ("Edit <product>") holds "Serial No / SKU", "Quantity" and "Unit Price", filled from the
// line; "Save" closes it.
class LineItemDialog : public QDialog {
    Q_OBJECT
public:
    // The add-item dialog. `productField` becomes the dialog's; `hasProduct` tells whether it holds a product.
    LineItemDialog(const QString& title, QWidget* productField, std::function<bool()> hasProduct,
                   QWidget* parent = nullptr);
    // The edit-line dialog of the line `line` of `productName`.
    LineItemDialog(const QString& productName, const LineItemTexts& line, QWidget* parent = nullptr);

    LineItemTexts texts() const;
    // The add-item dialog's price, as the chosen product sets it.
    void setPriceText(const QString& text);

private:
    LineItemDialog(const QString& title, const QString& serialLabel, const QString& priceLabel, QWidget* parent);
    // Lays the fields out in their order over the buttons; answers the action's button.
    QPushButton* addFields(const QList<TextField*>& fields, const QString& action);

    TextField* m_serial;
    TextField* m_quantity;
    TextField* m_price;
};

// Shows the dialog and answers what its fields hold once its action closed it; none when it was cancelled.
QCoro::Task<std::optional<LineItemTexts>> askLineItemTexts(LineItemDialog* dialog);

} // namespace larkmend::ui
