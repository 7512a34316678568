/*
 * Lets the user pick one row from a list, in one of two modes. By default a text change hides the
 * rows whose search text lacks the query; after searchByQuery a timer delays a request signal and
 * the owner supplies the rows. Both modes meet in showFound, which swaps the list and the empty
 * label, and in choose, which stores the result before closing. m_searchTexts runs parallel to the
 * list's rows, so the two are filled and cleared together. The coroutines at the end open the
 * dialog and read the stored result.
 */
#include "ui/searchable_list_dialog.h"

#include "ui/dialog_title_row.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace larkmend::ui {

namespace {

constexpr int kWidth = 500;
constexpr int kTallHeight = 450;
constexpr int kTallWindow = 600;

// Drawn at 40 by 40 and shown at 16 by 16, so it is scaled down rather than up: a display at twice
// the density needs 32 pixels.
QIcon checkIcon()
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::primary, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(8, 21), QPointF(16, 29), QPointF(32, 11)}));
    painter.end();
    return QIcon(pixmap);
}

// The selected item carries its check mark at the end of the row.
class TrailingMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }
};

} // namespace

SearchableListDialog::SearchableListDialog(const SearchableList& list, QWidget* parent)
    : QDialog(parent)
    , m_search(new QLineEdit(this))
    , m_items(new QListWidget(this))
    , m_empty(new QLabel(list.emptyText, this))
{
    setWindowTitle(list.title);
    const int windowHeight = parent ? parent->window()->height() : kTallHeight;
    // A parent window of 700 gives 450 and one of 400 gives 360, so the dialog fits a low window.
    // With no parent the height counts as 450, which gives 405.
    resize(kWidth, windowHeight > kTallWindow ? kTallHeight : windowHeight * 9 / 10);

    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(list.searchHint);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &SearchableListDialog::searchEdited);

    m_items->setObjectName(QStringLiteral("items"));
    // A view does not own its delegate, so the list is made the delegate's parent to have it
    // deleted along.
    m_items->setItemDelegate(new TrailingMarkDelegate(m_items));
    m_items->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every row is as tall as the others, so a long list (a company's every client) lays out without measuring each.
    m_items->setUniformItemSizes(true);
    // Rows tall enough to read a long list and to tap one; the check mark keeps the marked row as tall.
    m_items->setStyleSheet(QStringLiteral("QListWidget::item { padding: 8px 0; }"));
    m_items->setIconSize(QSize(16, 16));
    addItems(list);
    connect(m_items, &QListWidget::itemClicked, this, &SearchableListDialog::choose);
    // The filter sees key presses before the widgets do, which lets arrows typed in the search box
    // move through the list.
    m_search->installEventFilter(this);
    m_items->installEventFilter(this);

    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(12);
    layout->addLayout(dialogTitleRow(this, list.title));
    layout->addWidget(m_search);
    layout->addWidget(m_items, 1);
    // The list and the label have the same stretch, and showFound shows one of them at a time, so
    // either fills the same space.
    layout->addWidget(m_empty, 1);
    // An empty list says so at once.
    filter(QString());
    // Taken while the focus is still outside this dialog, so that done can hand it back.
    m_opener = QApplication::focusWidget();
    m_search->setFocus(Qt::OtherFocusReason);
}

// Adds rows after those present, with one search text for each. Shorter optional lists are
// allowed: value() gives an empty detail, which leaves a single line, or the item's own text to
// search in.
void SearchableListDialog::addItems(const SearchableList& list)
{
    const QIcon check = checkIcon();
    const int first = m_items->count();
    for (int row = 0; row < list.items.size(); ++row) {
        const QString& text = list.items.at(row);
        const QString detail = list.details.value(row);
        auto* item = new QListWidgetItem(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail, m_items);
        // Positions count on across batches: with 50 rows present, the third new one gets 50 + 2 =
        // 52.
        item->setData(Qt::UserRole, first + row);
        m_searchTexts.append(list.searchTexts.value(row, text).toLower());
        // A selectedRow of 0 or more is a position within this batch and switches off the
        // comparison by text; otherwise all items equal to `selected` are marked.
        if (list.selectedRow >= 0 ? row == list.selectedRow : text == list.selected) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            item->setForeground(Theme::primary);
            item->setIcon(check);
        }
    }
}

void SearchableListDialog::searchByQuery()
{
    // A non-null timer is also the mode switch: searchEdited and eventFilter test it to tell a
    // queried list from a filtered one.
    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    // Long enough to let a word be typed in one go, short enough to answer while the user looks.
    m_searchDelay->setInterval(150);
    connect(m_searchDelay, &QTimer::timeout, this, &SearchableListDialog::requestSearch);
    connect(m_items->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A list that fits without scrolling has a maximum of 0, so the first test keeps it from
        // asking for more rows.
        if (value > 0 && value == m_items->verticalScrollBar()->maximum())
            emit endReached();
    });
    // No "nothing found" before the first rows have come.
    m_empty->hide();
    m_items->show();
    requestSearch();
}

void SearchableListDialog::requestSearch()
{
    // When Enter forces the search early, the running wait must stop, or its timeout would ask for
    // the same text again.
    m_searchDelay->stop();
    // Set before the signal, because an owner that answers within it calls showRows, which clears
    // the flag.
    m_awaitingRows = true;
    emit searchRequested(m_search->text());
}

void SearchableListDialog::showRows(const SearchableList& rows)
{
    // Clearing drops the current item too, so a waiting Enter picks a lone new row and nothing
    // from two or more.
    m_items->clear();
    m_searchTexts.clear();
    appendRows(rows);
    m_awaitingRows = false;
    // The flag is taken down even if no row can be picked, so that an old Enter does not choose
    // from a later search.
    if (std::exchange(m_enterPending, false))
        if (QListWidgetItem* item = pickable())
            choose(item);
}

void SearchableListDialog::appendRows(const SearchableList& rows)
{
    addItems(rows);
    showFound();
}

void SearchableListDialog::searchEdited(const QString& text)
{
    if (m_searchDelay)
        m_searchDelay->start();
    else
        filter(text);
}

// The keyboard does what a click does: the arrows move through the shown items from the search box, Enter picks
// the current item (or the only one shown), Enter or Space on the list picks its current item.
bool SearchableListDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The type test above makes this cast valid: a KeyPress event is a QKeyEvent.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_search) {
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            step(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (enter) {
            // The rows shown are of an earlier text: Enter waits for those of the text typed.
            if (m_searchDelay && (m_searchDelay->isActive() || m_awaitingRows)) {
                // Set before the request, since showRows may already read it while the signal is
                // being handled. If the search was asked for earlier, the flag alone is enough.
                m_enterPending = true;
                if (m_searchDelay->isActive())
                    requestSearch();
            } else if (QListWidgetItem* item = pickable()) {
                choose(item);
            }
            // Consumed even when nothing was picked, so that QDialog's own Enter handling, which
            // clicks a default button, does not run.
            return true;
        }
    } else if (watched == m_items && (enter || key == Qt::Key_Space)) {
        if (QListWidgetItem* item = m_items->currentItem(); item && !item->isHidden())
            choose(item);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting and rejecting both pass through here, so the focus goes back either way. The base call
// comes first to hide the dialog before the opener's window is activated. m_opener is null if
// nothing had the focus or that widget is gone.
void SearchableListDialog::done(int result)
{
    QDialog::done(result);
    if (m_opener) {
        m_opener->window()->activateWindow();
        m_opener->setFocus(Qt::PopupFocusReason);
    }
}

// Moves to the nearest shown row in the direction, and stays put if there is none. Without a shown
// current item it starts just outside the list: with 5 rows, Down starts at -1 and tries 0 first,
// Up starts at 5 and tries 4.
void SearchableListDialog::step(int direction)
{
    const int count = m_items->count();
    int row = m_items->currentItem() && !m_items->currentItem()->isHidden() ? m_items->currentRow()
                                                                            : (direction > 0 ? -1 : count);
    for (row += direction; row >= 0 && row < count; row += direction) {
        if (!m_items->item(row)->isHidden()) {
            // This selects the row as well, which pickable requires.
            m_items->setCurrentRow(row);
            m_items->scrollToItem(m_items->item(row));
            return;
        }
    }
}

QListWidgetItem* SearchableListDialog::pickable() const
{
    // Current and selected are separate states in Qt, and a row that is merely current does not
    // count as the user's pick.
    if (QListWidgetItem* item = m_items->currentItem(); item && !item->isHidden() && item->isSelected())
        return item;
    QListWidgetItem* only = nullptr;
    for (int row = 0; row < m_items->count(); ++row) {
        if (m_items->item(row)->isHidden())
            continue;
        // A second shown row makes the choice ambiguous, so there is none.
        if (only)
            return nullptr;
        only = m_items->item(row);
    }
    return only;
}

// addItems has lowered the search texts already, so "AN" finds "Joanna" as "an" in "joanna". An
// empty query is contained in any text and shows all rows.
void SearchableListDialog::filter(const QString& text)
{
    const QString query = text.toLower();
    for (int row = 0; row < m_items->count(); ++row) {
        QListWidgetItem* item = m_items->item(row);
        item->setHidden(!m_searchTexts.at(row).contains(query));
    }
    showFound();
}

void SearchableListDialog::showFound()
{
    int shown = 0;
    // Filtered rows stay in the widget, so its count alone would not tell whether anything is
    // shown.
    for (int row = 0; row < m_items->count(); ++row)
        shown += m_items->item(row)->isHidden() ? 0 : 1;
    // A row the search hid is no longer the one Enter would pick.
    if (m_items->currentItem() && m_items->currentItem()->isHidden())
        m_items->setCurrentItem(nullptr);
    m_items->setVisible(shown > 0);
    m_empty->setVisible(shown == 0);
}

void SearchableListDialog::choose(QListWidgetItem* item)
{
    // Both results are stored before accept, since whoever awaits the dialog reads them after it
    // closes.
    m_chosenRow = item->data(Qt::UserRole).toInt();
    // Drops the detail line that addItems joined on: "Anna\nParis" gives "Anna".
    m_chosen = item->text().section(QLatin1Char('\n'), 0, 0);
    accept();
}

QCoro::Task<std::optional<QString>> pickFromList(QWidget* parent, SearchableList list)
{
    auto picking = pickFromList(new SearchableListDialog(list, parent));
    co_return co_await picking;
}

QCoro::Task<std::optional<int>> pickRowFromList(QWidget* parent, SearchableList list)
{
    auto picking = pickRowFromList(new SearchableListDialog(list, parent));
    co_return co_await picking;
}

QCoro::Task<std::optional<QString>> pickFromList(SearchableListDialog* built)
{
    QPointer<SearchableListDialog> dialog(built);
    auto picking = pickRowFromList(built);
    const std::optional<int> row = co_await picking;
    if (!row || !dialog)
        co_return std::nullopt;
    // showDialog has merely scheduled the deletion, which waits for the event loop, so the dialog
    // can still be read here.
    co_return std::optional(dialog->chosen());
}

QCoro::Task<std::optional<int>> pickRowFromList(SearchableListDialog* built)
{
    QPointer<SearchableListDialog> dialog(built);
    auto showing = showDialog(dialog);
    const int result = co_await showing;
    // A dialog destroyed while open arrives as Rejected, and so counts as no choice.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return std::optional(dialog->chosenRow());
}

} // namespace larkmend::ui
