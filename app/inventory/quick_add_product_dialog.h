#pragma once

#include "data/stock_records.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

namespace larkmend::data {
class BusinessDataState;
}

namespace larkmend::ui {
class DropDownField;
class TextField;
} // namespace larkmend::ui

class QPushButton;

namespace larkmend::inventory {

// Makes a product from the purchase entry in a few fields: "Save Product" checks them, adds the product (no
// opening stock) with the button disabled meanwhile, and closes the dialog; what is wrong, or the failure, is
// said in the message bar and leaves the dialog open.
class QuickAddProductDialog : public QDialog {
    Q_OBJECT
public:
    QuickAddProductDialog(data::BusinessDataState& businessData, qint64 companyId, const QString& name,
                          QWidget* parent = nullptr);

    // The product made, with its id, once the dialog was accepted.
    const std::optional<data::Product>& product() const { return m_product; }

private:
    QCoro::Task<void> save();
    QCoro::Task<void> store(data::Product product);

    data::BusinessDataState& m_businessData;
    qint64 m_companyId;
    ui::TextField* m_name;
    ui::TextField* m_description;
    ui::TextField* m_price;
    ui::TextField* m_minQtyAlert;
    ui::TextField* m_hsnCode;
    ui::DropDownField* m_category;
    QPushButton* m_save;
    std::optional<data::Product> m_product;
};

} // namespace larkmend::inventory
