/*
 * Shows a company's expenses as summary figures, a searchable paged list and a breakdown by
 * category, and runs the record, edit and delete actions. The list binder feeds the table and its
 * cards, while ExpensesState supplies the figures, and its changed signal leads to refresh(),
 * which redraws everything outside the rows. placePanels() moves the single breakdown widget
 * between the side panel and the main column as the width crosses a limit. Each action is a
 * coroutine that takes the current company first and hands its write to ui::awaitWrite together
 * with the buttons to disable.
 */
#include "inventory/expenses_screen.h"

#include "data/date_time_text.h"
#include "data/expenses_state.h"
#include "data/money.h"
#include "inventory/expense_dialog.h"
#include "inventory/row_actions_delegate.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/dialog_parts.h"
#include "ui/message_bar.h"
#include "ui/pager.h"
#include "ui/progress_circle.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/show_dialog.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace larkmend::inventory {

namespace {

constexpr int kListCardHeight = 400;
// Added to the computed content height in fitListCard(), so that the rows do not have to fit to
// the exact pixel.
constexpr int kListCardSlack = 8;

// From this width the breakdown stands in a panel beside the list.
constexpr int kSidePanelWidth = 850;
// Below this width the list is a column of cards.
constexpr int kCardsBelowWidth = 600;
// A narrow page keeps a band at its foot for the floating button, so that the button never lies over a row:
// the button's height and a margin above and below it.
constexpr int kFloatingButtonHeight = 48;
constexpr int kFloatingButtonMargin = 16;
// 48 + 2 * 16 = 80 pixels, used in placePanels() as the bottom margin of a narrow page.
constexpr int kFloatingBand = kFloatingButtonHeight + 2 * kFloatingButtonMargin;

// The initializer runs the registration while the program starts, before any page is opened. The
// constant exists only to have that call made.
const bool expensesScreenRegistered =
    shell::registerPageScreen(shell::page::expenses, &shell::makeScreen<ExpensesScreen>);

// A null value comes out as an empty string.
QString text(const sqlite::Row& row, const char* column)
{
    return row.value(QLatin1String(column)).toString();
}

} // namespace

// m_side has to be created before m_sideColumn, which installs itself as its layout; the
// declaration order in the class ensures that. The floating button is a direct child of the screen
// and belongs to no layout, so placePanels() sets its position by hand.
ExpensesScreen::ExpensesScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_expenses(&scope.expenses())
    , m_body(new QStackedWidget)
    , m_cards(new ui::SummaryCards)
    , m_search(new ui::SearchField(QStringLiteral("Search by Category or Remarks...")))
    , m_breakdown(new QWidget)
    , m_breakdownRows(new QVBoxLayout)
    , m_mainColumn(new QVBoxLayout)
    , m_side(new QWidget)
    , m_sideColumn(new QVBoxLayout(m_side))
    , m_recordButton(new QPushButton(QStringLiteral("RECORD EXPENSE")))
    , m_floatingButton(new QPushButton(QStringLiteral("+  RECORD EXPENSE"), this))
{
    // The order of these four calls gives the cards the indexes 0 to 3 that refresh() uses to set
    // their values.
    m_cards->addCard(QStringLiteral("Total Expenses"), ui::Glyph::Wallet, ui::Theme::error);
    m_cards->addCard(QStringLiteral("Today's Spend"), ui::Glyph::Payments, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Total Transactions"), ui::Glyph::ReceiptLong, ui::Theme::secondary);
    m_cards->addCard(QStringLiteral("Active Categories"), ui::Glyph::Label, ui::Theme::success);

    // The column order is relied on further down: the actions delegate sits on column 0, the
    // widths are set by index, and the card factory reads date, category and amount from columns
    // 1, 2 and 3. A column inserted or moved here needs those places changed too.
    m_binder = std::make_unique<shell::ListBinder<sqlite::Row>>(
        m_expenses->pagedExpenses(), m_session, m_search,
        QList<ui::RecordColumn<sqlite::Row>>{
            {QStringLiteral("Actions"), [](const sqlite::Row&) { return QVariant(); }},
            {QStringLiteral("Date"), [](const sqlite::Row& row) { return text(row, "date"); }},
            {QStringLiteral("Category"),
             [](const sqlite::Row& row) {
                 // An expense whose row carries no category name is still listed, under "Unknown".
                 const QVariant name = row.value(QStringLiteral("category_name"));
                 return name.isNull() ? QStringLiteral("Unknown") : name.toString();
             }},
            {QStringLiteral("Amount (₹)"),
             [](const sqlite::Row& row) {
                 return data::shownRupeeText(row.value(QStringLiteral("amount")).toDouble());
             },
             Qt::AlignRight | Qt::AlignVCenter, QFont::Bold},
            {QStringLiteral("Remarks"), [](const sqlite::Row& row) { return text(row, "remarks"); }},
        },
        kCardsBelowWidth, this);
    // Besides the page: the categories and the figures, and the figures again over what a search finds.
    m_binder->setStartHook([this](data::CompanyId company) { m_expenses->load(company); });
    m_binder->setSearchOperation(
        [this](data::CompanyId company, QString text) { m_expenses->search(company, std::move(text)); });
    ui::RecordTableModel<sqlite::Row>* model = m_binder->model();
    m_list = m_binder->view();
    m_table = m_list->table();
    m_table->setObjectName(QStringLiteral("expensesTable"));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(34);
    // The remarks column has no width of its own and takes whatever the four fixed widths leave
    // over.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 120);
    m_table->setColumnWidth(1, 110);
    m_table->setColumnWidth(2, 150);
    m_table->setColumnWidth(3, 120);
    auto* actions = new RowActionsDelegate(QStringLiteral("Edit"), QStringLiteral("Delete"), this);
    // Column 0 returns no data, so what shows there comes from this delegate. It reports a row
    // number, which is turned into a record at the moment of the click.
    m_table->setItemDelegateForColumn(0, actions);
    connect(actions, &RowActionsDelegate::editRequested, this,
            [this, model](int row) { editExpense(model->recordAt(row)); });
    connect(actions, &RowActionsDelegate::deleteRequested, this,
            [this, model](int row) { deleteExpense(model->recordAt(row)); });
    // A narrow table is a column of cards: date, category and amount, the remarks, and the two actions.
    m_list->setCardFactory([this, model](int row) -> QWidget* {
        // The card keeps its own copy of the record, and its buttons capture that copy. They act
        // on the expense the card was built for, even if the model has since put another record in
        // that row.
        const sqlite::Row expense = model->recordAt(row);
        auto* card = new QFrame;
        card->setProperty("card", true);
        auto* layout = new QVBoxLayout(card);
        auto* top = new QHBoxLayout;
        // Date, category and amount are read through the model, so a card shows the same text as
        // the table, including "Unknown".
        top->addWidget(new QLabel(model->index(row, 1).data().toString() + QStringLiteral("  ·  ") +
                                  model->index(row, 2).data().toString()),
                       1);
        QLabel* amount = ui::headingLabel(model->index(row, 3).data().toString(), 1.0);
        top->addWidget(amount);
        layout->addLayout(top);
        auto* remarks = new QLabel(text(expense, "remarks"));
        remarks->setWordWrap(true);
        layout->addWidget(remarks);
        auto* actions = new QHBoxLayout;
        actions->addStretch();
        auto* edit = new QPushButton(QStringLiteral("Edit"));
        edit->setProperty("variant", QStringLiteral("text"));
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setProperty("variant", QStringLiteral("text"));
        remove->setProperty("tone", QStringLiteral("danger"));
        connect(edit, &QPushButton::clicked, this, [this, expense] { editExpense(expense); });
        connect(remove, &QPushButton::clicked, this, [this, expense] { deleteExpense(expense); });
        actions->addWidget(edit);
        actions->addWidget(remove);
        layout->addLayout(actions);
        return card;
    });
    m_list->setEmptyState(ui::Glyph::Wallet, QStringLiteral("No expenses"),
                          QStringLiteral("Expenses you record show here."));

    auto* tableCard = new QFrame;
    tableCard->setProperty("card", true);
    tableCard->setFixedHeight(kListCardHeight);
    auto* tableLayout = new QVBoxLayout(tableCard);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_list);

    // Main panel.
    auto* main = new QWidget;
    main->setLayout(m_mainColumn);
    m_mainColumn->setContentsMargins(24, 16, 24, 24);
    m_mainColumn->setSpacing(16);
    m_mainColumn->addWidget(m_cards);
    m_mainColumn->addWidget(m_search);
    m_mainColumn->addWidget(ui::headingLabel(QStringLiteral("Recent Expenses"), 1.15));
    m_mainColumn->addWidget(tableCard);
    // The stretch must stay the last item of this column: placePanels() inserts the breakdown at
    // count() - 1, which is just before it.
    m_mainColumn->addStretch(1);
    auto* mainScroll = new QScrollArea;
    mainScroll->setObjectName(QStringLiteral("mainScroll"));
    mainScroll->setWidget(main);
    mainScroll->setWidgetResizable(true);
    mainScroll->setFrameShape(QFrame::NoFrame);
    mainScroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: %1; }").arg(ui::cssColor(ui::Theme::pageBackground)));

    // Category breakdown.
    auto* breakdownLayout = new QVBoxLayout(m_breakdown);
    breakdownLayout->setContentsMargins(16, 16, 16, 16);
    breakdownLayout->addWidget(ui::headingLabel(QStringLiteral("Category Breakdown"), 1.15));
    breakdownLayout->addLayout(m_breakdownRows);
    breakdownLayout->addStretch(1);

    // Side panel (wide windows): the breakdown scrolling above the record button.
    m_side->setFixedWidth(350);
    m_sideColumn->setContentsMargins(0, 0, 0, 0);
    auto* sideScroll = new QScrollArea;
    // placePanels() finds this scroll area by its object name, so the two strings must match. It
    // starts without a widget and receives the breakdown once the screen is wide.
    sideScroll->setObjectName(QStringLiteral("breakdownScroll"));
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    m_sideColumn->addWidget(sideScroll, 1);
    m_recordButton->setFixedHeight(56);
    m_sideColumn->addWidget(m_recordButton);
    // The returned task is dropped here. A QCoro task starts at once and runs on without its
    // handle.
    connect(m_recordButton, &QPushButton::clicked, this, [this] { recordExpense(); });
    connect(m_floatingButton, &QPushButton::clicked, this, [this] { recordExpense(); });
    m_floatingButton->setFixedHeight(kFloatingButtonHeight);
    m_floatingButton->hide();

    auto* panels = new QWidget;
    auto* panelLayout = new QHBoxLayout(panels);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    // The side panel has a fixed width of 350, so the main panel gets all the remaining width.
    panelLayout->addWidget(mainScroll, 5);
    panelLayout->addWidget(m_side);

    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::ProgressCircle(40), 0, Qt::AlignCenter);
    // The order matters: page 0 is the progress circle and page 1 the content, and refresh()
    // switches between them by index.
    m_body->addWidget(loading);
    m_body->addWidget(panels);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = ui::headingLabel(QStringLiteral("Expense Management"), 1.6);
    title->setContentsMargins(24, 20, 24, 8);
    layout->addWidget(title);
    layout->addWidget(m_body, 1);

    connect(m_expenses, &data::ExpensesState::changed, this, &ExpensesScreen::refresh);
    // Built in the wide arrangement; placed for the width it has now, and again on every resize.
    m_narrow = false;
    // Qt gives a widget that has not been laid out a width of 640, or 100 with a parent, both
    // below 850. This first call therefore switches to the narrow arrangement, which gives the
    // breakdown its first place in a layout.
    placePanels();
    refresh();
}

QList<QPointer<QWidget>> ExpensesScreen::buttons() const
{
    // Guarded pointers, because a write can outlast the screen; an entry turns null when its
    // button is destroyed.
    return {m_recordButton, m_floatingButton};
}

void ExpensesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePanels();
}

void ExpensesScreen::placePanels()
{
    // A width of exactly 850 counts as wide.
    const bool narrow = width() < kSidePanelWidth;
    // Widgets move only when the limit is crossed. Any other resize just repositions the floating
    // button below.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        auto* sideScroll = m_side->findChild<QScrollArea*>(QStringLiteral("breakdownScroll"));
        if (narrow) {
            // takeWidget() releases the breakdown from the scroll area without deleting it, so
            // that the main column can adopt it. On the first call the area is still empty and
            // nothing happens.
            sideScroll->takeWidget();
            // Below the list, after a divider.
            m_mainColumn->insertWidget(m_mainColumn->count() - 1, m_breakdown);
            // Changing a widget's parent hides it in Qt, so it has to be shown again.
            m_breakdown->show();
        } else {
            // The breakdown leaves the column's layout first; setWidget() then makes the scroll
            // area its owner.
            m_mainColumn->removeWidget(m_breakdown);
            sideScroll->setWidget(m_breakdown);
        }
        // The scrolling column ends above the floating button's band: at the end of the column that band is the
        // empty space after the breakdown, and no row ever scrolls under the button.
        layout()->setContentsMargins(0, 0, 0, narrow ? kFloatingBand : 0);
        m_side->setVisible(!narrow);
        m_floatingButton->setVisible(narrow);
    }
    // isHidden() is false for a button that is due to show although the page itself is not on
    // screen yet, so the button is placed in that case as well. isVisible() would skip it.
    if (!m_floatingButton->isHidden()) {
        m_floatingButton->adjustSize();
        // On a page 600 wide and 800 high, a button 200 wide goes to x = 600 - 200 - 24 = 376 and
        // y = 800 - 48 - 16 = 736. The band starts at 720, which leaves 16 pixels above the button
        // and 16 below.
        m_floatingButton->move(width() - m_floatingButton->width() - 24,
                               height() - m_floatingButton->height() - kFloatingButtonMargin);
        // The button was created before the other children, which would otherwise be stacked above
        // it.
        m_floatingButton->raise();
    }
}

// Runs once at the end of the constructor and again on each change of the state. The rows are not
// touched here, but the height of their card is recalculated because their number may differ.
void ExpensesScreen::refresh()
{
    m_body->setCurrentIndex(m_expenses->hasLoaded() ? 1 : 0);
    const data::ExpenseSummary& summary = m_expenses->summary();
    m_cards->setValue(0, data::shownRupeeText(summary.total));
    m_cards->setValue(1, data::shownRupeeText(summary.today));
    m_cards->setValue(2, QString::number(summary.count));
    m_cards->setValue(3, QString::number(m_expenses->categories().size()));
    showBreakdown();
    fitListCard();
}

// The card is 400 high, or as high as a page of rows and the pager when they need more: the page scrolls, the
// table never gets a second scroll bar nor loses its last row.
void ExpensesScreen::fitListCard()
{
    // The parent is the card frame whose layout holds the list, so the height is set on the frame
    // and not on the list.
    QWidget* card = m_list->parentWidget();
    int height = 2 * m_table->frameWidth() + m_table->horizontalHeader()->sizeHint().height();
    // A row that reports less than the header's minimum section size is counted at that minimum.
    for (int row = 0; row < m_table->model()->rowCount(); ++row)
        height += std::max(m_table->rowHeight(row), m_table->verticalHeader()->minimumSectionSize());
    if (!m_list->pager()->isHidden())
        height += m_list->pager()->sizeHint().height() + m_list->layout()->spacing();
    // With rows of 34, a header of 30, a frame of 1 and no pager, 10 rows need 2 + 30 + 340 + 8 =
    // 380 and the card stays at 400. With 20 rows the need is 720, and the card grows to that.
    card->setFixedHeight(std::max(kListCardHeight, height + kListCardSlack));
}

void ExpensesScreen::showBreakdown()
{
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; deleting a block also removes the labels and the bar
    // inside it.
    while (QLayoutItem* item = m_breakdownRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<data::ExpenseCategoryTotal>& totals = m_expenses->totalsByCategory();
    if (totals.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No expenses recorded yet."));
        none->setObjectName(QStringLiteral("breakdownEmpty"));
        m_breakdownRows->addWidget(none);
        return;
    }
    // Shares are taken of the sum of the listed totals, not of the summary's total, so they relate
    // to exactly the categories shown.
    double sum = 0.0;
    for (const data::ExpenseCategoryTotal& total : totals)
        sum += total.amount;
    for (const data::ExpenseCategoryTotal& total : totals) {
        // A sum of zero would make the division meaningless, so each share is then 0.
        const double share = sum > 0 ? total.amount / sum : 0.0;
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("breakdownBlock"));
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 6, 0, 6);
        blockLayout->setSpacing(4);
        auto* line = new QHBoxLayout;
        auto* name = new QLabel(total.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto* amount = new QLabel(data::shownRupeeText(total.amount));
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::error)));
        line->addWidget(name, 1);
        line->addWidget(amount);
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        // The bar counts in thousandths: 250 out of 400 is a share of 0.625, which gives 625 and
        // the label "62.5%". The bar value is cut off while the label is rounded, so two thirds
        // give 666 and "66.7%".
        bar->setValue(int(share * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        auto* percent = new QLabel(QString::number(share * 100, 'f', 1) + QLatin1Char('%'));
        percent->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
        blockLayout->addLayout(line);
        blockLayout->addWidget(bar);
        blockLayout->addWidget(percent);
        m_breakdownRows->addWidget(block);
    }
}

QCoro::Task<void> ExpensesScreen::recordExpense()
{
    // The screen can be destroyed while the dialog is open. This pointer then turns null, and the
    // coroutine stops before it touches a member.
    QPointer<ExpensesScreen> self(this);
    // The company is fixed before the dialog opens, so the expense goes to the one that was
    // current then, even if another is chosen meanwhile.
    const auto company = m_session.currentCompanyId();
    // The button is disabled while a write runs, so this also stops a call that does not come from
    // a click.
    if (!company || !m_recordButton->isEnabled())
        co_return;
    if (m_expenses->categories().isEmpty()) {
        ui::showMessage(this, QStringLiteral("Please add Expense Category first in settings"), ui::Tone::Failure);
        co_return;
    }
    auto* dialog = new ExpenseDialog(m_expenses->categories(), std::nullopt, this);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (!self || result != QDialog::Accepted)
        co_return;
    // The input is read right after the dialog's result arrives and before the coroutine waits
    // again.
    sqlite::Row values = dialog->input().columns();
    values.insert(QStringLiteral("created_at"), data::dateTimeText(data::DateTime{QDateTime::currentDateTime()}));
    auto writing = ui::awaitWrite(
        this, buttons(), m_expenses->addExpense(*company, std::move(values)),
        {.success = QStringLiteral("Expense recorded"), .failure = QStringLiteral("Could not record the expense: ")});
    // Nothing after this wait uses the screen, so no further check of self is needed.
    co_await writing;
}

// The row is taken by value because the coroutine suspends; a reference could outlive the record
// it was made from.
QCoro::Task<void> ExpensesScreen::editExpense(sqlite::Row expense)
{
    QPointer<ExpensesScreen> self(this);
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    auto* dialog = new ExpenseDialog(m_expenses->categories(), expense, this);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (!self || result != QDialog::Accepted)
        co_return;
    const data::Id<data::Expense> id(expense.value(QStringLiteral("id")).toLongLong());
    auto writing = ui::awaitWrite(
        this, buttons(), m_expenses->updateExpense(*company, id, dialog->input().columns()),
        {.success = QStringLiteral("Expense updated"), .failure = QStringLiteral("Could not update the expense: ")});
    co_await writing;
}

// The write starts without a question to the user. No wait comes before it, so the screen needs no
// guarded pointer here.
QCoro::Task<void> ExpensesScreen::deleteExpense(sqlite::Row expense)
{
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    const data::Id<data::Expense> id(expense.value(QStringLiteral("id")).toLongLong());
    auto writing = ui::awaitWrite(
        this, buttons(), m_expenses->deleteExpense(*company, id),
        {.success = QStringLiteral("Expense deleted"), .failure = QStringLiteral("Could not delete the expense: ")});
    co_await writing;
}

} // namespace larkmend::inventory
