/*
 * Edits one part line of a job in place and lets the user pick its part from a searchable list.
 * The row works on its own copy of the part: typing or ticking writes straight into it and emits
 * changed(), while a pick runs through pickPart() to choose(), which sets name and price together.
 * The picked name is kept beside the part, and showChoice() derives from it what the part field
 * shows and whether the custom name is visible. The list dialog is built by a free coroutine that
 * needs no row.
 */
#include "jobs/job_part_row.h"

#include "data/money.h"
#include "jobs/job_rules.h"
#include "parties/client_rules.h"
#include "ui/icons.h"
#include "ui/picker_field.h"
#include "ui/searchable_list_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace larkmend::jobs {

const QString JobPartRow::kOthers = QStringLiteral("Others");

namespace {

// The first match wins when two products share a name. The pointer leads into the caller's list,
// so it must not be kept once that list is replaced.
const data::Product* productNamed(const QList<data::Product>& products, const QString& name)
{
    const auto found = std::find_if(products.cbegin(), products.cend(),
                                    [&name](const data::Product& product) { return product.name == name; });
    return found == products.cend() ? nullptr : &*found;
}

} // namespace

JobPartRow::JobPartRow(data::ConsumedPart part, QList<data::Product> products, QList<data::Purchase> purchases,
                       QWidget* parent)
    : QFrame(parent)
    , m_part(std::move(part))
    , m_products(std::move(products))
    , m_purchases(std::move(purchases))
    , m_partField(new ui::PickerField(QStringLiteral("Select Part"), this))
    , m_customName(new ui::TextField(QStringLiteral("Custom Part Name"), this))
    , m_quantity(new ui::TextField(QStringLiteral("Qty"), this))
    , m_price(new ui::TextField(QStringLiteral("Price"), this))
    , m_billable(new QCheckBox(this))
    , m_remove(new QToolButton(this))
{
    setObjectName(QStringLiteral("jobPartRow"));
    setProperty("card", true);
    // Reads the members, since the parameters have been moved from. A stored name missing from the
    // products counts as custom; an empty one leaves nothing chosen.
    if (!m_part.part.isEmpty())
        m_chosen = productNamed(m_products, m_part.part) ? m_part.part : kOthers;
    m_customName->setText(m_part.part);
    m_quantity->setText(QString::number(m_part.qty));
    m_price->setText(data::decimalText(m_part.price));
    m_billable->setChecked(m_part.isBillable);
    m_remove->setObjectName(QStringLiteral("removePart"));
    m_remove->setIcon(ui::glyphIcon(ui::Glyph::Delete, ui::Theme::error));
    m_remove->setToolTip(QStringLiteral("Remove Part"));
    m_remove->setAutoRaise(true);

    // Connected after the fields are filled: the check box's toggled() would otherwise report the
    // initial value as a change. The text fields use textEdited(), which setText() does not raise.
    connect(m_partField, &ui::PickerField::pickRequested, this, [this] { pickPart(); });
    connect(m_customName->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_part.part = text;
        emit changed();
    });
    connect(m_quantity->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_part.qty = data::readQuantity(text);
        emit changed();
    });
    connect(m_price->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_part.price = data::readAmount(text);
        emit changed();
    });
    connect(m_billable, &QCheckBox::toggled, this, [this](bool billable) {
        m_part.isBillable = billable;
        emit changed();
    });
    // The row only asks to be removed; it neither hides nor deletes itself.
    connect(m_remove, &QToolButton::clicked, this, &JobPartRow::removeRequested);

    auto* billableLabel = new QLabel(QStringLiteral("Billable"));
    billableLabel->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* billableBox = new QWidget(this);
    auto* billable = new QVBoxLayout(billableBox);
    billable->setContentsMargins(0, 0, 0, 0);
    billable->setSpacing(2);
    billable->addWidget(billableLabel, 0, Qt::AlignHCenter);
    billable->addWidget(m_billable, 0, Qt::AlignHCenter);
    auto* partColumn = new QVBoxLayout;
    partColumn->addWidget(m_partField);
    partColumn->addWidget(m_customName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->addLayout(partColumn, 3);
    // Top alignment keeps these fields level with the part field when the custom name appears
    // below it.
    layout->addWidget(m_quantity, 1, Qt::AlignTop);
    layout->addWidget(m_price, 1, Qt::AlignTop);
    layout->addWidget(billableBox, 0, Qt::AlignTop);
    layout->addWidget(m_remove, 0, Qt::AlignTop);
    showChoice();
}

// Leaves the part and its price alone and emits nothing. A chosen product absent from the new list
// blanks the field, but the choice is remembered and shows again if a later list has it.
void JobPartRow::setProducts(QList<data::Product> products, QList<data::Purchase> purchases)
{
    m_products = std::move(products);
    m_purchases = std::move(purchases);
    showChoice();
}

void JobPartRow::showChoice()
{
    const bool shown = m_chosen && (*m_chosen == kOthers || productNamed(m_products, *m_chosen));
    m_partField->setValue(shown ? *m_chosen : QString());
    m_customName->setVisible(m_chosen == kOthers);
}

void JobPartRow::choose(const QString& name)
{
    // Quantity and billable survive a new choice. A name found in neither branch, possible when
    // the products changed while the dialog was open, leaves the part's name and price as they
    // were.
    m_chosen = name;
    if (name == kOthers) {
        m_part.part.clear();
        m_part.price = 0.0;
    } else if (const data::Product* product = productNamed(m_products, name)) {
        m_part.part = product->name;
        m_part.price = partUnitPrice(*product, m_purchases);
    }
    m_customName->setText(m_part.part);
    m_price->setText(data::decimalText(m_part.price));
    showChoice();
    emit changed();
}

QCoro::Task<void> JobPartRow::pickPart()
{
    // The row can be deleted while the dialog is open, so no member may be touched after the await
    // until this pointer is checked.
    QPointer<JobPartRow> self(this);
    auto picking = pickPartName(this, m_products, m_chosen.value_or(QString()));
    const std::optional<QString> name = co_await picking;
    if (self && name)
        choose(*name);
}

// Takes its arguments by value because they must outlive the suspension: the product list is read
// again after the dialog closes.
QCoro::Task<std::optional<QString>> pickPartName(QWidget* parent, QList<data::Product> products, QString chosen)
{
    ui::SearchableList list{.title = QStringLiteral("Select Part"),
                            .searchHint = QStringLiteral("Search part by name..."),
                            .emptyText = QStringLiteral("No parts found.")};
    // Items, details and search texts are parallel lists, so each row appends once to all three.
    list.items.append(QStringLiteral("Others / Custom Part"));
    // Every row is as tall as a product's three lines.
    list.details.append(QStringLiteral("Enter a custom part name manually\n"));
    list.searchTexts.append(QStringLiteral("others"));
    // The custom row is preselected by index, as its label differs from kOthers; a product is
    // preselected by name.
    int selectedRow = chosen == JobPartRow::kOthers ? 0 : -1;
    for (const data::Product& product : std::as_const(products)) {
        list.items.append(product.name);
        list.details.append(product.description + QLatin1Char('\n') + QStringLiteral("Price: ₹") +
                            data::amountText(product.price) + QStringLiteral(" | Stock: ") +
                            QString::number(product.stock));
        list.searchTexts.append(product.name + QLatin1Char('\n') + product.description);
    }
    if (selectedRow < 0)
        list.selected = chosen;
    list.selectedRow = selectedRow;
    auto picking = ui::pickRowFromList(parent, std::move(list));
    const std::optional<int> row = co_await picking;
    if (!row)
        co_return std::nullopt;
    if (*row == 0)
        co_return JobPartRow::kOthers;
    // Row 0 is the custom entry, so products are shifted by one: row 3 is products.at(2).
    co_return products.at(*row - 1).name;
}

} // namespace larkmend::jobs
