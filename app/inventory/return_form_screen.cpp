/*
 * Runs the form that records a return against a party's bill or changes a saved one. The
 * ReturnSide supplies the texts, parties, bills and the write, so this code only drives the form.
 * Control goes from party to bill to rows: selectParty drops what hung on the old party, readBills
 * fills the bill box, loadBill fetches lines and limits, showRows builds the inputs. Quantities
 * and prices live only in those inputs, which total, refreshFigures and save read afresh. After a
 * wait, the coroutines touch members only if their QPointer shows the screen still exists.
 */
#include "inventory/return_form_screen.h"

#include "data/business_data_state.h"
#include "data/money.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/date_picker.h"
#include "ui/dialog_parts.h"
#include "ui/drop_down_field.h"
#include "ui/icons.h"
#include "ui/line_items_table.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/progress_circle.h"
#include "ui/theme.h"
#include "ui/title_bar.h"
#include "ui/write_outcome.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace larkmend::inventory {

namespace {

// From this width the header fields stand in one row and the total beside the remarks.
constexpr int kFormWideFrom = 900;
// The values are page indexes of m_itemsBody, so their order must match the order in which the
// constructor adds the pages; otherwise refresh would show the wrong one.
enum ItemsPage { MessagePage, LoadingPage, RowsPage, NoItemsPage };

QLabel* captionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    return label;
}

} // namespace

// Builds the widgets and their connections only; loading waits for the first show, in start.
// Widgets made without a parent get one when they are put into a layout, the stack or the scroll
// area.
ReturnFormScreen::ReturnFormScreen(shell::AppScope& scope, std::shared_ptr<ReturnSide> side,
                                   std::optional<ReturnEntry> edited, QPointer<QWidget> opener, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_data(scope.businessData())
    , m_side(std::move(side))
    , m_edited(std::move(edited))
    , m_opener(std::move(opener))
    , m_date(QDateTime::currentDateTime())
    , m_save(new QPushButton(QStringLiteral("Save Return")))
    , m_header(new QBoxLayout(QBoxLayout::LeftToRight))
    , m_itemsBody(new QStackedWidget)
    , m_itemsMessage(new QLabel)
    , m_noItems(new QLabel)
    , m_footer(new QBoxLayout(QBoxLayout::LeftToRight))
    , m_remarks(new QPlainTextEdit)
    , m_total(new QLabel)
{
    const ReturnTexts& texts = m_side->texts();
    auto* titleBar = new ui::TitleBar(m_edited ? texts.editTitle : texts.newTitle, this);
    m_save->setObjectName(QStringLiteral("saveReturn"));
    m_save->setIcon(ui::glyphIcon(ui::Glyph::Save, ui::Theme::primary));
    titleBar->layout()->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    // Header fields.
    QPointer<ReturnFormScreen> self(this);
    // The side is held by a shared pointer and may outlive the screen, so the callback checks a
    // QPointer instead of relying on a plain this.
    m_partyField = m_side->makePartyField([self](qint64 partyId) {
        if (self)
            self->selectParty(partyId);
    });
    auto* billField = new ui::DropDownField(QStringLiteral("Original Invoice *"));
    m_billField = billField;
    m_billBox = billField->comboBox();
    m_billBox->setObjectName(QStringLiteral("returnBill"));
    m_billBox->setPlaceholderText(QStringLiteral("Select Invoice No / Date"));
    m_billBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_billBox->setMinimumContentsLength(12);
    // activated comes only from a choice by the user, not from setCurrentIndex, so refilling the
    // box in refreshBills doesn't load the bill again. The index fits m_bills because refreshBills
    // adds the entries in that list's order.
    connect(m_billBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_bills.size())
            loadBill(m_bills.at(index).key);
    });
    m_dateField = new ui::PickerField(QStringLiteral("Return Date"));
    m_dateField->setObjectName(QStringLiteral("returnDate"));
    connect(m_dateField, &ui::PickerField::pickRequested, this, [this] { pickReturnDate(); });
    m_header->setSpacing(16);
    m_header->addWidget(m_partyField, 2);
    m_header->addWidget(m_billField, 2);
    m_header->addWidget(m_dateField, 1);

    // The items card.
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(ui::headingLabel(QStringLiteral("Return Items"), 1.1));
    m_itemsMessage->setObjectName(QStringLiteral("returnItemsMessage"));
    m_itemsMessage->setAlignment(Qt::AlignCenter);
    m_itemsMessage->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    m_noItems->setObjectName(QStringLiteral("returnNoItems"));
    m_noItems->setText(texts.noItems);
    m_noItems->setAlignment(Qt::AlignCenter);
    m_noItems->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::error)));
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new ui::ProgressCircle(32), 0, Qt::AlignCenter);
    m_table = new ui::LineItemsTable({{.title = QStringLiteral("Product"), .share = 40},
                                      {.title = texts.billQuantityColumn, .share = 12},
                                      {.title = QStringLiteral("Return Qty"), .share = 25},
                                      {.title = texts.perUnitColumn, .share = 20},
                                      {.title = texts.lineTotalColumn, .alignment = Qt::AlignRight, .share = 20},
                                      {.title = texts.gstColumn, .alignment = Qt::AlignRight, .share = 20}});
    m_table->setObjectName(QStringLiteral("returnRows"));
    m_table->setFitsNarrowRoom(true);
    // Added in the order of ItemsPage: message 0, loading 1, rows 2, no items 3.
    m_itemsBody->addWidget(m_itemsMessage);
    m_itemsBody->addWidget(loading);
    m_itemsBody->addWidget(m_table);
    m_itemsBody->addWidget(m_noItems);
    m_itemsBody->setMinimumHeight(220);
    cardLayout->addWidget(m_itemsBody, 1);

    // Remarks and total.
    auto* remarksBlock = new QWidget;
    auto* remarksLayout = new QVBoxLayout(remarksBlock);
    remarksLayout->setContentsMargins(0, 0, 0, 0);
    remarksLayout->addWidget(captionLabel(QStringLiteral("Remarks / Reason for Return")));
    m_remarks->setObjectName(QStringLiteral("returnRemarks"));
    // Room for two lines of text plus 18 pixels for frame and margins: a line spacing of 16 gives
    // a height of 50.
    m_remarks->setFixedHeight(m_remarks->fontMetrics().lineSpacing() * 2 + 18);
    remarksLayout->addWidget(m_remarks);
    auto* totalBlock = new QWidget;
    auto* totalLayout = new QVBoxLayout(totalBlock);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(captionLabel(texts.totalCaption), 0, Qt::AlignRight);
    m_total->setObjectName(QStringLiteral("returnTotal"));
    QFont big = m_total->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_total->setFont(big);
    totalLayout->addWidget(m_total, 0, Qt::AlignRight);
    m_footer->setSpacing(24);
    m_footer->addWidget(remarksBlock, 1);
    m_footer->addWidget(totalBlock, 0, Qt::AlignBottom);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    column->addLayout(m_header);
    column->addWidget(card, 1);
    column->addLayout(m_footer);
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(scroll, 1);

    // The party's bills follow the business data (a bill written meanwhile, the purchases loaded).
    connect(&m_data, &data::BusinessDataState::changed, this, [this] { readBills(); });
    // Gives the fields their first state before anything is loaded; with no bill chosen yet, the
    // items card shows its message page.
    refresh();
}

ReturnFormScreen::~ReturnFormScreen() = default;

void ReturnFormScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, for instance on coming back to it.
    // Loading a second time would overwrite what the user has entered, so only the first show
    // starts it.
    if (m_started)
        return;
    m_started = true;
    start();
}

void ReturnFormScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At 900 pixels the fields stand side by side, at 899 they stack. The layouts only change
    // direction, so the widgets and what was typed into them stay as they are.
    const bool wide = width() >= kFormWideFrom;
    m_header->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_footer->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Loads in a fixed order: the parties, then for an edited return the company's business data if
// needed, then the saved return, which looks up its party and bill in what came before. Without a
// company it skips all of this and still ends in ready.
QCoro::Task<void> ReturnFormScreen::start()
{
    QPointer<ReturnFormScreen> self(this);
    const auto company = m_session.currentCompanyId();
    if (company) {
        // Noted before the first wait, so the test further down uses what was held when the screen
        // started.
        const bool held = m_data.currentCompanyId() == company->value();
        try {
            auto loadingParties = m_side->loadParties(m_scope, *company);
            co_await loadingParties;
        } catch (...) {
            // A failure here is logged and the form goes on with the parties it has. The check of
            // self stands after the catch so that it covers both outcomes.
            platform::consoleLine(QStringLiteral("Error loading parties: ") +
                                  platform::describeError(std::current_exception()));
        }
        if (!self)
            co_return;
        // An edited return needs the bills of its company in hand.
        if (m_edited && (!held || m_data.isLoading())) {
            // A new return does without this wait: its bill list is read again whenever the
            // business data reports a change.
            auto reloading = m_data.fetchAll();
            co_await reloading;
            if (!self)
                co_return;
        }
        if (m_edited) {
            auto loading = loadExisting();
            co_await loading;
            if (!self)
                co_return;
        }
    }
    // Comes after loadExisting, so whoever waits for ready finds the saved return already in the
    // fields.
    refresh();
    m_ready = true;
    emit ready();
}

// Sets *known on every call, so the pointer must not be null. An id that isn't held, say 57, gives
// "Product #57" and false; showRows keeps that flag on the row and save uses it to turn such a row
// down.
QString ReturnFormScreen::productName(qint64 productId, bool* known) const
{
    const data::Product* product = heldRecord(m_data.allProducts(), productId);
    *known = product != nullptr;
    return product ? product->name : QStringLiteral("Product #") + QString::number(productId);
}

void ReturnFormScreen::selectParty(std::optional<qint64> partyId)
{
    // The bill, the bill list and the rows all belong to the old party, so they are emptied before
    // refresh. The box then offers none of the old bills while the new party's are being read.
    m_partyId = partyId;
    m_billKey.reset();
    m_bills.clear();
    clearRows();
    refresh();
    readBills(); // started, not awaited
}

// Reads the chosen party's bills into the box. It runs on a change of party and on every change of
// the business data, so several reads can overlap; the ticket lets only the newest one store its
// list.
QCoro::Task<void> ReturnFormScreen::readBills()
{
    QPointer<ReturnFormScreen> self(this);
    const quint64 ticket = m_billsRead.begin();
    const std::optional<ReturnParty> party = m_partyId ? m_side->party(*m_partyId) : std::nullopt;
    // Starts as an empty list, not as no value: without a party the box is emptied, while a read
    // that yields no value leaves the list as it was.
    std::optional<QList<ReturnBill>> bills = QList<ReturnBill>();
    if (party) {
        auto reading = readPartyBills(m_side, m_data, *party);
        bills = co_await reading;
    }
    if (!self || !bills || !m_billsRead.isCurrent(ticket))
        co_return;
    m_bills = std::move(*bills);
    refreshBills();
}

// Fetches a bill's lines and limits and puts them on new rows. The key is taken by value because
// the caller passes it from m_bills, and a readBills that finishes during the wait replaces that
// list.
QCoro::Task<void> ReturnFormScreen::loadBill(QString billKey)
{
    QPointer<ReturnFormScreen> self(this);
    const auto company = m_session.currentCompanyId();
    const std::optional<ReturnParty> party = m_partyId ? m_side->party(*m_partyId) : std::nullopt;
    if (!company || !party)
        co_return;
    // Key and loading flag are set before the wait, so refresh shows the progress circle and the
    // key can tell a later choice from this one.
    m_billKey = billKey;
    m_loading = true;
    refresh();
    // The id of the return being edited goes along so that its own saved quantities don't count
    // against the limits. A new return passes no id.
    auto reading = readBillLimits(m_side, m_data, *company, *party, billKey,
                                  m_edited ? std::optional<qint64>(m_edited->id) : std::nullopt);
    const std::optional<BillLimits> bill = co_await reading;
    // Another bill may have been chosen meanwhile: the newest choice decides.
    if (self && bill && m_billKey == billKey)
        showRows(newReturnRows(bill->lines, bill->limits));
    if (!self)
        co_return;
    m_loading = false;
    refresh();
}

// The return's lines go back on the rows of its bill, within the limits the bill's other returns leave; what the
// bill no longer holds (or a bill no longer held) stays as rows of its own that can only shrink.
QCoro::Task<void> ReturnFormScreen::loadExisting()
{
    QPointer<ReturnFormScreen> self(this);
    const ReturnEntry entry = *m_edited;
    const auto company = m_session.currentCompanyId();
    const std::optional<ReturnParty> party = m_side->party(entry.partyId);
    // A party that is no longer found leaves this empty, and save then asks for a party instead of
    // writing the return.
    m_partyId = party ? std::optional<qint64>(entry.partyId) : std::nullopt;
    m_date = entry.date.moment.toLocalTime();
    m_remarks->setPlainText(entry.remarks);
    auto reading = readReturnItems(m_side, m_data, entry.id);
    const std::optional<QList<ReturnItemEntry>> items = co_await reading;
    // When the items can't be read, party, date and remarks stay filled in but no bill is set, so
    // save stops at its check for a bill.
    if (!self || !items)
        co_return;
    std::optional<QString> billKey;
    if (party) {
        // Read here rather than through readBills: the bill's rows below need the list this read gives.
        const quint64 ticket = m_billsRead.begin();
        auto readingBills = readPartyBills(m_side, m_data, *party);
        const std::optional<QList<ReturnBill>> bills = co_await readingBills;
        if (!self)
            co_return;
        // If a newer readBills has begun meanwhile, its list is the one to keep. The list read
        // here still serves the key check below.
        if (bills && m_billsRead.isCurrent(ticket))
            m_bills = *bills;
        billKey = m_side->billKeyOf(m_data, entry);
        // The key counts only if the party's list, as just read, contains that bill. A list that
        // couldn't be read drops the key as well.
        if (billKey && (!bills || std::none_of(bills->begin(), bills->end(),
                                               [&billKey](const ReturnBill& bill) { return bill.key == *billKey; })))
            billKey.reset();
    }
    // Stays empty when there is no bill to read; savedReturnRows then has only the saved items to
    // make rows from.
    BillLimits bill;
    if (billKey && company) {
        auto readingBill = readBillLimits(m_side, m_data, *company, *party, *billKey, entry.id);
        std::optional<BillLimits> read = co_await readingBill;
        if (!self)
            co_return;
        if (read)
            bill = std::move(*read);
        else
            billKey.reset();
    }
    // Set after the last wait and right before the rows, so no event can run between the two and
    // see a key without its rows.
    m_billKey = billKey;
    showRows(savedReturnRows(bill.lines, bill.limits, *items, entry.billReference));
    refresh();
}

void ReturnFormScreen::clearRows()
{
    // The rows refer to inputs that sit in the table's cells, so they go before the table gives
    // those cells up; refreshFigures and total must not read them afterwards.
    m_rows.clear();
    m_table->setRows({});
}

// Replaces all rows with new ones, each starting at the quantity and price it is given. The limit
// is fixed per row here and is what typing and the plus button are held to.
void ReturnFormScreen::showRows(const QList<ReturnRowStart>& starts)
{
    m_rows.clear();
    QList<ui::LineItemsRow> cells;
    for (int index = 0; index < starts.size(); ++index) {
        const ReturnRowStart& start = starts.at(index);
        Row row{.line = start.line, .limit = start.limit};
        row.productName = productName(row.line.productId, &row.knownProduct);
        QLabel* name = ui::LineItemsTable::textCell(row.productName);
        name->setToolTip(row.productName);
        // Amount and GST cells start empty; the refreshFigures at the end fills them once all rows
        // are in m_rows.
        row.amount = ui::LineItemsTable::amountCell({});
        row.gst = ui::LineItemsTable::amountCell({});

        auto* stepper = new QWidget;
        auto* stepperLayout = new QHBoxLayout(stepper);
        stepperLayout->setContentsMargins(6, 8, 6, 8);
        stepperLayout->setSpacing(4);
        auto* less = ui::glyphButton(ui::Glyph::Remove, ui::Theme::error, QStringLiteral("Decrease"));
        auto* more = ui::glyphButton(ui::Glyph::Add, ui::Theme::success, QStringLiteral("Increase"));
        row.quantity = new QLineEdit(QString::number(start.quantity));
        row.quantity->setObjectName(QStringLiteral("returnQuantity"));
        row.quantity->setFixedWidth(45);
        row.quantity->setAlignment(Qt::AlignCenter);
        row.quantity->setInputMethodHints(Qt::ImhDigitsOnly);
        less->setObjectName(QStringLiteral("decreaseQuantity"));
        more->setObjectName(QStringLiteral("increaseQuantity"));
        stepperLayout->addWidget(less);
        stepperLayout->addWidget(row.quantity);
        stepperLayout->addWidget(more);
        stepperLayout->addStretch();

        row.perUnit = new QLineEdit(data::amountText(start.perUnit));
        row.perUnit->setObjectName(QStringLiteral("returnPerUnit"));
        row.perUnit->setFixedWidth(80);
        row.perUnit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

        // The handlers copy the input's pointer and the limit, since row is a local that ends with
        // this pass of the loop.
        QLineEdit* quantity = row.quantity;
        const qint64 limit = row.limit;
        // textEdited reports typing only, so the setText with the bounded text doesn't call this
        // handler again. For the same reason the two buttons, which also use setText, must refresh
        // the figures themselves.
        connect(quantity, &QLineEdit::textEdited, this, [this, quantity, limit](const QString& text) {
            if (const std::optional<QString> bounded = boundedQuantityText(text, limit)) {
                quantity->setText(*bounded);
                quantity->setCursorPosition(int(bounded->size()));
            }
            refreshFigures();
        });
        connect(less, &QToolButton::clicked, this, [this, quantity] {
            const qint64 value = returnLineQuantity(quantity->text());
            // Stops at 0, where the row stays in the table but is left out of the saved return.
            if (value > 0)
                quantity->setText(QString::number(value - 1));
            refreshFigures();
        });
        connect(more, &QToolButton::clicked, this, [this, quantity, limit] {
            const qint64 value = returnLineQuantity(quantity->text());
            // With a limit of 5, a value of 4 goes to 5 and a value of 5 stays.
            if (value < limit)
                quantity->setText(QString::number(value + 1));
            refreshFigures();
        });
        connect(row.perUnit, &QLineEdit::textEdited, this, [this] { refreshFigures(); });
        // The cells follow the six columns set in the constructor. The second one shows the row's
        // limit, the most that can be entered.
        const QList<QWidget*> rowCells{name,       ui::LineItemsTable::textCell(QString::number(row.limit)),
                                       stepper,    ui::LineItemsTable::inputCell(row.perUnit),
                                       row.amount, row.gst};
        // Built here, with the inputs the figures read: a new bill's rows are always new rows.
        cells.append({.key = {}, .cells = [rowCells] { return rowCells; }});
        m_rows.append(row);
    }
    m_table->setRows(cells);
    refreshFigures();
}

// Sums the rows from the text in their inputs, so the figure shown and the one saved come from the
// same calculation. GST is not added here; it only has its own column.
double ReturnFormScreen::total() const
{
    double sum = 0.0;
    for (const Row& row : m_rows)
        sum += returnLineAmount(returnLineQuantity(row.quantity->text()), data::readAmount(row.perUnit->text()));
    // Rounding the sum keeps binary leftovers out of the total; in doubles, 0.1 + 0.2 gives
    // 0.30000000000000004.
    return data::roundMoney(sum);
}

// Works out each row's amount and GST and the total anew from the inputs. It writes only to
// labels, so it can't set off another edit, and with no rows it still resets the total.
void ReturnFormScreen::refreshFigures()
{
    for (int index = 0; index < m_rows.size(); ++index) {
        const Row& row = m_rows.at(index);
        const qint64 quantity = returnLineQuantity(row.quantity->text());
        const double perUnit = data::readAmount(row.perUnit->text());
        row.amount->setText(QStringLiteral("₹") + data::amountText(returnLineAmount(quantity, perUnit)));
        // The rate is shown with one decimal: 18 reads "(18.0%)" and 2.5 reads "(2.5%)".
        row.gst->setText(QStringLiteral("₹") + data::amountText(returnLineGst(quantity, perUnit, row.line.gstRate)) +
                         QStringLiteral(" (") + QString::number(row.line.gstRate, 'f', 1) + QStringLiteral("%)"));
    }
    m_total->setText(QStringLiteral("₹") + data::amountText(total()));
}

void ReturnFormScreen::refreshBills()
{
    // Clearing and filling change the box's current entry several times; the blocker keeps those
    // steps from being reported.
    const QSignalBlocker quiet(m_billBox);
    m_billBox->clear();
    for (const ReturnBill& bill : m_bills)
        m_billBox->addItem(bill.label, bill.key);
    // Set after filling, because adding to an empty box can select its first entry. Without a key,
    // or with one the list doesn't hold, the index is -1 and the placeholder shows; m_billKey
    // itself isn't changed.
    m_billBox->setCurrentIndex(m_billKey ? m_billBox->findData(*m_billKey) : -1);
    m_billField->setEnabled(m_partyId.has_value());
}

// Brings party, bill, date, items page and figures in line with the members. Call it after
// changing them; it doesn't rebuild the rows, which is left to showRows and clearRows.
void ReturnFormScreen::refresh()
{
    m_side->showParties(m_partyField, m_partyId);
    refreshBills();
    m_dateField->setValue(m_date.date().toString(QStringLiteral("dd MMM yyyy")));
    // Tested before the loading flag, so a change of party during a read shows the message at once
    // instead of the progress circle.
    if (!m_billKey) {
        m_itemsMessage->setText(m_partyId ? QStringLiteral("Please select an invoice to load return items")
                                          : m_side->texts().pickPartyFirst);
        m_itemsBody->setCurrentIndex(MessagePage);
    } else if (m_loading) {
        m_itemsBody->setCurrentIndex(LoadingPage);
    } else {
        m_itemsBody->setCurrentIndex(m_rows.isEmpty() ? NoItemsPage : RowsPage);
    }
    refreshFigures();
}

QCoro::Task<void> ReturnFormScreen::pickReturnDate()
{
    QPointer<ReturnFormScreen> self(this);
    // Offers dates from 1 January 2000 up to today, so a return can't be dated ahead.
    auto picking = ui::pickDate(this, m_date.date(), QDate(2000, 1, 1), QDate::currentDate());
    const std::optional<QDate> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // A picked date starts at midnight local time. Left alone, the date keeps its time of day:
    // that of opening the form, or that of the saved return.
    m_date = QDateTime(*picked, QTime(0, 0));
    refresh();
}

// Checks first and writes last: company, party, bill, then the rows. Each failed check shows one
// message and returns before anything is written, with the entries still in place.
QCoro::Task<void> ReturnFormScreen::save()
{
    QPointer<ReturnFormScreen> self(this);
    const ReturnTexts& texts = m_side->texts();
    const auto company = m_session.currentCompanyId();
    // A disabled button means a write is under way, so a second call can't store the return twice.
    if (!company || !m_save->isEnabled())
        co_return;
    if (!m_partyId) {
        ui::showMessage(this, texts.noParty, ui::Tone::Failure);
        co_return;
    }
    if (!m_billKey) {
        ui::showMessage(this, texts.noBill, ui::Tone::Failure);
        co_return;
    }
    ReturnInput input{.companyId = company->value(),
                      .partyId = *m_partyId,
                      .billKey = *m_billKey,
                      .date = data::DateTime{m_date},
                      .remarks = m_remarks->toPlainText().trimmed(),
                      .total = total()};
    for (const Row& row : m_rows) {
        const qint64 quantity = returnLineQuantity(row.quantity->text());
        // Tested before the product check, so a row with an unknown product blocks saving only
        // while it has a quantity.
        if (quantity <= 0)
            continue;
        // A product the shop no longer holds has nothing to return it to.
        if (!row.knownProduct) {
            ui::showMessage(this,
                            row.productName + QStringLiteral(" is not in the product list: set its quantity to 0."),
                            ui::Tone::Failure);
            co_return;
        }
        const double perUnit = data::readAmount(row.perUnit->text());
        // Grows in step with input.lines: the entry at one position in both lists belongs to the
        // same row, and skipped rows are in neither.
        input.billLines.append(row.line);
        // GST comes from the same call that refreshFigures uses for the row, so what is stored
        // agrees with what was shown.
        input.lines.append({.productId = row.line.productId,
                            .quantity = quantity,
                            .perUnit = perUnit,
                            .gst = returnLineGst(quantity, perUnit, row.line.gstRate)});
    }
    if (input.lines.isEmpty()) {
        ui::showMessage(this, QStringLiteral("Enter a return quantity greater than 0 for at least one item!"),
                        ui::Tone::Failure);
        co_return;
    }
    // Having an id decides both what the side is asked to do and the message: with one the saved
    // return is updated, without one a new return is recorded.
    const std::optional<qint64> editedId = m_edited ? std::optional<qint64>(m_edited->id) : std::nullopt;
    // The screen leaves on success, so that message is anchored to the opener if it still exists.
    // A failure leaves the form open with its entries for another try.
    auto writing =
        ui::awaitWrite(this, {m_save}, m_side->save(m_data, editedId, std::move(input)),
                       {.success = editedId ? texts.updated : texts.recorded,
                        .failure = QStringLiteral("Error: "),
                        .successAnchor = m_opener ? std::optional<QPointer<QWidget>>(m_opener) : std::nullopt});
    const bool saved = co_await writing;
    if (!self || !saved)
        co_return;
    // Without a navigator around it there is nothing to pop, and the screen stays.
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->pop();
}

} // namespace larkmend::inventory
