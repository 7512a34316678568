/*
 * Builds the form that records or edits one expense and turns its fields into column values. The
 * constructor fills the fields either from the expense given or with defaults, and both the save
 * button and a submit request from the amount field lead to save(). That method copies the fields
 * into m_input and accepts, or returns with the dialog still open. After acceptance the caller
 * reads input() and passes its columns() to the database write.
 */
#include "inventory/expense_dialog.h"

#include "data/money.h"
#include "inventory/product_rules.h"
#include "ui/date_text_field.h"
#include "ui/dialog_parts.h"
#include "ui/drop_down_field.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace larkmend::inventory {

namespace {
// Only the default date of a new expense is formatted with this, for example 2024-03-09. An edited
// expense shows its date text just as it was stored.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

sqlite::Row ExpenseInput::columns() const
{
    return sqlite::Row{{QStringLiteral("category_id"), categoryId},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("remarks"), remarks}};
}

ExpenseDialog::ExpenseDialog(const sqlite::Rows& categories, const std::optional<sqlite::Row>& expense, QWidget* parent)
    : QDialog(parent)
    , m_category(new ui::DropDownField(QStringLiteral("Expense Category")))
    , m_amount(new ui::TextField(QStringLiteral("Amount (₹)")))
    , m_date(new ui::DateTextField(QStringLiteral("Date")))
    , m_remarks(new QPlainTextEdit)
{
    const QString title = expense ? QStringLiteral("Edit Expense") : QStringLiteral("Record Expense");
    setWindowTitle(title);
    setMaximumWidth(500);

    QComboBox* combo = m_category->comboBox();
    for (const sqlite::Row& category : categories)
        combo->addItem(category.value(QStringLiteral("name")).toString(), category.value(QStringLiteral("id")));
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (expense) {
        // findData gives -1 when the expense's category is not in the list. The combo box then has
        // no selection, its current data is invalid, and save() does nothing until a category is
        // picked.
        const int index = combo->findData(expense->value(QStringLiteral("category_id")));
        combo->setCurrentIndex(index);
        m_amount->setText(data::decimalText(expense->value(QStringLiteral("amount")).toDouble()));
        m_date->setText(expense->value(QStringLiteral("date")).toString());
        m_remarks->setPlainText(expense->value(QStringLiteral("remarks")).toString());
    } else {
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        m_date->setText(QDate::currentDate().toString(kDayFormat));
    }

    QLabel* heading = ui::headingLabel(title);
    auto* remarksLabel = new QLabel(QStringLiteral("Remarks / Notes"));
    m_remarks->setFixedHeight(90);

    const ui::DialogButtons buttons =
        ui::dialogButtons(this, expense ? QStringLiteral("Update Expense") : QStringLiteral("Save Expense"));
    connect(buttons.save, &QPushButton::clicked, this, &ExpenseDialog::save);
    connect(m_amount, &ui::FormField::submitRequested, this, &ExpenseDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(m_category);
    layout->addWidget(m_amount);
    layout->addWidget(m_date);
    layout->addWidget(remarksLabel);
    layout->addWidget(m_remarks);
    layout->addLayout(buttons.row);
    resize(460, sizeHint().height());
}

void ExpenseDialog::save()
{
    const QVariant category = m_category->comboBox()->currentData();
    const double amount = data::readAmount(m_amount->text());
    if (!category.isValid() || !data::isPositiveAmount(amount))
        return;
    // The fields are copied before accept(), because accepting ends the dialog and input() is read
    // from then on.
    m_input = ExpenseInput{
        .categoryId = category.toLongLong(),
        .amount = amount,
        .date = m_date->text(),
        .remarks = m_remarks->toPlainText(),
    };
    accept();
}

} // namespace larkmend::inventory
