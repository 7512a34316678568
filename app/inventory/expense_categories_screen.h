#pragma once

#include "platform/sqlite/row.h"
#include "shell/app_scope.h"

#include <QCoroTask>
#include <QWidget>

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace larkmend::inventory {

// The company's expense categories: a list with rename and delete on each line, and a floating button that
// adds one. A category that expenses are recorded under is not deleted; the message says why.
class ExpenseCategoriesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseCategoriesScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    QCoro::Task<void> addCategory();
    QCoro::Task<void> renameCategory(sqlite::Row category);
    QCoro::Task<void> deleteCategory(sqlite::Row category);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Runs the write with the add button disabled, then says how it went.
    QCoro::Task<void> write(QCoro::Task<void> writing, QString success, QString failurePrefix);

    shell::SessionState& m_session;
    data::ExpensesState* m_expenses;
    bool m_started = false;
    QStackedWidget* m_body;
    QListWidget* m_list;
    QPushButton* m_addButton;
};

// Asks for a category name in a dialog; none when cancelled. Save with a name that is empty after trimming
// does nothing. The name comes back trimmed.
QCoro::Task<std::optional<QString>> askCategoryName(QWidget* parent, QString title, QString saveLabel, QString name);

} // namespace larkmend::inventory
