/*
 * Provides the dialogs the bill editor asks through. askLineItem() puts a product field into the
 * shared line dialog, waits for it and turns the typed texts into a line. LoadChoiceDialog lists
 * stored documents and reports back a row number, not a document, so its caller must keep the list
 * the choices were built from, in the same order.
 */
#include "billing/bill_editor_dialogs.h"

#include "billing/bill_arithmetic.h"
#include "billing/product_selector_field.h"
#include "data/money.h"
#include "ui/dialog_title_row.h"
#include "ui/icons.h"
#include "ui/line_item_dialog.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::billing {

namespace {

constexpr int kDialogWidth = 500;
constexpr int kLoadDialogHeight = 500;

// The shared frame of a dialog: it sets the window title, caps the width and puts the title row on
// top. The column returned belongs to the dialog as its layout.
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

// A tile of the list: the title in bold over the subtitle in grey, drawn without a widget per row, so a long
// list opens at once.
class TitleSubtitleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // The style draws the background, selection and hover without the text, which is then
        // painted by hand in two fonts.
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        // Title and subtitle travel in one item text split at the line break, so a title must not
        // hold one itself. value() gives an empty string when a part is missing.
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
        // Two text lines plus 22 pixels: 16 are the margins paint() takes off above and below, and
        // 6 stay between the lines. A font 16 high gives 54.
        return {option.rect.width(), option.fontMetrics.height() * 2 + 22};
    }
};

} // namespace

QCoro::Task<std::optional<InvoiceEditorLine>> askLineItem(QWidget* parent, QString title, QList<data::Product> products)
{
    auto* product = new ProductSelectorField;
    product->setProducts(std::move(products));
    // The predicate tells the dialog whether a product is chosen. The line built at the end reads
    // the product without asking again, so it relies on texts coming back only when there is one.
    auto* dialog = new ui::LineItemDialog(
        title, product, [product] { return product->product().has_value(); }, parent);
    QObject::connect(product, &ProductSelectorField::productChosen, dialog, [product, dialog] {
        if (const std::optional<data::Product> chosen = product->product())
            dialog->setPriceText(data::amountText(chosen->price));
    });
    // The field may be destroyed while the dialog is awaited; the guard then turns null and the
    // answer counts as cancelled.
    const QPointer<ProductSelectorField> guard(product);
    auto asking = ui::askLineItemTexts(dialog);
    const std::optional<ui::LineItemTexts> texts = co_await asking;
    if (!texts || !guard)
        co_return std::nullopt;
    co_return InvoiceEditorLine{.product = *guard->product(),
                                .quantity = data::readQuantity(texts->quantity),
                                .unitPrice = data::readAmount(texts->price),
                                .serial = texts->serial};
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
    // With uniform sizes the view measures one row for all, which keeps a long list quick; rows
    // with a button are measured singly.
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
        // The row is fixed when the tile is built and matches the position in `choices`, as no row
        // is removed while the dialog is open.
        connect(remove, &QToolButton::clicked, this, [this, row, remove] { emit deleteRequested(row, remove); });
        layout->addWidget(remove);
        m_list->setItemWidget(item, tile);
    }
    // The row is stored before accept(), so the caller can read it once the dialog has finished;
    // closing it otherwise leaves -1.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_chosenRow = m_list->row(item);
        accept();
    });
}

} // namespace larkmend::billing
