/*
 * Takes a new product's few fields, checks them, adds the product to the business data and keeps
 * the result for the caller. A click on the save button runs save, which gathers the fields, has
 * the product form rules judge them and passes the product to store. store adds it and puts the
 * record into m_product; only once that write has succeeded does save accept the dialog. Both are
 * coroutines that may resume after the dialog is gone, so each holds a QPointer and looks at it
 * before touching members after a wait.
 */
#include "inventory/quick_add_product_dialog.h"

#include "data/business_data_state.h"
#include "inventory/product_rules.h"
#include "ui/dialog_parts.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/text_field.h"
#include "ui/write_outcome.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::inventory {

namespace {

// Stands first in the category box and means no category; save counts on this one extra entry when
// it turns the box's index into a list position.
const QString kNoCategory = QStringLiteral("None");

} // namespace

QuickAddProductDialog::QuickAddProductDialog(data::BusinessDataState& businessData, qint64 companyId,
                                             const QString& name, QWidget* parent)
    : QDialog(parent)
    , m_businessData(businessData)
    , m_companyId(companyId)
    , m_name(new ui::TextField(QStringLiteral("Product Name *")))
    , m_description(new ui::TextField(QStringLiteral("Description (optional)")))
    , m_price(new ui::TextField(QStringLiteral("Selling Price (₹) *")))
    , m_minQtyAlert(new ui::TextField(QStringLiteral("Min Qty Alert")))
    , m_hsnCode(new ui::TextField(QStringLiteral("HSN Code *")))
    , m_category(new ui::DropDownField(QStringLiteral("Category (optional)")))
{
    setWindowTitle(QStringLiteral("Quick Add Product / Part"));
    setMinimumWidth(420);
    m_name->setText(name);
    m_minQtyAlert->setText(QStringLiteral("0"));
    m_price->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_minQtyAlert->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    QStringList categories{kNoCategory};
    for (const data::Category& category : businessData.allCategories())
        categories << category.name;
    m_category->setItems(categories);
    m_category->setCurrentText(kNoCategory);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::headingLabel(QStringLiteral("Quick Add Product / Part")));
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_name, m_description, m_price, m_minQtyAlert, m_hsnCode, m_category})
        layout->addWidget(field);
    const ui::DialogButtons buttons = ui::dialogButtons(this, QStringLiteral("Save Product"));
    m_save = buttons.save;
    layout->addLayout(buttons.row);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

QCoro::Task<void> QuickAddProductDialog::save()
{
    // The button is disabled while a write runs, so a second call ends here instead of adding the
    // product twice.
    if (!m_save->isEnabled())
        co_return;
    ProductFormInput input{.name = m_name->text(),
                           .description = m_description->text(),
                           .price = m_price->text(),
                           .minQtyAlert = m_minQtyAlert->text(),
                           .openingStock = QString(),
                           .hsnCode = m_hsnCode->text(),
                           .categoryId = std::nullopt,
                           .locationId = std::nullopt};
    // "None" takes index 0, so the list position is one less: index 0 gives -1 and no category,
    // index 3 gives position 2. With nothing selected the index is -1, which gives -2 and is kept
    // out by the range check too.
    const int category = m_category->comboBox()->currentIndex() - 1;
    if (category >= 0 && category < m_businessData.allCategories().size())
        input.categoryId = m_businessData.allCategories().at(category).id;
    const auto read = readProductForm(input);
    if (const auto* problem = std::get_if<QString>(&read)) {
        ui::showMessage(this, *problem, ui::Tone::Failure);
        co_return;
    }
    data::Product product = std::get<ProductFormValues>(read).product;
    product.companyId = m_companyId;
    product.name = product.name.trimmed();
    product.description = product.description.trimmed();
    QPointer<QuickAddProductDialog> self(this);
    auto storing = store(product);
    // The dialog closes once the write has succeeded, so the success message is anchored to the
    // parent, which stays.
    auto writing = ui::awaitWrite(this, {m_save}, std::move(storing),
                                  {.success = product.name + QStringLiteral(" added"),
                                   .failure = QStringLiteral("Error adding product: "),
                                   .successAnchor = parentWidget()});
    const bool stored = co_await writing;
    if (self && stored)
        accept();
}

QCoro::Task<void> QuickAddProductDialog::store(data::Product product)
{
    QPointer<QuickAddProductDialog> self(this);
    auto adding = m_businessData.addProduct(product, 0);
    const qint64 productId = co_await adding;
    // The list and m_product are both reached through the dialog, so nothing below may run once it
    // is gone.
    if (!self)
        co_return;
    // Set before the search, so the product has its id even when the list holds no entry for it.
    product.id = productId;
    // The product as listed after the reload, else as entered.
    for (const data::Product& listed : m_businessData.allProducts()) {
        if (listed.id == productId)
            product = listed;
    }
    m_product = product;
}

} // namespace larkmend::inventory
