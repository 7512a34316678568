/*
 * Fills in the texts and rows of a searchable list for states, and opens that list in a coroutine
 * that ends with the picked name, or with none.
 */
#include "ui/state_search_dialog.h"

namespace larkmend::ui {

namespace {

SearchableList stateList(const QStringList& names, const QString& selected)
{
    return {.title = QStringLiteral("Select State"),
            .searchHint = QStringLiteral("Search state..."),
            .emptyText = QStringLiteral("No states match search query"),
            .items = names,
            .selected = selected};
}

} // namespace

StateSearchDialog::StateSearchDialog(const QStringList& names, const QString& selected, QWidget* parent)
    : SearchableListDialog(stateList(names, selected), parent)
{
}

// Takes both texts by value, so the coroutine keeps its own copies whatever the caller does
// meanwhile.
QCoro::Task<std::optional<QString>> pickState(QWidget* parent, QStringList names, QString selected)
{
    auto picking = pickFromList(new StateSearchDialog(names, selected, parent));
    co_return co_await picking;
}

} // namespace larkmend::ui
