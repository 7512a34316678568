#pragma once

#include "data/company_records.h"
#include "inventory/product_rules.h"

#include <QDialog>

class QComboBox;

namespace larkmend::ui {
class TextField;
class DropDownField;
} // namespace larkmend::ui

namespace larkmend::inventory {

// The product form: a product's fields, its opening stock, its category and location. Save checks the form and
// shows what is wrong in the message bar, leaving the dialog open; a valid form is accepted and its values read
// with values().
class ProductFormDialog : public QDialog {
    Q_OBJECT
public:
    // Without a product the form adds one; with a product it edits it, starting from its opening stock.
    ProductFormDialog(const QList<data::Category>& categories, const QList<data::Location>& locations,
                      const std::optional<data::Product>& product, qint64 openingStock, QWidget* parent = nullptr);

    ProductFormInput input() const;
    // Valid once the dialog was accepted.
    const ProductFormValues& values() const { return m_values; }

private:
    void save();

    ui::TextField* m_name;
    ui::TextField* m_description;
    ui::TextField* m_price;
    ui::TextField* m_minQtyAlert;
    ui::TextField* m_openingStock;
    ui::TextField* m_hsnCode;
    ui::DropDownField* m_category;
    ui::DropDownField* m_location;
    ProductFormValues m_values;
};

} // namespace larkmend::inventory
