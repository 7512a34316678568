/*
 * Builds the add and edit dialogs for one line from the same three text fields and awaits their
 * outcome. Both public constructors delegate to the private one, which makes the fields and the
 * title, then fill the fields and call addFields to lay them out over the buttons.
 * askLineItemTexts shows a finished dialog and reads the texts after it closes.
 */
#include "ui/line_item_dialog.h"

#include "ui/dialog_parts.h"
#include "ui/dialog_title_row.h"
#include "ui/message_bar.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::ui {

namespace {

constexpr int kDialogWidth = 500;
constexpr int kEditDialogWidth = 400;

} // namespace

// Creates the fields but does not lay them out, because their order differs between the dialogs. A
// constructor that delegates here has to call addFields afterwards.
LineItemDialog::LineItemDialog(const QString& title, const QString& serialLabel, const QString& priceLabel,
                               QWidget* parent)
    : QDialog(parent)
    , m_serial(new TextField(serialLabel, this))
    , m_quantity(new TextField(QStringLiteral("Quantity"), this))
    , m_price(new TextField(priceLabel, this))
{
    setWindowTitle(title);
    setMaximumWidth(kDialogWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    column->addLayout(dialogTitleRow(this, title));
}

LineItemDialog::LineItemDialog(const QString& title, QWidget* productField, std::function<bool()> hasProduct,
                               QWidget* parent)
    : LineItemDialog(title, QStringLiteral("Serial No (optional)"), QStringLiteral("Price (₹)"), parent)
{
    setObjectName(QStringLiteral("addLineItem"));
    m_quantity->setText(QStringLiteral("1"));
    // The dialog owns the product field from here and destroys it with itself.
    productField->setParent(this);
    layout()->addWidget(productField);
    QPushButton* add = addFields({m_quantity, m_price, m_serial}, QStringLiteral("Add"));
    // Sized after addFields, so that the height hint counts the fields and buttons.
    resize(kDialogWidth, sizeHint().height());
    // hasProduct is stored in the connection and asked at each click, so whatever it captures has
    // to live as long as the dialog.
    connect(add, &QPushButton::clicked, this, [this, hasProduct = std::move(hasProduct)] {
        // Only emptiness is tested here; the numbers are not parsed, and the optional serial is
        // left out of the test.
        if (!hasProduct() || m_quantity->text().isEmpty() || m_price->text().isEmpty()) {
            showMessage(this, QStringLiteral("Please select a product and enter quantity & price"), Tone::Failure);
            return;
        }
        accept();
    });
}

LineItemDialog::LineItemDialog(const QString& productName, const LineItemTexts& line, QWidget* parent)
    : LineItemDialog(QStringLiteral("Edit ") + productName, QStringLiteral("Serial No / SKU"),
                     QStringLiteral("Unit Price"), parent)
{
    setObjectName(QStringLiteral("editLineItem"));
    m_serial->setText(line.serial);
    m_quantity->setText(line.quantity);
    m_price->setText(line.price);
    QPushButton* save = addFields({m_serial, m_quantity, m_price}, QStringLiteral("Save"));
    resize(kEditDialogWidth, sizeHint().height());
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

// Appends below what the column already holds: the title row, and in the add dialog the product
// field too.
QPushButton* LineItemDialog::addFields(const QList<TextField*>& fields, const QString& action)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    for (TextField* field : fields)
        column->addWidget(field);
    const DialogButtons buttons = dialogButtons(this, action);
    column->addLayout(buttons.row);
    return buttons.save;
}

LineItemTexts LineItemDialog::texts() const
{
    return {.serial = m_serial->text(), .quantity = m_quantity->text(), .price = m_price->text()};
}

void LineItemDialog::setPriceText(const QString& text)
{
    m_price->setText(text);
}

QCoro::Task<std::optional<LineItemTexts>> askLineItemTexts(LineItemDialog* dialog)
{
    // Taken before the wait, since the dialog can be deleted while it is open. The texts are read
    // from the live fields afterwards, so a deleted dialog answers none even if it was accepted.
    const QPointer<LineItemDialog> guard(dialog);
    auto showing = showDialog(dialog);
    const int result = co_await showing;
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->texts();
}

} // namespace larkmend::ui
