#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;

namespace larkmend::ui {

// What a searchable list shows: its texts and the items, of which `selected` (when among them) is marked.
struct SearchableList {
    QString title;
    QString searchHint;
    // Shown in place of the list while the search leaves no item.
    QString emptyText;
    QStringList items;
    QString selected;
    // Optional, one per item: a second line shown under the item.
    QStringList details;
    // Optional, one per item: the text a search looks in, in place of the item itself.
    QStringList searchTexts;
    // Marks the item at this position in place of the items equal to `selected`, for lists whose items may
    // share a text (-1: mark by `selected`).
    int selectedRow = -1;
};

// A list to choose one item from, with a search box over it: the box takes the keyboard focus, and every
// change of its text leaves the items whose search text contains it, letter case ignored, in their order. A
// click on an item chooses it and closes the dialog, as do Enter on the current item (moved with the arrows from
// the search box) or on the only item shown; Escape or the close button close it without a choice. The widget
// that had the focus when it opened gets it back.
//
// A list too long to hold is given by a query instead (searchByQuery): the dialog then filters nothing itself but
// asks for the rows of the search text a moment after its last change (searchRequested) and for the rows after the
// last one when the list is scrolled to its end (endReached); its owner answers with showRows and appendRows. Enter
// typed before the rows of the search text have come asks for them at once and picks once they have.
class SearchableListDialog : public QDialog {
    Q_OBJECT
public:
    SearchableListDialog(const SearchableList& list, QWidget* parent = nullptr);

    // The rows of a list given by a query: `rows`' items, details and marked row in place of those shown.
    void showRows(const SearchableList& rows);
    // The same, after those shown: rows further down the same search.
    void appendRows(const SearchableList& rows);

    // The item chosen, empty until one is.
    QString chosen() const { return m_chosen; }
    // Its position in the list's items, -1 until one is chosen.
    int chosenRow() const { return m_chosenRow; }

    void done(int result) override;

signals:
    // The rows of this search are wanted (a list given by a query only).
    void searchRequested(const QString& text);
    // The rows after the last one shown are wanted (a list given by a query only).
    void endReached();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Makes this a list given by a query; its first rows are asked for at once (connect searchRequested first).
    void searchByQuery();

private:
    void addItems(const SearchableList& list);
    void searchEdited(const QString& text);
    void requestSearch();
    void filter(const QString& text);
    void showFound();
    void choose(QListWidgetItem* item);
    void step(int direction);
    QListWidgetItem* pickable() const;

    QLineEdit* m_search;
    QListWidget* m_items;
    QLabel* m_empty;
    QStringList m_searchTexts;
    QString m_chosen;
    int m_chosenRow = -1;
    QPointer<QWidget> m_opener;
    // Set while the list is given by a query: waits out the typing before a search is asked for.
    QTimer* m_searchDelay = nullptr;
    // A search asked for whose rows have not come, and Enter typed meanwhile.
    bool m_awaitingRows = false;
    bool m_enterPending = false;
};

// Shows the dialog over the parent's window and answers the chosen item, or none when it was closed without
// a choice. Build the SearchableList into a named local before awaiting (no braced list inside co_await).
QCoro::Task<std::optional<QString>> pickFromList(QWidget* parent, SearchableList list);
// The same for a dialog built already (one configured for its kind of item); it is deleted once it has finished.
QCoro::Task<std::optional<QString>> pickFromList(SearchableListDialog* dialog);
// The same, answering the position of the chosen item in the list's items.
QCoro::Task<std::optional<int>> pickRowFromList(QWidget* parent, SearchableList list);
// The same for a dialog built already.
QCoro::Task<std::optional<int>> pickRowFromList(SearchableListDialog* dialog);

} // namespace larkmend::ui
