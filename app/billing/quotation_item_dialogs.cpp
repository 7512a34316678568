/*
 * Two modal-style forms that produce a quotation line: one starts from an existing line and
 * changes its serial, quantity and price, the other builds a line from a chosen product. Both keep
 * what is typed as plain text in the fields and turn it into numbers late. The edit form does so
 * each time its result is asked for, with the opening line as fallback; the add form does so once,
 * when its button is pressed, and closes only if the required input is there.
 */
#include "billing/quotation_item_dialogs.h"

#include "billing/product_selector_field.h"
#include "data/money.h"
#include "ui/dialog_parts.h"
#include "ui/dialog_title_row.h"
#include "ui/message_bar.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace larkmend::billing {

// The fields are made without a parent; they pass to the dialog, which then deletes them, once the
// form joins the layout set on it.
EditLineDialog::EditLineDialog(const QuotationEditorLine& line, QWidget* parent)
    : QDialog(parent)
    , m_line(line)
    , m_serial(new QLineEdit(line.serial))
    , m_quantity(new QLineEdit(QString::number(line.quantity)))
    , m_price(new QLineEdit(data::decimalText(line.unitPrice)))
{
    setObjectName(QStringLiteral("editLineDialog"));
    setWindowTitle(QStringLiteral("Edit ") + line.product.name);
    setMinimumWidth(420);
    setMaximumWidth(500);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serial No / SKU"), m_serial);
    form->addRow(QStringLiteral("Quantity"), m_quantity);
    form->addRow(QStringLiteral("Unit Price"), m_price);
    const ui::DialogButtons buttons = ui::dialogButtons(this, QStringLiteral("Save"));
    connect(buttons.save, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ui::dialogTitleRow(this, QStringLiteral("Edit ") + line.product.name));
    layout->addLayout(form);
    layout->addLayout(buttons.row);
}

// Works on a copy of the opening line, so the product stays as it was and the dialog can be asked
// repeatedly.
QuotationEditorLine EditLineDialog::editedLine() const
{
    QuotationEditorLine line = m_line;
    line.serial = m_serial->text().trimmed();
    // Text that gives no whole number leaves the old quantity: a line opened with 3 still has 3.
    if (const std::optional<qint64> quantity = data::readWholeNumber(m_quantity->text()))
        line.quantity = *quantity;
    line.unitPrice = data::readDecimal(m_price->text()).value_or(line.unitPrice);
    return line;
}

AddItemDialog::AddItemDialog(const QList<data::Product>& products, QWidget* parent)
    : QDialog(parent)
    , m_product(new ProductSelectorField)
    , m_quantity(new QLineEdit(QStringLiteral("1")))
    , m_price(new QLineEdit)
    , m_serial(new QLineEdit)
{
    setObjectName(QStringLiteral("addItemDialog"));
    setWindowTitle(QStringLiteral("Add Item to Quotation"));
    setMinimumWidth(420);
    setMaximumWidth(500);
    m_product->setProducts(products);
    // Each choice overwrites the price field, even a price typed before it, so a different price
    // has to be entered after choosing.
    connect(m_product, &ProductSelectorField::productChosen, this, [this] {
        if (const std::optional<data::Product> chosen = m_product->product())
            m_price->setText(data::amountText(chosen->price));
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Quantity"), m_quantity);
    form->addRow(QStringLiteral("Price (₹)"), m_price);
    form->addRow(QStringLiteral("Serial No (optional)"), m_serial);
    const ui::DialogButtons buttons = ui::dialogButtons(this, QStringLiteral("Add"));
    // Goes through add() instead of straight to accept(), so that incomplete input leaves the
    // dialog open.
    connect(buttons.save, &QPushButton::clicked, this, &AddItemDialog::add);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ui::dialogTitleRow(this, QStringLiteral("Add Item to Quotation")));
    layout->addWidget(m_product);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
}

void AddItemDialog::add()
{
    const std::optional<data::Product> chosen = m_product->product();
    if (!chosen || m_quantity->text().isEmpty() || m_price->text().isEmpty()) {
        ui::showMessage(this, QStringLiteral("Please select a product and enter quantity & price"));
        return;
    }
    // The quantity is not empty here, so the 1 applies only to text that cannot be read as a whole
    // number.
    m_line = QuotationEditorLine{.product = *chosen,
                                 .quantity = data::readWholeNumber(m_quantity->text()).value_or(1),
                                 .unitPrice = data::readAmount(m_price->text()),
                                 .serial = m_serial->text()};
    accept();
}

} // namespace larkmend::billing
