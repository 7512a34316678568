/*
 * Lists the current company's expense categories and lets the user add, rename and delete them.
 * The rows live in ExpensesState, whose changed signal makes refresh() rebuild the list, so the
 * actions do not edit the list themselves. An action reads the company id, asks for a name where
 * it needs one, and passes its write to write(), which awaits the outcome and restores the list
 * after a failure.
 */
#include "inventory/expense_categories_screen.h"

#include "data/expenses_state.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/dialog_parts.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/progress_circle.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace larkmend::inventory {

namespace {

// Initialising this constant registers the screen for its page, so that happens as the program
// starts, without a call from elsewhere.
const bool expenseCategoriesScreenRegistered =
    shell::registerPageScreen(shell::page::expenseCategories, &shell::makeScreen<ExpenseCategoriesScreen>);

QString nameOf(const sqlite::Row& category)
{
    return category.value(QStringLiteral("name")).toString();
}

} // namespace

// Yields the trimmed name, or none when the dialog is cancelled or disappears. The strings are
// taken by value so that the coroutine owns them.
QCoro::Task<std::optional<QString>> askCategoryName(QWidget* parent, QString title, QString saveLabel, QString name)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    QLabel* heading = ui::headingLabel(title);
    auto* field = new ui::TextField(QStringLiteral("Category Name"), dialog);
    field->setText(name);
    const ui::DialogButtons buttons = ui::dialogButtons(dialog, saveLabel);
    // Shared by the Save button and the field's own submit signal. A name of spaces alone leaves
    // the dialog open, while " Rent " is accepted and returned as "Rent".
    const auto submit = [dialog, field] {
        if (!field->text().trimmed().isEmpty())
            dialog->accept();
    };
    QObject::connect(buttons.save, &QPushButton::clicked, dialog, submit);
    QObject::connect(field, &ui::FormField::submitRequested, dialog, submit);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(heading);
    layout->addWidget(field);
    layout->addLayout(buttons.row);

    // The field is a child of the dialog and can be deleted with it during the wait, for instance
    // when the parent goes away, so it is read afterwards only through this pointer.
    const QPointer<ui::TextField> typed(field);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (result != QDialog::Accepted || !typed)
        co_return std::nullopt;
    co_return typed->text().trimmed();
}

// m_body and m_list get their parents when they are added to the layout and the stack. m_addButton
// is given its parent directly because it is in no layout: it floats over the body, and
// resizeEvent() places it.
ExpenseCategoriesScreen::ExpenseCategoriesScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_expenses(&scope.expenses())
    , m_body(new QStackedWidget)
    , m_list(new QListWidget)
    , m_addButton(new QPushButton(QStringLiteral("+"), this))
{
    QLabel* title = ui::headingLabel(QStringLiteral("Expense Category"), 1.6);

    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::ProgressCircle(40), 0, Qt::AlignCenter);
    auto* empty = new QLabel(QStringLiteral("No categories found. Add one!"));
    empty->setAlignment(Qt::AlignCenter);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The order of these pages matters, as refresh() picks them by index: 0 loading, 1 empty, 2
    // the list.
    m_body->addWidget(loading);
    m_body->addWidget(empty);
    m_body->addWidget(m_list);

    QFont plusFont = m_addButton->font();
    plusFont.setPointSizeF(plusFont.pointSizeF() * 1.8);
    m_addButton->setFont(plusFont);
    m_addButton->setFixedSize(56, 56);
    m_addButton->setToolTip(QStringLiteral("Add Expense Category"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { addCategory(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->addWidget(title);
    layout->addWidget(m_body, 1);

    connect(m_expenses, &data::ExpensesState::changed, this, &ExpenseCategoriesScreen::refresh);
    // The state is shared and may have loaded before this screen was made, so the first fill
    // cannot wait for the signal.
    refresh();
}

void ExpenseCategoriesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come each time the page becomes visible again. The flag limits loading to the
    // first one; later changes arrive through the signal.
    if (m_started)
        return;
    m_started = true;
    if (const auto company = m_session.currentCompanyId())
        m_expenses->loadCategories(*company);
}

void ExpenseCategoriesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 24 from the right and bottom edges. On a page of 800 by 600 its corner is
    // at 720, 520, since the button is 56 wide and high.
    m_addButton->move(width() - m_addButton->width() - 24, height() - m_addButton->height() - 24);
    // Keeps the button above the list, which fills the same area.
    m_addButton->raise();
}

void ExpenseCategoriesScreen::refresh()
{
    const sqlite::Rows& categories = m_expenses->categories();
    // An empty result counts as "no categories" only once loading has finished; before that the
    // progress circle is shown.
    m_body->setCurrentIndex(!m_expenses->hasLoaded() ? 0 : categories.isEmpty() ? 1 : 2);
    // Clearing also drops the row widgets with their buttons, so a rebuild brings back Delete
    // buttons that were disabled.
    m_list->clear();
    for (const sqlite::Row& category : categories) {
        auto* item = new QListWidgetItem(m_list);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 4, 8, 4);
        auto* icon = new QLabel;
        icon->setPixmap(ui::glyphIcon(ui::Glyph::Label, ui::Theme::primary).pixmap(22, 22));
        rowLayout->addWidget(icon);
        rowLayout->addWidget(new QLabel(nameOf(category)), 1);
        auto* edit = new QPushButton(QStringLiteral("Edit"));
        edit->setProperty("variant", QStringLiteral("text"));
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setProperty("variant", QStringLiteral("text"));
        remove->setProperty("tone", QStringLiteral("danger"));
        // The row is captured by value, because the state can replace its rows while this button
        // still exists.
        connect(edit, &QPushButton::clicked, this, [this, category] { renameCategory(category); });
        connect(remove, &QPushButton::clicked, this, [this, category, remove] {
            // Stops a second click from starting another delete of the same category. The button
            // is not enabled again directly: a rebuild of the list replaces it.
            remove->setEnabled(false);
            deleteCategory(category);
        });
        rowLayout->addWidget(edit);
        rowLayout->addWidget(remove);
        // A list item does not take its size from the widget set on it, so the row's height has to
        // be passed on.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
}

// The shared last step of the three actions. After a success it leaves the list to the changed
// signal and rebuilds it only after a failure.
QCoro::Task<void> ExpenseCategoriesScreen::write(QCoro::Task<void> writing, QString success, QString failurePrefix)
{
    QPointer<ExpenseCategoriesScreen> self(this);
    auto reporting = ui::awaitWrite(this, {m_addButton}, std::move(writing),
                                    {.success = std::move(success), .failure = std::move(failurePrefix)});
    const bool written = co_await reporting;
    // A refused delete leaves the list as it was; its button comes back.
    if (self && !written)
        refresh();
}

QCoro::Task<void> ExpenseCategoriesScreen::addCategory()
{
    QPointer<ExpenseCategoriesScreen> self(this);
    // Read before the dialog opens, so the category goes to the company that was current at the
    // click, even if the session changes while the user types.
    const auto company = m_session.currentCompanyId();
    if (!company || !m_addButton->isEnabled())
        co_return;
    auto asking = askCategoryName(this, QStringLiteral("Add Expense Category"), QStringLiteral("Save"), QString());
    const std::optional<QString> name = co_await asking;
    // The page may have been closed during the question, and m_expenses is reached through it, so
    // this test must come before the write.
    if (!self || !name)
        co_return;
    auto writing = write(m_expenses->addCategory(*company, *name), QStringLiteral("Category '%1' added").arg(*name),
                         QStringLiteral("Could not add the category: "));
    co_await writing;
}

// Takes the row by value because a refresh during the dialog can destroy the button and the lambda
// that holds the original.
QCoro::Task<void> ExpenseCategoriesScreen::renameCategory(sqlite::Row category)
{
    QPointer<ExpenseCategoriesScreen> self(this);
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    // The dialog starts with the present name. Confirming it unchanged still performs the write,
    // as the two names are not compared.
    auto asking =
        askCategoryName(this, QStringLiteral("Edit Expense Category"), QStringLiteral("Update"), nameOf(category));
    const std::optional<QString> name = co_await asking;
    if (!self || !name)
        co_return;
    const data::Id<data::ExpenseCategory> id(category.value(QStringLiteral("id")).toLongLong());
    auto writing =
        write(m_expenses->renameCategory(*company, id, *name), QStringLiteral("Category renamed to '%1'").arg(*name),
              QStringLiteral("Could not rename the category: "));
    co_await writing;
}

// Deletes without asking first. Nothing suspends before the members are last used, so no guard for
// a closed page is needed here.
QCoro::Task<void> ExpenseCategoriesScreen::deleteCategory(sqlite::Row category)
{
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    const data::Id<data::ExpenseCategory> id(category.value(QStringLiteral("id")).toLongLong());
    // The message takes the name from this copy of the row, which stays valid after the category
    // has left the list.
    auto writing =
        write(m_expenses->deleteCategory(*company, id), QStringLiteral("Category '%1' deleted").arg(nameOf(category)),
              QStringLiteral("Could not delete the category: "));
    co_await writing;
}

} // namespace larkmend::inventory
