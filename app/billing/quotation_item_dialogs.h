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

// The search dialogs of the quotation editor, both over the application's searchable list.
// "Select Product / Part": the products by name, each with "Stock: <n> | Price: ₹<price>", found by name or
// description.
QCoro::Task<std::optional<data::Product>> pickQuotationProduct(QWidget* parent, QList<data::Product> products);
// "Select Product": the products a scan found, each with "Price: ₹<price> | Stock: <n>".
QCoro::Task<std::optional<data::Product>> pickScannedProduct(QWidget* parent, QList<data::Product> matches);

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

} // namespace larkmend::billing
