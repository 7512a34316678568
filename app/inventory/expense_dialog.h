#pragma once

#include "platform/sqlite/row.h"
#include "ui/date_text_field.h"

#include <QDialog>

#include <optional>

namespace larkmend::ui {
class DropDownField;
} // namespace larkmend::ui

class QPlainTextEdit;

namespace larkmend::inventory {

// What the expense dialog saves.
struct ExpenseInput {
    qint64 categoryId = 0;
    double amount = 0.0;
    QString date;
    QString remarks;

    // The columns an insert or an update writes (created_at is the insert's own).
    sqlite::Row columns() const;
};

// "Record Expense" (no expense given) or "Edit Expense": a category of the list given, the amount, the day
// (typed, or chosen in the date picker that a click on the field opens) and remarks. The save button accepts
// only with a category and an amount above 0; otherwise it does nothing.
class ExpenseDialog : public QDialog {
    Q_OBJECT
public:
    ExpenseDialog(const sqlite::Rows& categories, const std::optional<sqlite::Row>& expense, QWidget* parent = nullptr);

    // Valid once accepted.
    const ExpenseInput& input() const { return m_input; }

    ui::TextField* amountField() const { return m_amount; }
    ui::DateTextField* dateField() const { return m_date; }

private:
    void save();

    ui::DropDownField* m_category;
    ui::TextField* m_amount;
    ui::DateTextField* m_date;
    QPlainTextEdit* m_remarks;
    ExpenseInput m_input;
};

} // namespace larkmend::inventory
