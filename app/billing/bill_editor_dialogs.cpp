#include "billing/bill_editor_dialogs.h"

#include "billing/bill_arithmetic.h"
#include "billing/product_selector_field.h"
#include "data/money.h"
#include "ui/dialog_parts.h"
#include "ui/dialog_title_row.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::billing {

namespace {

constexpr int kDialogWidth = 500;
constexpr int kLoadDialogHeight = 500;

QVBoxLayout* dialogColumn(QDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    dialog->setMaximumWidth(kDialogWidth);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    column->addLayout(ui::dialogTitleRow(dialog, title));
    return column;
}

ui::TextField* textField(QDialog* dialog, const QString& label, const QString& text)
{
    auto* field = new ui::TextField(label, dialog);
    field->setText(text);
    return field;
}

// A tile of the list: the title in bold over the subtitle in grey, drawn without a widget per row, so a long
// list opens at once.
class TitleSubtitleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        const QStringList lines = index.data().toString().split(QLatin1Char('\n'));
        const QRect area = option.rect.adjusted(12, 8, -12, -8);
        painter->save();
        painter->setFont(ui::boldFont(option.font));
        painter->setPen(ui::Theme::text);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, lines.value(0));
        painter->setFont(option.font);
        painter->setPen(ui::Theme::mutedText);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom, lines.value(1));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), option.fontMetrics.height() * 2 + 22};
    }
};

} // namespace

QCoro::Task<std::optional<InvoiceEditorLine>> askBillItem(QWidget* parent, QList<data::Product> products)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("addBillItem"));
    dialog->resize(kDialogWidth, dialog->sizeHint().height());
    QVBoxLayout* column = dialogColumn(dialog, QStringLiteral("Add Item to Bill"));
    auto* product = new ProductSelectorField(dialog);
    product->setProducts(std::move(products));
    ui::TextField* quantity = textField(dialog, QStringLiteral("Quantity"), QStringLiteral("1"));
    ui::TextField* price = textField(dialog, QStringLiteral("Price (₹)"), QString());
    ui::TextField* serial = textField(dialog, QStringLiteral("Serial No (optional)"), QString());
    for (QWidget* field : {static_cast<QWidget*>(product), static_cast<QWidget*>(quantity),
                           static_cast<QWidget*>(price), static_cast<QWidget*>(serial)})
        column->addWidget(field);
    const ui::DialogButtons buttons = ui::dialogButtons(dialog, QStringLiteral("Add"));
    column->addLayout(buttons.row);

    QObject::connect(product, &ProductSelectorField::productChosen, dialog, [product, price] {
        if (const std::optional<data::Product> chosen = product->product())
            price->setText(data::amountText(chosen->price));
    });
    QObject::connect(buttons.save, &QPushButton::clicked, dialog, [dialog, product, quantity, price] {
        if (!product->product() || quantity->text().isEmpty() || price->text().isEmpty()) {
            ui::showMessage(dialog, QStringLiteral("Please select a product and enter quantity & price"),
                            ui::Tone::Failure);
            return;
        }
        dialog->accept();
    });

    QPointer<QDialog> guard(dialog);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return InvoiceEditorLine{.product = *product->product(),
                                .quantity = data::readQuantity(quantity->text()),
                                .unitPrice = data::readAmount(price->text()),
                                .serial = serial->text()};
}

QCoro::Task<std::optional<LineEditTexts>> askLineEdit(QWidget* parent, InvoiceEditorLine line)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("editBillLine"));
    dialog->resize(kDialogWidth * 4 / 5, dialog->sizeHint().height());
    QVBoxLayout* column = dialogColumn(dialog, QStringLiteral("Edit ") + line.product.name);
    ui::TextField* serial = textField(dialog, QStringLiteral("Serial No / SKU"), line.serial);
    ui::TextField* quantity = textField(dialog, QStringLiteral("Quantity"), QString::number(line.quantity));
    ui::TextField* price = textField(dialog, QStringLiteral("Unit Price"), data::decimalText(line.unitPrice));
    column->addWidget(serial);
    column->addWidget(quantity);
    column->addWidget(price);
    const ui::DialogButtons buttons = ui::dialogButtons(dialog, QStringLiteral("Save"));
    column->addLayout(buttons.row);
    QObject::connect(buttons.save, &QPushButton::clicked, dialog, &QDialog::accept);

    QPointer<QDialog> guard(dialog);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return LineEditTexts{serial->text(), quantity->text(), price->text()};
}

LoadChoiceDialog::LoadChoiceDialog(const QString& title, const QList<LoadChoice>& choices, bool deletable,
                                   QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("loadChoice"));
    QVBoxLayout* column = dialogColumn(this, title);
    setMaximumHeight(kLoadDialogHeight);
    resize(kDialogWidth, kLoadDialogHeight);
    m_list->setObjectName(QStringLiteral("choices"));
    column->addWidget(m_list, 1);

    m_list->setItemDelegate(new TitleSubtitleDelegate(m_list));
    m_list->setUniformItemSizes(!deletable);
    for (int row = 0; row < choices.size(); ++row) {
        const LoadChoice& choice = choices.at(row);
        auto* item = new QListWidgetItem(choice.title + QLatin1Char('\n') + choice.subtitle, m_list);
        if (!deletable)
            continue;
        // A delete button at the end of the tile; the delegate still draws the texts.
        auto* tile = new QWidget(m_list);
        auto* layout = new QHBoxLayout(tile);
        layout->setContentsMargins(12, 8, 8, 8);
        layout->addStretch();
        QToolButton* remove =
            ui::glyphButton(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete Draft"), tile);
        connect(remove, &QToolButton::clicked, this, [this, row, remove] { emit deleteRequested(row, remove); });
        layout->addWidget(remove);
        m_list->setItemWidget(item, tile);
    }
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_chosenRow = m_list->row(item);
        accept();
    });
}

} // namespace larkmend::billing
