#include "billing/quotation_item_dialogs.h"

#include "inventory/dialog_parts.h"
#include "inventory/product_rules.h"
#include "ui/dialog_title_row.h"
#include "ui/searchable_list_dialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace larkmend::billing {

namespace {

QCoro::Task<std::optional<data::Product>> pickProduct(QWidget* parent, QList<data::Product> products,
                                                      ui::SearchableList list)
{
    auto picking = ui::pickRowFromList(parent, std::move(list));
    const std::optional<int> row = co_await picking;
    if (!row || *row < 0 || *row >= products.size())
        co_return std::nullopt;
    co_return products.at(*row);
}

} // namespace

QCoro::Task<std::optional<data::Product>> pickQuotationProduct(QWidget* parent, QList<data::Product> products)
{
    ui::SearchableList list{.title = QStringLiteral("Select Product / Part"),
                            .searchHint = QStringLiteral("Search Product / Part..."),
                            .emptyText = QStringLiteral("No matches found")};
    for (const data::Product& product : products) {
        list.items << product.name;
        list.details
            << QStringLiteral("Stock: %1 | Price: %2").arg(product.stock).arg(inventory::rupeeAmount(product.price));
        list.searchTexts << product.name + QLatin1Char('\n') + product.description;
    }
    auto picking = pickProduct(parent, std::move(products), std::move(list));
    co_return co_await picking;
}

QCoro::Task<std::optional<data::Product>> pickScannedProduct(QWidget* parent, QList<data::Product> matches)
{
    ui::SearchableList list{.title = QStringLiteral("Select Product"),
                            .searchHint = QStringLiteral("Search Product..."),
                            .emptyText = QStringLiteral("No matches found")};
    for (const data::Product& product : matches) {
        list.items << product.name;
        list.details
            << QStringLiteral("Price: %1 | Stock: %2").arg(inventory::rupeeAmount(product.price)).arg(product.stock);
    }
    auto picking = pickProduct(parent, std::move(matches), std::move(list));
    co_return co_await picking;
}

EditLineDialog::EditLineDialog(const QuotationEditorLine& line, QWidget* parent)
    : QDialog(parent)
    , m_line(line)
    , m_serial(new QLineEdit(line.serial))
    , m_quantity(new QLineEdit(QString::number(line.quantity)))
    , m_price(new QLineEdit(inventory::decimalInputText(line.unitPrice)))
{
    setObjectName(QStringLiteral("editLineDialog"));
    setWindowTitle(QStringLiteral("Edit ") + line.product.name);
    setMaximumWidth(500);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serial No / SKU"), m_serial);
    form->addRow(QStringLiteral("Quantity"), m_quantity);
    form->addRow(QStringLiteral("Unit Price"), m_price);
    const inventory::DialogButtons buttons = inventory::dialogButtons(this, QStringLiteral("Save"));
    connect(buttons.save, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ui::dialogTitleRow(this, QStringLiteral("Edit ") + line.product.name));
    layout->addLayout(form);
    layout->addLayout(buttons.row);
}

QuotationEditorLine EditLineDialog::editedLine() const
{
    QuotationEditorLine line = m_line;
    line.serial = m_serial->text().trimmed();
    if (const std::optional<qint64> quantity = readWholeNumber(m_quantity->text()))
        line.quantity = *quantity;
    bool ok = false;
    const double price = m_price->text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(price))
        line.unitPrice = price;
    return line;
}

} // namespace larkmend::billing
