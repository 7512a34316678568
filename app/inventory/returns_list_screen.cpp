/*
 * Builds the screen that lists purchase or sales returns, with everything that differs between the
 * two kinds taken from a shared side object. The constructor binds the side to a list view, which
 * draws each return as a table row or as a card. Buttons on a row or card lead to the items
 * dialog, the form, the note or the delete. Those that read or write do so in coroutines, which
 * can resume after the screen is gone. They therefore check a QPointer before using members again,
 * or work only from local copies.
 */
#include "inventory/returns_list_screen.h"

#include "data/business_data_state.h"
#include "data/money.h"
#include "documents/document_output.h"
#include "documents/pdf_progress.h"
#include "inventory/return_form_screen.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/dialog_parts.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::inventory {

namespace {

// From this width the list is a table and the search stands beside the title.
constexpr int kListWideFrom = 900;

// The factory function itself is handed over, not a finished side, because the screen calls it
// again for every form it opens.
QWidget* makePurchaseReturnsScreen(shell::AppScope& scope)
{
    return new ReturnsListScreen(scope, &purchaseReturnSide);
}

QWidget* makeSalesReturnsScreen(shell::AppScope& scope)
{
    return new ReturnsListScreen(scope, &salesReturnSide);
}

// These constants exist for their initializers: setting them registers the two pages during static
// initialization, without a call from elsewhere.
const bool purchaseReturnsRegistered =
    shell::registerPageScreen(shell::page::purchaseReturns, &makePurchaseReturnsScreen);
const bool salesReturnsRegistered = shell::registerPageScreen(shell::page::salesReturns, &makeSalesReturnsScreen);

// Shared by the table column and the card, so both show a refund in the same form.
QString totalText(const ReturnEntry& entry)
{
    return QStringLiteral("₹") + data::amountText(entry.total);
}

// The label has no parent here; the layout it is added to gives it one and with it an owner.
QLabel* returnMutedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    return label;
}

} // namespace

// The side is made before the search field and the new button because both take their texts from
// it. Members are initialized in the order the header declares them, so m_side must stay above
// those two there. m_list is not in the initializer list; it is set in the body, once the binding
// exists.
ReturnsListScreen::ReturnsListScreen(shell::AppScope& scope, SideFactory makeSide, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_pcSettings(scope.pcSettings())
    , m_data(scope.businessData())
    , m_makeSide(makeSide)
    , m_side(makeSide())
    , m_heading(new QBoxLayout(QBoxLayout::LeftToRight))
    , m_search(new ui::SearchField(m_side->texts().searchHint))
    , m_newButton(new QPushButton(m_side->texts().newButton, this))
{
    const ReturnTexts& texts = m_side->texts();
    // The company is passed as a function, so the binding can ask for the current one when it
    // needs it instead of keeping the one open at construction. The order of the columns matters:
    // the widths and the cell widget factory below address them by index.
    m_binding = m_side->bindList(
        m_data, [this] { return m_session.currentCompanyId(); }, m_search,
        QList<ui::RecordColumn<ReturnEntry>>{
            {QStringLiteral("Actions"), [](const ReturnEntry&) { return QVariant(); }},
            {QStringLiteral("Date"), [](const ReturnEntry& entry) { return returnDayText(entry.date); }},
            {texts.partyColumn,
             [this](const ReturnEntry& entry) {
                 // Name and mobile share one cell on two lines, which the row height of 52 set
                 // below leaves room for. The lookup finds nothing until the parties are loaded,
                 // hence partyOrUnknown.
                 return partyName(entry) + QLatin1Char('\n') + partyOrUnknown(m_side->party(entry.partyId)).mobile;
             }},
            {QStringLiteral("Total Refund"), [](const ReturnEntry& entry) { return totalText(entry); },
             Qt::AlignRight | Qt::AlignVCenter, QFont::Bold},
            {QStringLiteral("Remarks"), [](const ReturnEntry& entry) { return entry.remarks; }},
        },
        kListWideFrom, this);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without its handle. loadParties catches its own errors, since nobody awaits it here.
    m_binding->setStartHook([this](data::CompanyId company) { loadParties(company); });
    // The view comes from the binding, so this must follow bindList and precede every use of
    // m_list.
    m_list = m_binding->view();
    QTableView* table = m_list->table();
    table->setObjectName(QStringLiteral("returnsTable"));
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(52);
    table->horizontalHeader()->setStretchLastSection(true);
    // Widths go to columns 0 to 3 only; column 4, the remarks, is the last section and stretches
    // over what is left.
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 120);
    table->setColumnWidth(2, 260);
    table->setColumnWidth(3, 130);
    // Column 0 has no value of its own and is filled with buttons. The entry is looked up when the
    // widget is made, and the buttons keep a copy, so a click acts on the return that was drawn
    // even if the rows have changed since.
    m_list->setCellWidgetFactory(0, [this](int row) { return actionButtons(m_binding->entryAt(row), true); });
    m_list->setCardFactory([this](int row) -> QWidget* {
        const ReturnEntry entry = m_binding->entryAt(row);
        auto* card = new QFrame;
        card->setProperty("card", true);
        auto* layout = new QVBoxLayout(card);
        auto* top = new QHBoxLayout;
        auto* name = new QLabel(partyName(entry));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        // With no minimum width and an ignored size hint, a long name is cut short instead of
        // widening the card and pushing the amount out.
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* amount = new QLabel(totalText(entry));
        amount->setFont(bold);
        top->addWidget(name, 1);
        top->addWidget(amount);
        layout->addLayout(top);
        layout->addWidget(returnMutedLabel(QStringLiteral("Date: ") + returnDayText(entry.date)));
        // A return without remarks gets no line at all, not an empty label.
        if (!entry.remarks.isEmpty()) {
            auto* remarks = returnMutedLabel(QStringLiteral("Remarks: ") + entry.remarks);
            remarks->setWordWrap(true);
            layout->addWidget(remarks);
        }
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
        layout->addWidget(divider);
        // Cards pass false for the tips, so the same buttons appear here without tooltips.
        layout->addWidget(actionButtons(entry, false), 0, Qt::AlignRight);
        return card;
    });
    m_list->setEmptyState(ui::Glyph::ReceiptLong, texts.emptyList, QString());

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ui::headingLabel(texts.listTitle, 1.5));
    titles->addWidget(returnMutedLabel(texts.listCaption));
    m_heading->setSpacing(12);
    m_heading->addLayout(titles, 1);
    m_heading->addWidget(m_search, 0, Qt::AlignVCenter);

    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_list);

    auto* layout = new QVBoxLayout(this);
    // Room at the foot for the floating button, so that it covers none of the pager.
    layout->setContentsMargins(24, 20, 24, 88);
    layout->setSpacing(16);
    layout->addLayout(m_heading);
    layout->addWidget(card, 1);

    // The button is a child of the screen but in no layout, so it floats over the list and only
    // place() positions it.
    m_newButton->setObjectName(QStringLiteral("newReturn"));
    m_newButton->setIcon(ui::glyphIcon(ui::Glyph::Add, Qt::white));
    m_newButton->setFixedHeight(48);
    // An empty entry stands for a new return; the edit button passes the existing one.
    connect(m_newButton, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });

    // Sets the first arrangement, so the heading and the button do not depend on a resize event
    // having come.
    place();
}

ReturnsListScreen::~ReturnsListScreen() = default;

QList<ReturnEntry> ReturnsListScreen::entries() const
{
    return m_binding->entries();
}

// The name is looked up at each call and not stored with the row, which is why a redraw is enough
// once the parties have arrived.
QString ReturnsListScreen::partyName(const ReturnEntry& entry) const
{
    return partyOrUnknown(m_side->party(entry.partyId)).name;
}

// Fetches the parties whose names the rows show. A failure is only written to the console: the
// list stays usable and rows whose party is missing show the unknown one. The redraw runs in both
// cases, but only if the screen still exists after the wait.
QCoro::Task<void> ReturnsListScreen::loadParties(data::CompanyId company)
{
    QPointer<ReturnsListScreen> self(this);
    try {
        auto loading = m_side->loadParties(m_scope, company);
        co_await loading;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error loading parties: ") +
                              platform::describeError(std::current_exception()));
    }
    if (self)
        m_binding->redraw();
}

void ReturnsListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Arranges everything that depends on the window size. At a width of 900 the heading is a row and
// the search is fixed at 300; at 899 the heading is a column and the search may take the full
// width. Both limits are set each time, so switching back and forth leaves nothing of the other
// mode behind.
void ReturnsListScreen::place()
{
    const bool wide = width() >= kListWideFrom;
    m_heading->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_search->setMinimumWidth(wide ? 300 : 0);
    m_search->setMaximumWidth(wide ? 300 : QWIDGETSIZE_MAX);
    // The size must be settled before the move, which computes the position from it. On a screen
    // of 1000 by 700, a button 160 wide and 48 high lands at 816, 628, which is 24 from the right
    // and bottom edges. It reaches 72 up from the foot, so the bottom margin of 88 leaves 16 free
    // above it. Raising it keeps it over the list card.
    m_newButton->adjustSize();
    m_newButton->move(width() - m_newButton->width() - 24, height() - m_newButton->height() - 24);
    m_newButton->raise();
}

// Makes the four buttons for one return, used by both the table cell and the card. The caller
// places the returned widget and so gives it an owner.
QWidget* ReturnsListScreen::actionButtons(const ReturnEntry& entry, bool tips)
{
    const ReturnTexts& texts = m_side->texts();
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    struct Action {
        ui::Glyph glyph;
        QColor color;
        QString tip;
        QString name;
    };
    // The position in this array decides what a click does, through the switch below. Reordering
    // the entries means reordering the cases, and an added action needs a case of its own, since
    // the default branch deletes.
    const std::array<Action, 4> actions{{
        {ui::Glyph::Visibility, ui::Theme::secondary, QStringLiteral("View Details"), QStringLiteral("viewReturn")},
        {ui::Glyph::Edit, ui::Theme::primary, QStringLiteral("Edit"), QStringLiteral("editReturn")},
        {ui::Glyph::PictureAsPdf, ui::Theme::success, texts.noteTip, QStringLiteral("returnNote")},
        {ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete"), QStringLiteral("deleteReturn")},
    }};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        QToolButton* button = ui::glyphButton(actions[i].glyph, actions[i].color, tips ? actions[i].tip : QString());
        button->setObjectName(actions[i].name);
        layout->addWidget(button);
        // A QPointer, because the button goes when its row is rebuilt, which can happen while the
        // delete question is still open.
        QPointer<QWidget> pressed(button);
        // The entry is captured by value, as the reference ends with this call. The coroutines
        // started here are not awaited; they run on by themselves.
        connect(button, &QToolButton::clicked, this, [this, entry, i, pressed] {
            switch (i) {
            case 0:
                showItems(entry);
                break;
            case 1:
                openForm(entry);
                break;
            case 2:
                exportNote(entry);
                break;
            default:
                deleteReturn(entry, pressed);
            }
        });
    }
    layout->addStretch();
    return box;
}

// Does nothing without an open company or when the screen stands in no navigator. The form gets a
// new side from the factory, so what it loads or changes there does not touch the list's own side.
void ReturnsListScreen::openForm(std::optional<ReturnEntry> entry)
{
    if (!m_session.currentCompanyId())
        return;
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->push(new ReturnFormScreen(m_scope, m_makeSide(), std::move(entry), this));
}

QCoro::Task<void> ReturnsListScreen::showItems(ReturnEntry entry)
{
    QPointer<ReturnsListScreen> self(this);
    auto reading = readReturnItems(m_side, m_data, entry.id);
    // An empty result means there is nothing to show, and no dialog opens. The screen is checked
    // as well, since it becomes the parent of the dialog.
    const std::optional<QList<ReturnItemEntry>> read = co_await reading;
    if (!self || !read)
        co_return;
    const QList<ReturnItemEntry>& items = *read;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("returnItemsDialog"));
    dialog->setWindowTitle(QStringLiteral("Return Items"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::headingLabel(QStringLiteral("Return Items"), 1.2));
    auto* list = new QListWidget;
    list->setFixedSize(500, 300);
    // The rows are taken to match the items one for one and in the same order: the loop reads the
    // text from the row and the figures from the item at the same index.
    const NoteItems shown = noteItems(m_data.allProducts(), items);
    for (int i = 0; i < items.size(); ++i) {
        const ReturnItemEntry& item = items.at(i);
        const NoteRow& row = shown.rows.at(std::size_t(i));
        list->addItem(row[1] + QStringLiteral("\nQty: ") + QString::number(item.quantity) +
                      QStringLiteral(" | Refund/ea: ₹") + data::amountText(item.perUnit) +
                      QStringLiteral("    Total: ₹") + data::amountText(returnLineAmount(item.quantity, item.perUnit)));
    }
    layout->addWidget(list);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    auto showing = ui::showDialog(dialog);
    // Nothing of the screen is used after this wait, so no further check is needed.
    co_await showing;
}

// Reads the items, lets the side compose the note and renders it to PDF bytes. It reports trouble
// by throwing, with no company open or with the list closed midway; exportNote catches that. The
// company is copied before the first wait, so a later switch does not change the note's header.
QCoro::Task<QByteArray> ReturnsListScreen::noteDocument(ReturnEntry entry)
{
    QPointer<ReturnsListScreen> self(this);
    const std::optional<data::Company> company = m_session.currentCompany();
    if (!company)
        throw platform::AppError(QStringLiteral("No company is open."));
    auto reading = m_side->items(m_data, entry.id);
    const QList<ReturnItemEntry> items = co_await reading;
    if (!self)
        throw platform::AppError(QStringLiteral("The list has closed."));
    // The side outlives the list while its note is made.
    const std::shared_ptr<const ReturnSide> side = m_side;
    // From here on the function works with locals only, so the remaining waits need no check of
    // the screen.
    auto noting = side->note(m_data, *company, entry, items);
    ReturnNote note = co_await noting;
    auto building = buildReturnNotePdf(std::move(note));
    const QByteArray document = co_await building;
    co_return document;
}

QCoro::Task<void> ReturnsListScreen::exportNote(ReturnEntry entry)
{
    QPointer<ReturnsListScreen> self(this);
    // Copied up front because the error message below may be written after the screen, and with it
    // m_side, has gone.
    const QString title = m_side->texts().noteTitle;
    std::optional<QByteArray> document;
    try {
        // Any error leaves the document empty, so the check after the block ends the export
        // without opening the output dialog.
        auto building = billing::runWithPdfProgress(this, [this, entry] { return noteDocument(entry); });
        document = co_await building;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error generating ") + title + QStringLiteral(": ") +
                              platform::describeError(std::current_exception()));
    }
    if (!self || !document)
        co_return;
    billing::showDocumentOutputDialog(this, m_pcSettings, m_side->noteFileName(entry.id), *document, title);
}

QCoro::Task<void> ReturnsListScreen::deleteReturn(ReturnEntry entry, QPointer<QWidget> button)
{
    if (!m_session.currentCompanyId())
        co_return;
    // The delete works on copies of the side pointer, the data pointer and the id, not on the
    // screen, so it does not depend on the list still being open when the user confirms.
    std::shared_ptr<const ReturnSide> side = m_side;
    data::BusinessDataState* data = &m_data;
    const qint64 id = entry.id;
    auto deleting =
        ui::confirmThenDelete(this, button, QStringLiteral("Confirm Delete"), m_side->texts().deleteQuestion,
                              [side, data, id] { return side->remove(*data, id); },
                              {.success = m_side->texts().deleted, .failure = QStringLiteral("Error: ")});
    co_await deleting;
}

} // namespace larkmend::inventory
