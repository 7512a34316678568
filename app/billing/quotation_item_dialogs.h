#pragma once

#include "billing/quotation_rules.h"
#include "data/records.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QLineEdit;
class QWidget;

namespace larkmend::billing {

class ProductSelectorField;

// "Edit <product>": the line's serial, quantity and unit price, changed in place on "Save". A quantity or price
// that is not a number keeps the line's own; the serial is trimmed.
class EditLineDialog : public QDialog {
    Q_OBJECT
public:
    EditLineDialog(const QuotationEditorLine& line, QWidget* parent = nullptr);

    // The line as the fields change it.
    QuotationEditorLine editedLine() const;

    QLineEdit* serialField() const { return m_serial; }
    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* priceField() const { return m_price; }

private:
    QuotationEditorLine m_line;
    QLineEdit* m_serial;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
};

// "Add Item to Quotation" (the narrow editor's): a product from the company's products, its quantity ("1" at
// first), its price (the product's when it is chosen) and an optional serial. "Add" needs a product and both
// texts; a quantity that is not a whole number counts 1, a price that is not a number 0.
class AddItemDialog : public QDialog {
    Q_OBJECT
public:
    AddItemDialog(const QList<data::Product>& products, QWidget* parent = nullptr);

    // The line "Add" accepted; none before.
    const std::optional<QuotationEditorLine>& addedLine() const { return m_line; }

    ProductSelectorField* productField() const { return m_product; }
    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* serialField() const { return m_serial; }

private:
    void add();

    ProductSelectorField* m_product;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
    QLineEdit* m_serial;
    std::optional<QuotationEditorLine> m_line;
};

} // namespace larkmend::billing
