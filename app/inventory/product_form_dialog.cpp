/*
 * Lays out the product form, fills it from a product or with starting values, and turns the typed
 * texts into checked values. The Save button and Enter in a text field both lead to save(), which
 * gathers the texts with input() and hands them to readProductForm. A problem is shown and the
 * dialog stays open; otherwise the values are kept in m_values and the dialog is accepted. The
 * opener reads them after that and adds the id and the company itself, as the form carries
 * neither.
 */
#include "inventory/product_form_dialog.h"

#include "data/money.h"
#include "inventory/entry_choice.h"
#include "ui/dialog_parts.h"
#include "ui/drop_down_field.h"
#include "ui/form.h"
#include "ui/message_bar.h"
#include "ui/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace larkmend::inventory {

ProductFormDialog::ProductFormDialog(const QList<data::Category>& categories, const QList<data::Location>& locations,
                                     const std::optional<data::Product>& product, qint64 openingStock, QWidget* parent)
    : QDialog(parent)
    , m_name(new ui::TextField(QStringLiteral("Product Name")))
    , m_description(new ui::TextField(QStringLiteral("Description (optional)")))
    , m_price(new ui::TextField(QStringLiteral("Selling Price (₹)")))
    , m_minQtyAlert(new ui::TextField(QStringLiteral("Min Qty Alert")))
    , m_openingStock(new ui::TextField(QStringLiteral("Opening Stock")))
    , m_hsnCode(new ui::TextField(QStringLiteral("HSN Code *")))
    , m_category(new ui::DropDownField(QStringLiteral("Category (optional)")))
    , m_location(new ui::DropDownField(QStringLiteral("Location / Rack (optional)")))
{
    const QString title = product ? QStringLiteral("Edit Product / Part") : QStringLiteral("Add New Product / Part");
    setWindowTitle(title);
    setMinimumWidth(420);

    // The hints only suggest a keyboard to the input method and do not reject other characters, so
    // the numbers still have to be checked on saving.
    m_price->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_minQtyAlert->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_openingStock->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);

    // The opening stock is passed in separately because it is not read from the product, whose own
    // stock is a different figure. A new product starts both whole numbers at 0, while the price
    // stays blank and has to be typed.
    if (product) {
        m_name->setText(product->name);
        m_description->setText(product->description);
        m_price->setText(data::decimalText(product->price));
        m_hsnCode->setText(product->hsnCode);
        m_minQtyAlert->setText(QString::number(product->minQtyAlert));
        m_openingStock->setText(QString::number(openingStock));
    } else {
        m_minQtyAlert->setText(QStringLiteral("0"));
        m_openingStock->setText(QStringLiteral("0"));
    }
    fillEntryChoice(m_category->comboBox(), QStringLiteral("None"), categories,
                    product ? product->categoryId : std::nullopt);
    fillEntryChoice(m_location->comboBox(), QStringLiteral("None"), locations,
                    product ? product->locationId : std::nullopt);

    QLabel* heading = ui::headingLabel(title);

    auto* fields = new QWidget;
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* field : std::initializer_list<QWidget*>{m_name, m_description, m_price, m_minQtyAlert, m_openingStock,
                                                          m_hsnCode, m_category, m_location})
        fieldLayout->addWidget(field);
    // Only the fields scroll. The heading and the buttons sit outside the scroll area, so Save
    // stays in reach on a short screen, and the stretch of 1 below gives spare height to the
    // fields.
    auto* scroll = new QScrollArea;
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    const ui::DialogButtons buttons = ui::dialogButtons(this, QStringLiteral("Save Product"));
    connect(buttons.save, &QPushButton::clicked, this, &ProductFormDialog::save);
    // Enter in a field saves, as the button does.
    for (ui::TextField* field : {m_name, m_description, m_price, m_minQtyAlert, m_openingStock, m_hsnCode})
        connect(field, &ui::FormField::submitRequested, this, &ProductFormDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons.row);
    resize(460, 640);
    m_name->focusInput();
}

ProductFormInput ProductFormDialog::input() const
{
    // The texts are passed on untouched; trimming and number reading belong to readProductForm, so
    // the rules hold without a dialog.
    return ProductFormInput{
        .name = m_name->text(),
        .description = m_description->text(),
        .price = m_price->text(),
        .minQtyAlert = m_minQtyAlert->text(),
        .openingStock = m_openingStock->text(),
        .hsnCode = m_hsnCode->text(),
        .categoryId = chosenEntry(m_category->comboBox()),
        .locationId = chosenEntry(m_location->comboBox()),
    };
}

void ProductFormDialog::save()
{
    auto read = readProductForm(input());
    if (const QString* problem = std::get_if<QString>(&read)) {
        ui::showMessage(this, *problem, ui::Tone::Failure);
        return;
    }
    // Filled before accept(), since accepting ends the dialog and its opener then reads values().
    m_values = std::get<ProductFormValues>(std::move(read));
    accept();
}

} // namespace larkmend::inventory
