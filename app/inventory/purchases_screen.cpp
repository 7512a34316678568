/*
 * Shows the purchases grouped by bill, as a table or as cards, with a search field and three
 * summary figures. The entries come from purchaseListEntries, run over the held business data.
 * When that data reports a change, takeHeldData decides whether the entries are grouped anew or
 * merely refreshed, and redraw sums the found entries into the summary cards. The table's action
 * column and the cards' buttons lead to the same editEntry and deleteEntry, which both turn
 * opening stock away first.
 */
#include "inventory/purchases_screen.h"

#include "data/business_data_state.h"
#include "data/money.h"
#include "data/repository_queries.h"
#include "inventory/product_rules.h"
#include "inventory/purchase_entry_screen.h"
#include "inventory/row_actions_delegate.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/dialog_parts.h"
#include "ui/list_page.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/record_list_view.h"
#include "ui/search_field.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace larkmend::inventory {

namespace {

// The width from which the entries show as a table.
constexpr int kTableFromWidth = 900;
constexpr QColor kTransactionsCardColor{245, 158, 11};
// The primary colour's pale tint behind the table's headings.
constexpr QColor kHeadingTint{221, 226, 243};

// The variable exists for its initializer, which registers the screen under its page during static
// initialization.
const bool purchasesScreenRegistered =
    shell::registerPageScreen(shell::page::purchases, &shell::makeScreen<PurchasesScreen>);

QString entryDate(const PurchaseListEntry& entry)
{
    // The first row can speak for the entry because rows are grouped by the same clock reading,
    // and an entry is never made without a row. The C locale keeps the month names English
    // whatever the system language.
    return QLocale::c().toString(entry.rows.constFirst().date.moment.toLocalTime(),
                                 QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QLabel* mutedLabel(const QString& text)
{
    // Created without a parent; the layout it is added to gives it one.
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    return label;
}

} // namespace

PurchasesScreen::PurchasesScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_businessData(scope.businessData())
    , m_entries(
          [this](const QString& search) {
              // Reads the business data when called, not when the screen is built, so a later
              // search groups the purchases held at that time.
              return purchaseListEntries(m_businessData.allPurchases(), m_businessData.allProducts(), search);
          },
          [this] { return m_businessData.isLoading(); })
    , m_cards(new ui::SummaryCards)
    , m_searchField(
          new ui::SearchField(QStringLiteral("Search by Product Name, Supplier, Invoice No, or Serial No...")))
{
    // The order of these calls fixes the indexes that redraw writes to: 0 is the amount, 1 the
    // units and 2 the number of entries.
    m_cards->addCard(QStringLiteral("Total Purchase Amount"), ui::Glyph::ShoppingCart, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Total Items Inward"), ui::Glyph::Inventory, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Transactions"), ui::Glyph::ReceiptLong, kTransactionsCardColor);

    // Column order is relied on further down: the action delegate is set on column 0 and the
    // widths are listed by position. The first column has no value of its own, since the delegate
    // serves it.
    m_binder = std::make_unique<shell::ListBinder<PurchaseListEntry, data::HeldPagedList<PurchaseListEntry>>>(
        m_entries, m_session, m_searchField,
        QList<ui::RecordColumn<PurchaseListEntry>>{
            {QStringLiteral("Actions"), [](const PurchaseListEntry&) { return QVariant(); }},
            {QStringLiteral("Date"), [](const PurchaseListEntry& entry) { return entryDate(entry); }},
            {QStringLiteral("Product"), [](const PurchaseListEntry& entry) { return entry.title; },
             Qt::AlignLeft | Qt::AlignVCenter, QFont::DemiBold},
            {QStringLiteral("Qty"), [](const PurchaseListEntry& entry) { return entry.quantity; },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Unit Price"), [](const PurchaseListEntry& entry) { return entry.unitPrice; },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Total Amount"),
             [](const PurchaseListEntry& entry) { return data::shownRupeeText(entry.total); },
             Qt::AlignRight | Qt::AlignVCenter, QFont::Bold},
            {QStringLiteral("Supplier"),
             [](const PurchaseListEntry& entry) { return ui::orDash(entry.rows.constFirst().sellerName); }},
            {QStringLiteral("Invoice No"),
             [](const PurchaseListEntry& entry) { return ui::orDash(entry.rows.constFirst().invoiceNo); }},
            {QStringLiteral("Serial / IMEI"),
             [](const PurchaseListEntry& entry) { return shortened(entry.serials, 20); }},
        },
        kTableFromWidth, this);
    m_list = m_binder->view();
    QTableView* table = m_list->table();
    table->setObjectName(QStringLiteral("purchasesTable"));
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(36);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; }").arg(ui::cssColor(kHeadingTint)));
    // Eight widths for nine columns: the last one, the serials, stretches over whatever room is
    // left. A column added or moved above needs the same change here.
    const QList<int> widths{110, 170, 190, 60, 100, 120, 150, 120};
    for (int column = 0; column < widths.size(); ++column)
        table->setColumnWidth(column, widths.at(column));
    // A view does not take ownership of its item delegate, so the screen is made the parent and
    // deletes it.
    auto* actions =
        new RowActionsDelegate(QStringLiteral("Edit purchase record"), QStringLiteral("Delete purchase record"), this);
    table->setItemDelegateForColumn(0, actions);
    // The delegate reports just a row number, which is looked up in the model when the signal
    // arrives, so it means the row as listed at that moment.
    connect(actions, &RowActionsDelegate::editRequested, this,
            [this](int row) { editEntry(m_binder->model()->recordAt(row)); });
    connect(actions, &RowActionsDelegate::deleteRequested, this,
            [this](int row) { deleteEntry(m_binder->model()->recordAt(row)); });
    // Cards are built from the same model rows as the table, so both forms show the same entries
    // in the same order.
    m_list->setCardFactory([this](int row) { return entryCard(m_binder->model()->recordAt(row)); });

    auto* record =
        new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("Record New Purchase"));
    record->setObjectName(QStringLiteral("recordPurchase"));
    connect(record, &QPushButton::clicked, this, &PurchasesScreen::recordNewPurchase);
    auto* searchCard = new QFrame;
    searchCard->setProperty("card", true);
    auto* searchLayout = new QVBoxLayout(searchCard);
    searchLayout->addWidget(m_searchField);
    m_binder->layOut(ui::listPageHeader(QStringLiteral("Purchases Management"),
                                        QStringLiteral("Track stock inward purchases, invoices, and suppliers."),
                                        {record}, this),
                     {m_cards, searchCard});
    m_binder->setRedraw([this] { redraw(); });

    // The held purchases group anew only when they or the products' names changed.
    connect(&m_businessData, &data::BusinessDataState::changed, this, [this] {
        // takeHeldData also stores what it compared, so it may run just once per change; a second
        // call would report no difference and the regrouping would be missed.
        if (takeHeldData())
            m_entries.findAgain();
        else
            m_binder->refresh();
    });
    connect(&m_session, &shell::SessionState::currentCompanyChanged, this, [this] {
        // With no current company this handler fetches nothing.
        if (const auto company = m_session.currentCompanyId())
            m_entries.fetch(*company, true);
    });
    // Sets the starting point for the comparison, so a later change signal that brings the same
    // purchases and names does not group them again.
    takeHeldData();
}

PurchasesScreen::~PurchasesScreen() = default;

bool PurchasesScreen::takeHeldData()
{
    // A list the holder changed is a list of its own again (the copy kept here shares the old one), so the same
    // data means the same purchases; of the products only the names count (their stock moves on every write).
    const QList<data::Purchase>& purchases = m_businessData.allPurchases();
    // Ids are kept beside the names, so two products swapping names count as a change. A change in
    // stock alone does not.
    QList<std::pair<std::optional<qint64>, QString>> names;
    names.reserve(m_businessData.allProducts().size());
    for (const data::Product& product : m_businessData.allProducts())
        names.append({product.id, product.name});
    // Comparing the address and size settles the purchases without looking at a single row. This
    // works because the kept copy holds on to the old memory, so a new list cannot turn up at the
    // same address. The names are compared one by one.
    if (purchases.constData() == m_heldPurchases.constData() && purchases.size() == m_heldPurchases.size() &&
        names == m_heldNames)
        return false;
    // Both parts are replaced together and just after a difference, so they describe the same
    // moment.
    m_heldPurchases = purchases;
    m_heldNames = std::move(names);
    return true;
}

void PurchasesScreen::redraw()
{
    double amount = 0.0;
    qint64 units = 0;
    // The sums follow the search. Two found entries of 350 for 5 units and 150 for 1 unit show an
    // amount of 500, "6 units" and "2 records".
    for (const PurchaseListEntry& entry : m_entries.found()) {
        amount += entry.total;
        units += entry.quantity;
    }
    m_cards->setValue(0, data::shownRupeeText(amount));
    m_cards->setValue(1, QString::number(units) + QStringLiteral(" units"));
    m_cards->setValue(2, QString::number(m_entries.found().size()) + QStringLiteral(" records"));
    // The total named here counts all held purchase rows, not entries, so a bill of three rows
    // adds three. It tells an empty search result from a business without purchases.
    m_list->setEmptyState(ui::Glyph::ShoppingCart,
                          QStringLiteral("No purchases found (Total: %1)").arg(m_businessData.allPurchases().size()),
                          QStringLiteral("Record a new purchase to stock up products."));
}

QWidget* PurchasesScreen::entryCard(const PurchaseListEntry& entry)
{
    const data::Purchase& first = entry.rows.constFirst();
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* layout = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(entry.title);
    title->setFont(ui::boldFont(title->font()));
    top->addWidget(title, 1);
    auto* edit = new QPushButton(QStringLiteral("Edit"));
    edit->setProperty("variant", QStringLiteral("text"));
    edit->setToolTip(QStringLiteral("Edit purchase record"));
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    remove->setProperty("variant", QStringLiteral("text"));
    remove->setProperty("tone", QStringLiteral("danger"));
    remove->setToolTip(QStringLiteral("Delete purchase record"));
    // The entry is captured by value because the buttons outlive this call, while the reference
    // passed in may not. A click therefore acts on the entry as it was when the card was built.
    connect(edit, &QPushButton::clicked, this, [this, entry] { editEntry(entry); });
    connect(remove, &QPushButton::clicked, this, [this, entry] { deleteEntry(entry); });
    // Opening stock is set in the product form, so its entries offer neither edit nor delete.
    edit->setVisible(!isOpeningStock(first));
    remove->setVisible(!isOpeningStock(first));
    top->addWidget(edit);
    top->addWidget(remove);
    layout->addLayout(top);
    layout->addWidget(mutedLabel(QStringLiteral("Date: ") + entryDate(entry)));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
    layout->addWidget(divider);
    auto* bottom = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    QString quantity = QStringLiteral("Qty: ") + QString::number(entry.quantity);
    // With several rows the unit price is the word "Multiple", which would make no sense behind a
    // multiplication sign.
    if (entry.rows.size() == 1)
        quantity += QStringLiteral(" × ") + entry.unitPrice;
    left->addWidget(new QLabel(quantity));
    auto* total = new QLabel(QStringLiteral("Total: ") + data::shownRupeeText(entry.total));
    total->setFont(ui::boldFont(total->font()));
    left->addWidget(total);
    bottom->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    const auto addRight = [right](const QString& text) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignRight);
        label->setWordWrap(true);
        right->addWidget(label);
    };
    // Empty fields are left off the card, where the table shows a dash in their column.
    if (!first.sellerName.isEmpty())
        addRight(QStringLiteral("Supplier: ") + first.sellerName);
    if (!first.invoiceNo.isEmpty())
        addRight(QStringLiteral("Invoice: ") + first.invoiceNo);
    // The dash is what purchaseListEntries writes when no row has a serial, so it is tested for in
    // place of an empty text.
    if (entry.serials != QStringLiteral("-"))
        addRight(QStringLiteral("Serial: ") + shortened(entry.serials, 30));
    bottom->addLayout(right, 1);
    layout->addLayout(bottom);
    return card;
}

void PurchasesScreen::recordNewPurchase()
{
    // Without a navigator around the screen the click does nothing. No row is passed, which sets a
    // new purchase apart from the edit in editEntry.
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->push(new PurchaseEntryScreen(m_scope, std::nullopt));
}

bool PurchasesScreen::refuseOpeningStock(const PurchaseListEntry& entry)
{
    // Returns true when the action must stop, after telling the user why. The cards hide their
    // buttons for opening stock, but the table's delegate is set up without knowing of it, so the
    // action itself has to ask. One row is enough, as number and seller are the same throughout an
    // entry.
    if (!isOpeningStock(entry.rows.constFirst()))
        return false;
    ui::showMessage(this, QStringLiteral("Opening stock is set in the product form."), ui::Tone::Failure);
    return true;
}

void PurchasesScreen::editEntry(const PurchaseListEntry& entry)
{
    if (refuseOpeningStock(entry))
        return;
    // One row is enough to name the bill, since its rows share number, seller and date.
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->push(new PurchaseEntryScreen(m_scope, entry.rows.constFirst()));
}

// Takes the entry by value: the coroutine pauses while the user decides, and the list may be
// grouped anew meanwhile, which would leave a reference dangling.
QCoro::Task<void> PurchasesScreen::deleteEntry(PurchaseListEntry entry)
{
    if (refuseOpeningStock(entry))
        co_return;
    // The whole bill goes, also the rows the search hides.
    QList<data::Id<data::Purchase>> ids;
    // The ids are collected before the question is asked, so the deletion covers the bill as it
    // stood then, not rows that join it while the dialog is open.
    for (const data::Purchase& row : purchaseGroupRows(m_businessData.allPurchases(), entry.rows.constFirst()))
        ids << data::Id<data::Purchase>(row.id.value_or(0));
    // The deletion callback holds this pointer and its own copy of the ids, so it does not reach
    // through the screen.
    data::BusinessDataState* businessData = &m_businessData;
    auto deleting = ui::confirmThenDelete(this, nullptr, QStringLiteral("Delete Purchase Record"),
                                          QStringLiteral("Are you sure you want to delete the purchase of '") +
                                              entry.title + QStringLiteral("'?\nThis will update your current stock."),
                                          [businessData, ids] { return businessData->deletePurchaseRows(ids); },
                                          {.success = QStringLiteral("Purchase deleted successfully."),
                                           .failure = QStringLiteral("Could not delete the purchase: "),
                                           .successAnchor = std::nullopt});
    co_await deleting;
}

} // namespace larkmend::inventory
