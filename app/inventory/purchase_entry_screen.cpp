/*
 * Builds and runs the page for entering or editing a purchase bill. Lines reach m_cart from the
 * product picker, a typed code, the entry row or a bill read by AI, and refreshCart and
 * refreshTotals then redraw the table and the sums from it. The form's state lives partly in
 * members (m_cart, m_guest, m_date) and partly in the input widgets, and form() gathers both into
 * one value for the totals and for saving. The same widgets serve a wide and a compact
 * arrangement, between which placeForWidth moves them. Dialogs, reads and writes are coroutines,
 * so a method that touches the page after a wait first checks through a QPointer that the page
 * still exists.
 */
#include "inventory/purchase_entry_screen.h"

#include "data/business_data_state.h"
#include "data/money.h"
#include "data/vendors_state.h"
#include "inventory/bill_extraction_service.h"
#include "inventory/product_rules.h"
#include "inventory/quick_add_product_dialog.h"
#include "parties/vendor_form_dialog.h"
#include "parties/vendor_selector_field.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"
#include "ui/date_picker.h"
#include "ui/dialog_parts.h"
#include "ui/file_dialogs.h"
#include "ui/icons.h"
#include "ui/line_item_dialog.h"
#include "ui/line_items_table.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/progress_circle.h"
#include "ui/searchable_list_dialog.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/title_bar.h"
#include "ui/write_outcome.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::inventory {

namespace {

// Texts of the payment mode box. Filling an empty combo box selects its first entry, so a new page
// starts on CASH. The chosen text is also quoted in the paid labels, as in "Paid (CASH):".
const QStringList kPaymentModes{QStringLiteral("CASH"), QStringLiteral("Bank Transfer"), QStringLiteral("UPI / QR"),
                                QStringLiteral("Cheque"), QStringLiteral("Credit Account")};
// The picker's answer when the user asks for a new product instead of a listed one.
constexpr int kAddNewProduct = 2;
// A label over its input, as the charges show them.
QWidget* labelled(QLabel* label, QWidget* input)
{
    // The layout makes both the label and the input children of the returned widget, so placing or
    // hiding that one widget moves the pair. It has no parent itself until placeForWidth puts it
    // into a layout.
    auto* part = new QWidget;
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    layout->addWidget(label);
    layout->addWidget(input);
    return part;
}

// The hints steer an on-screen keyboard and there is no validator, so the field can hold text that
// is not a number. Reading it is left to whoever takes the text.
QLineEdit* numberInput(const QString& text, Qt::InputMethodHints hints)
{
    auto* input = new QLineEdit(text);
    input->setInputMethodHints(hints);
    return input;
}

// The button has no text, so the tooltip is what names its action. Auto-raise keeps it flat until
// the pointer is over it.
QToolButton* iconButton(ui::Glyph glyph, const QColor& color, const QString& tip)
{
    auto* button = new QToolButton;
    button->setIcon(ui::glyphIcon(glyph, color));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// Right alignment lines the amounts up under one another in the summary column.
QLabel* summaryValue()
{
    auto* value = new QLabel;
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return value;
}

// Empties the grid, keeping its widgets for the next arrangement.
void takeAll(QGridLayout* grid)
{
    // takeAt hands ownership of the layout item to the caller, hence the delete. Deleting the item
    // of a widget leaves the widget alive as a child of its parent, but a nested layout is its own
    // item and would be destroyed, so grids passed here must hold widgets and no sub-layouts.
    while (QLayoutItem* item = grid->takeAt(0))
        delete item;
}

// Wraps the save as a task that ui::awaitWrite can take over. The bill comes by value and so lives
// in the coroutine's frame while the write is pending; the state is a plain pointer and must
// outlive the write.
QCoro::Task<void> storeBill(data::BusinessDataState* state, data::PurchaseBill bill)
{
    auto saving = state->savePurchaseBill(std::move(bill));
    co_await saving;
}

// The products to pick from, each over the line "Price: ₹<price> | Stock: <stock>" with the price as `price`
// writes it.
ui::SearchableList productChoices(const QList<data::Product>& products, QString (*price)(double))
{
    // Items and details are filled in step and in the order of the products, so a row chosen in
    // the list is also the index into the list of products passed in. Both callers rely on that to
    // turn the row back into a product.
    ui::SearchableList list{.title = QStringLiteral("Select Product"),
                            .searchHint = QStringLiteral("Search Product"),
                            .emptyText = QStringLiteral("No products found"),
                            .items = {},
                            .selected = {},
                            .details = {},
                            .searchTexts = {},
                            .selectedRow = -1};
    for (const data::Product& product : products) {
        list.items << product.name;
        list.details << QStringLiteral("Price: ₹") + price(product.price) + QStringLiteral(" | Stock: ") +
                            QString::number(product.stock);
    }
    return list;
}

} // namespace

// Creates the widgets once, fills the parts that do not depend on the width, and leaves the rest
// to placeForWidth. Widgets created without a parent get one when a layout takes them. Signals
// that lead to refreshTotals must not fire before m_summaryValues has its six labels, because that
// method reads them by index.
PurchaseEntryScreen::PurchaseEntryScreen(shell::AppScope& scope, std::optional<data::Purchase> purchaseToEdit,
                                         QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_pcSettings(scope.pcSettings())
    , m_businessData(scope.businessData())
    , m_vendorsState(scope.vendors())
    , m_purchaseToEdit(std::move(purchaseToEdit))
    , m_date(QDateTime::currentDateTime())
    , m_supplier(new ui::TextField(QStringLiteral("Supplier Name (Vendor)")))
    , m_completer(new QCompleter(this))
    , m_suggestions(new QStringListModel(this))
    , m_addSupplier(iconButton(ui::Glyph::Add, ui::Theme::primary, QStringLiteral("Add New Supplier")))
    , m_guestBox(new QCheckBox(QStringLiteral("Guest")))
    , m_invoiceNo(new ui::TextField(QStringLiteral("Purchase Invoice No")))
    , m_dateField(new ui::PickerField(QStringLiteral("Purchase Date")))
    , m_supplierPart(new QWidget)
    , m_headerGrid(new QGridLayout)
    , m_itemsHead(new QGridLayout)
    , m_itemsTitle(ui::headingLabel(QStringLiteral("Purchase Items"), 1.1))
    , m_scanCode(new QLineEdit)
    , m_billAttached(new QLabel(QStringLiteral("Bill Attached")))
    , m_scanProgress(new ui::ProgressCircle(18))
    , m_scanButton(new QPushButton(QStringLiteral("Scan AI Bill")))
    , m_addButton(new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("Add")))
    , m_table(new ui::LineItemsTable(ui::productLineColumns(QStringLiteral("COST"))))
    , m_entryAdd(iconButton(ui::Glyph::Add, ui::Theme::primary, QStringLiteral("Add Item")))
    , m_discountLabel(new QLabel)
    , m_discount(numberInput(QStringLiteral("0"), Qt::ImhFormattedNumbersOnly))
    , m_percentButton(new QPushButton(QStringLiteral("%")))
    , m_rupeeButton(new QPushButton(QStringLiteral("₹")))
    , m_shippingLabel(new QLabel)
    , m_shipping(numberInput(QStringLiteral("0"), Qt::ImhFormattedNumbersOnly))
    , m_mode(new QComboBox)
    , m_paidLabel(new QLabel)
    , m_paid(numberInput(QStringLiteral("0"), Qt::ImhFormattedNumbersOnly))
    , m_wideSummary(new QWidget)
    , m_compactSummary(new QWidget)
    , m_compactTotal(new QLabel)
    , m_compactBalance(new QLabel)
    , m_compactPaid(new QLabel)
    , m_saveButton(new QPushButton)
    , m_contentColumn(new QVBoxLayout)
    , m_compactCharges(new QWidget)
    , m_bar(new QGridLayout)
{
    const bool editing = m_purchaseToEdit.has_value();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new ui::TitleBar(editing ? QStringLiteral("Edit Purchase") : QStringLiteral("Purchase Entry")));

    // Header: supplier with its suggestions, the add button and the Guest box; invoice number; date.
    m_supplier->setObjectName(QStringLiteral("supplier"));
    m_completer->setModel(m_suggestions);
    // showSuggestions does the filtering itself, by name, mobile and GSTIN. The completer's own
    // prefix filter would drop a vendor found by the digits of its mobile, since the listed text
    // is the name.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // With setWidget instead of QLineEdit::setCompleter the field does not drive the completer.
    // The popup is opened by showSuggestions, and the chosen name is written by the handler of
    // activated below.
    m_completer->setWidget(m_supplier->lineEdit());
    m_completer->setMaxVisibleItems(6);
    m_completer->popup()->setMaximumHeight(200);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& name) {
        setSupplierText(name);
        m_guest = false;
        m_guestBox->setChecked(false);
    });
    // textEdited fires for typing and not for setText, so names set by the code neither open the
    // popup nor end the guest state. With Guest ticked, emptying the field keeps the tick, while
    // typing another name removes it.
    connect(m_supplier->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_guest && !text.isEmpty() && text != kGuestSupplier) {
            m_guest = false;
            m_guestBox->setChecked(false);
        }
        showSuggestions(text);
    });
    // This listens to clicked and not to toggled, because the other handlers untick the box with
    // setChecked(false). Under toggled, that would run this handler and wipe the supplier name
    // just chosen or typed.
    connect(m_guestBox, &QCheckBox::clicked, this, [this](bool ticked) {
        m_guest = ticked;
        setSupplierText(ticked ? kGuestSupplier : QString());
    });
    // The returned task is dropped, yet the coroutine goes on to its end. That is why
    // openAddSupplier and its like guard themselves against a page closed in the meantime.
    connect(m_addSupplier, &QToolButton::clicked, this, [this] { openAddSupplier(); });
    auto* supplierLayout = new QHBoxLayout(m_supplierPart);
    supplierLayout->setContentsMargins(0, 0, 0, 0);
    supplierLayout->addWidget(m_supplier, 1);
    supplierLayout->addWidget(m_addSupplier, 0, Qt::AlignBottom);
    supplierLayout->addWidget(m_guestBox, 0, Qt::AlignBottom);
    m_dateField->setValue(m_date.toString(QStringLiteral("dd MMM yyyy")));
    connect(m_dateField, &ui::PickerField::pickRequested, this, [this] { pickPurchaseDate(); });
    auto* headerCard = new QFrame;
    headerCard->setProperty("card", true);
    // The card takes ownership of the grid, which stays empty until placeForWidth fills it at the
    // end of the constructor.
    headerCard->setLayout(m_headerGrid);
    m_headerGrid->setContentsMargins(16, 12, 16, 12);
    m_headerGrid->setHorizontalSpacing(16);

    // The items' head: title, code field, scan state and buttons.
    m_scanCode->setObjectName(QStringLiteral("scanCode"));
    m_scanCode->setPlaceholderText(QStringLiteral("Enter Sl No/IMEI/Bar Code"));
    m_scanCode->setClearButtonEnabled(true);
    // Enter starts the lookup, so a scanner that types the code and ends it with Enter works the
    // same way as the keyboard.
    connect(m_scanCode, &QLineEdit::returnPressed, this, [this] { findProductsByCode(); });
    m_billAttached->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(ui::cssColor(ui::Theme::success)));
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    m_scanButton->setIcon(ui::glyphIcon(ui::Glyph::Description, ui::Theme::card));
    connect(m_scanButton, &QPushButton::clicked, this, [this] { pickAndExtractBill(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { openProductPicker(); });
    // Column 1 holds the code field in the wide layout. In the compact one its first row is empty
    // there, and the stretch pushes the scan and add buttons to the right edge.
    m_itemsHead->setColumnStretch(1, 1);
    m_itemsHead->setHorizontalSpacing(12);

    // The cart.
    m_table->setObjectName(QStringLiteral("cart"));

    // The entry row under the cart (wide layout).
    connect(m_entryAdd, &QToolButton::clicked, this, &PurchaseEntryScreen::addEntryRowLine);
    // The table builds the entry row and hands back its fields. They are kept in members because
    // the picker, the edit of a line and the Add button read and fill them.
    const ui::ProductEntryRow entryRow = m_table->setProductEntryRow({m_entryAdd}, QStringLiteral("entryCost"));
    m_entryName = entryRow.product;
    // Sends the clicks on the product name through eventFilter, which opens the product picker.
    m_entryName->installEventFilter(this);
    m_entrySerial = entryRow.serial;
    m_entryQuantity = entryRow.quantity;
    m_entryQuantity->setText(QStringLiteral("1"));
    m_entryCost = entryRow.price;
    m_entryCost->setText(QStringLiteral("0.00"));
    m_entryTotal = entryRow.total;
    // Shows whole quantity times cost for the line being entered, so 3 at 12.50 shows 37.50. It is
    // called once by hand below, because the starting texts "1" and "0.00" were set before the
    // connections existed.
    const auto entryTotal = [this] {
        m_entryTotal->setText(data::shownRupeeText(double(data::readQuantity(m_entryQuantity->text())) *
                                                   data::readAmount(m_entryCost->text())));
    };
    connect(m_entryQuantity, &QLineEdit::textChanged, this, entryTotal);
    connect(m_entryCost, &QLineEdit::textChanged, this, entryTotal);
    entryTotal();
    auto* cartCard = new QFrame;
    cartCard->setProperty("card", true);
    auto* cartLayout = new QVBoxLayout(cartCard);
    cartLayout->setContentsMargins(8, 8, 8, 8);
    cartLayout->addWidget(m_table);

    // The charges.
    m_discount->setObjectName(QStringLiteral("discount"));
    m_shipping->setObjectName(QStringLiteral("shipping"));
    m_paid->setObjectName(QStringLiteral("paid"));
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    m_mode->addItems(kPaymentModes);
    // The mode in force is the filled one.
    const QString toggleStyle =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; }"
                       "QPushButton:checked { background: %2; color: %1; border-color: %2; }")
            .arg(ui::cssColor(ui::Theme::card), ui::cssColor(ui::Theme::primary), ui::cssColor(ui::Theme::border));
    for (QPushButton* toggle : {m_percentButton, m_rupeeButton}) {
        toggle->setCheckable(true);
        toggle->setFixedSize(40, 36);
        toggle->setStyleSheet(toggleStyle);
    }
    m_percentButton->setObjectName(QStringLiteral("percentDiscount"));
    m_rupeeButton->setObjectName(QStringLiteral("rupeeDiscount"));
    // A discount in rupees is the starting mode. It is checked before the toggle signal is
    // connected, so no totals are computed while the summary labels are still missing.
    m_rupeeButton->setChecked(true);
    auto* toggles = new QButtonGroup(this);
    toggles->addButton(m_percentButton);
    toggles->addButton(m_rupeeButton);
    toggles->setExclusive(true);
    // The exclusive group unticks one button when the other is ticked, so the percent button
    // toggles on a change in either direction and one connection is enough. form() likewise reads
    // the percent button alone.
    connect(m_percentButton, &QPushButton::toggled, this, &PurchaseEntryScreen::refreshTotals);
    auto* discountInput = new QWidget;
    auto* discountLayout = new QHBoxLayout(discountInput);
    discountLayout->setContentsMargins(0, 0, 0, 0);
    discountLayout->setSpacing(4);
    discountLayout->addWidget(m_discount, 1);
    discountLayout->addWidget(m_percentButton);
    discountLayout->addWidget(m_rupeeButton);
    // The labelled parts are kept in members because discount and shipping move between the bottom
    // bar (wide) and the row under the cart (compact).
    m_discountPart = labelled(m_discountLabel, discountInput);
    m_shippingPart = labelled(m_shippingLabel, m_shipping);
    m_modePart = labelled(new QLabel(QStringLiteral("Payment Mode")), m_mode);
    m_paidPart = labelled(m_paidLabel, m_paid);
    // textChanged also fires for setText, so the totals follow when resetPurchaseForm puts the
    // charges back to "0".
    for (QLineEdit* input : {m_discount, m_shipping, m_paid})
        connect(input, &QLineEdit::textChanged, this, &PurchaseEntryScreen::refreshTotals);
    // The mode changes no amount, but its name stands in the paid labels that refreshTotals
    // writes. The connection comes after addItems, whose first selection would otherwise call
    // refreshTotals before the summary labels exist.
    connect(m_mode, &QComboBox::currentTextChanged, this, &PurchaseEntryScreen::refreshTotals);
    auto* compactChargesLayout = new QHBoxLayout(m_compactCharges);
    compactChargesLayout->setContentsMargins(0, 0, 0, 0);
    compactChargesLayout->setSpacing(12);

    // The totals: the summary rows (wide) or the total with balance and paid (compact).
    auto* wideSummary = new QGridLayout(m_wideSummary);
    wideSummary->setContentsMargins(0, 0, 0, 0);
    wideSummary->setVerticalSpacing(2);
    // The order is a contract: row n here becomes m_summaryValues.at(n), and refreshTotals writes
    // by these numbers, for instance 3 for the total and 5 for the balance. It also finds the
    // title of the paid row at grid position 4, 0. A new or moved row means changing those places
    // too.
    const QStringList summaryTitles{QStringLiteral("Sub Total"), QStringLiteral("Discount"),
                                    QStringLiteral("Shipping"),  QStringLiteral("Total Amount"),
                                    QStringLiteral("Paid"),      QStringLiteral("Balance Due")};
    for (int row = 0; row < summaryTitles.size(); ++row) {
        auto* title = new QLabel(summaryTitles.at(row) + QStringLiteral(":"));
        title->setObjectName(QStringLiteral("summaryTitle"));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
        QLabel* value = summaryValue();
        value->setObjectName(QStringLiteral("summary%1").arg(row));
        wideSummary->addWidget(title, row, 0);
        wideSummary->addWidget(value, row, 1);
        m_summaryValues << value;
    }
    m_summaryValues.at(1)->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)));
    m_summaryValues.at(3)->setFont(ui::boldFont(m_summaryValues.at(3)->font(), 1.25));
    m_summaryValues.at(3)->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::primary)));
    m_summaryValues.at(4)->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)));
    m_summaryValues.at(5)->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(ui::cssColor(ui::Theme::error)));
    auto* compactSummary = new QHBoxLayout(m_compactSummary);
    compactSummary->setContentsMargins(0, 0, 0, 0);
    auto* totalColumn = new QVBoxLayout;
    auto* totalTitle = new QLabel(QStringLiteral("TOTAL AMOUNT"));
    totalTitle->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    totalColumn->addWidget(totalTitle);
    m_compactTotal->setObjectName(QStringLiteral("compactTotal"));
    m_compactTotal->setFont(ui::boldFont(m_compactTotal->font(), 1.6));
    totalColumn->addWidget(m_compactTotal);
    auto* dueColumn = new QVBoxLayout;
    m_compactBalance->setAlignment(Qt::AlignRight);
    m_compactBalance->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(ui::cssColor(ui::Theme::error)));
    m_compactPaid->setAlignment(Qt::AlignRight);
    m_compactPaid->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)));
    dueColumn->addWidget(m_compactBalance);
    dueColumn->addWidget(m_compactPaid);
    compactSummary->addLayout(totalColumn, 1);
    compactSummary->addLayout(dueColumn);

    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(44);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { savePurchase(); });

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setLayout(m_contentColumn);
    m_contentColumn->setContentsMargins(16, 16, 16, 16);
    m_contentColumn->setSpacing(14);
    m_contentColumn->addWidget(headerCard);
    m_contentColumn->addLayout(m_itemsHead);
    m_contentColumn->addWidget(cartCard);
    m_contentColumn->addWidget(m_compactCharges);
    // The stretch at the end takes the spare height, so a short cart leaves the cards at the top
    // instead of spreading them out.
    m_contentColumn->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // Lets the content follow the width of the viewport, so the grids inside can use the room
    // their column stretches ask for.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, #content { background: %1; }").arg(ui::cssColor(ui::Theme::pageBackground)));
    layout->addWidget(scroll, 1);

    // The bar sits outside the scroll area, so the totals and the save button stay in view however
    // long the cart grows.
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setProperty("card", true);
    bar->setLayout(m_bar);
    m_bar->setContentsMargins(16, 10, 16, 10);
    m_bar->setHorizontalSpacing(16);
    layout->addWidget(bar);

    // The first call arranges the widgets without waiting for a resize. refreshCart then fills the
    // labels and disables saving, as the cart is still empty; a bill to edit is filled in later,
    // by load.
    placeForWidth();
    refreshCart();
    refreshScanState();
}

PurchaseEntryScreen::~PurchaseEntryScreen() = default;

// Takes a snapshot of the inputs, with the charges still as typed text. The totals on screen and
// the saved bill both start from it, so they read the fields in the same way, and edits made
// during a save do not reach the bill being written.
PurchaseForm PurchaseEntryScreen::form() const
{
    return {.cart = m_cart,
            .supplier = m_supplier->text(),
            .isGuestSupplier = m_guest,
            .invoiceNo = m_invoiceNo->text(),
            .charges = {.discount = m_discount->text(),
                        .discountIsPercent = m_percentButton->isChecked(),
                        .shipping = m_shipping->text(),
                        .paid = m_paid->text()},
            .date = m_date};
}

// Show events come again whenever the page is hidden and shown, so m_started lets the load run
// once. A second load would put the stored bill back over what the user has changed.
void PurchaseEntryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    load();
}

// The release opens the picker and the event still goes on to the base class, so the field handles
// the click as usual. Giving the field focus from code does not open the picker, as it sends no
// mouse release.
bool PurchaseEntryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_entryName && event->type() == QEvent::MouseButtonRelease)
        openProductPicker();
    return QWidget::eventFilter(watched, event);
}

// This runs for each step of a resize, but placeForWidth returns at once unless the width has
// crossed the compact limit.
void PurchaseEntryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeForWidth();
}

// Fills the form from the purchase to edit before waiting for the vendors, so the bill shows
// without that delay. Nothing of the page is touched after the wait, so no guard is needed here;
// loadVendors has its own.
QCoro::Task<void> PurchaseEntryScreen::load()
{
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    if (m_purchaseToEdit) {
        const data::Purchase& edited = *m_purchaseToEdit;
        // Opening stock is not loaded into the form: the message is shown and the cart stays
        // empty. savePurchase refuses such a purchase as well, should lines be added by hand.
        if (isOpeningStock(edited)) {
            ui::showMessage(this, QStringLiteral("Opening stock is set in the product form."), ui::Tone::Failure);
        } else {
            m_invoiceNo->setText(edited.invoiceNo);
            setSupplierText(edited.sellerName);
            // The stored moment is turned into local time before its day is shown. For example,
            // 20:00 UTC on 4 May is 01:30 on 5 May at UTC+5:30, so the field shows 05 May there.
            m_date = edited.date.moment.toLocalTime();
            m_dateField->setValue(m_date.toString(QStringLiteral("dd MMM yyyy")));
            // The edited purchase stands for its bill: purchaseBillRows picks the rows out of the
            // stored purchases, and cartOfRows turns them into cart lines with the help of the
            // products.
            m_cart = cartOfRows(purchaseBillRows(m_businessData.allPurchases(), edited), m_businessData.allProducts(),
                                company->value());
            refreshCart();
        }
    }
    auto loading = loadVendors(company->value());
    co_await loading;
}

// Replaces the whole suggestion list on success. A failure keeps the earlier list and goes to the
// console without a message, since a supplier name can still be typed without suggestions. The
// catch block touches no member, so it needs no guard.
QCoro::Task<void> PurchaseEntryScreen::loadVendors(qint64 companyId)
{
    QPointer<PurchaseEntryScreen> self(this);
    try {
        auto reading = jobs::loadVendorChoices(data::CompanyId(companyId));
        QList<data::Vendor> vendors = co_await reading;
        if (self)
            m_vendors = std::move(vendors);
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching vendors: ") +
                              platform::describeError(std::current_exception()));
    }
}

// Lists the vendors whose name, mobile or GSTIN contains the text. Name and GSTIN are compared in
// lower case, so "27ab" finds a GSTIN with "27AB" in it; the mobile is compared as typed. An empty
// text lets every loaded vendor through, so clearing the field shows the full list.
void PurchaseEntryScreen::showSuggestions(const QString& text)
{
    const QString lower = text.toLower();
    QStringList names;
    for (const data::Vendor& vendor : std::as_const(m_vendors)) {
        if (text.isEmpty() || vendor.name.toLower().contains(lower) || vendor.mobile.contains(text) ||
            vendor.gstin.toLower().contains(lower))
            names << vendor.name;
    }
    m_suggestions->setStringList(names);
    // A popup left open by the previous key would still stand there when nothing matches, so it is
    // hidden explicitly.
    if (names.isEmpty())
        m_completer->popup()->hide();
    else
        m_completer->complete();
}

// Setting the text this way raises no textEdited, so it leaves the suggestions and m_guest alone.
// A caller that changes who the supplier is must set m_guest and the box itself.
void PurchaseEntryScreen::setSupplierText(const QString& text)
{
    m_supplier->setText(text);
}

// Moves the existing widgets into the wide or the compact arrangement, so typed text survives the
// switch. The limit itself counts as wide, because the comparison is strict. m_placed lets the
// first call through, when m_compact does not yet describe any arrangement.
void PurchaseEntryScreen::placeForWidth()
{
    const bool compact = width() < kCompactBelowWidth;
    if (m_placed && compact == m_compact)
        return;
    m_placed = true;
    m_compact = compact;
    const bool editing = m_purchaseToEdit.has_value();

    takeAll(m_headerGrid);
    // A grid keeps its column stretches after its items are taken. Without the reset, going from
    // wide (4:3:2) to compact (1:1) would leave the empty third column claiming a share of the
    // width.
    for (int column = 0; column < 3; ++column)
        m_headerGrid->setColumnStretch(column, 0);
    if (compact) {
        m_headerGrid->addWidget(m_supplierPart, 0, 0, 1, 2);
        m_headerGrid->addWidget(m_invoiceNo, 1, 0);
        m_headerGrid->addWidget(m_dateField, 1, 1);
        m_headerGrid->setColumnStretch(0, 1);
        m_headerGrid->setColumnStretch(1, 1);
    } else {
        m_headerGrid->addWidget(m_supplierPart, 0, 0);
        m_headerGrid->addWidget(m_invoiceNo, 0, 1);
        m_headerGrid->addWidget(m_dateField, 0, 2);
        m_headerGrid->setColumnStretch(0, 4);
        m_headerGrid->setColumnStretch(1, 3);
        m_headerGrid->setColumnStretch(2, 2);
    }

    takeAll(m_itemsHead);
    m_itemsHead->addWidget(m_itemsTitle, 0, 0);
    m_itemsHead->addWidget(m_billAttached, 0, 2);
    m_itemsHead->addWidget(m_scanProgress, 0, 3);
    m_itemsHead->addWidget(m_scanButton, 0, 4);
    if (compact) {
        m_itemsHead->addWidget(m_addButton, 0, 5);
        m_itemsHead->addWidget(m_scanCode, 1, 0, 1, 6);
    } else {
        m_itemsHead->addWidget(m_scanCode, 0, 1);
    }
    // The add button has no cell in the wide layout but may still be a child from an earlier
    // compact one, so it must be hidden. It is shown after being placed, because a widget shown
    // without a parent opens as a window of its own.
    m_addButton->setVisible(compact);
    m_table->setEntryRowShown(!compact);
    m_table->setFitsNarrowRoom(compact);

    // The cast relies on the constructor having given m_compactCharges a QHBoxLayout. The two
    // parts are taken out of it here and out of the bar by takeAll, whichever held them; removing
    // a widget that a layout does not hold does nothing.
    auto* compactCharges = static_cast<QHBoxLayout*>(m_compactCharges->layout());
    compactCharges->removeWidget(m_discountPart);
    compactCharges->removeWidget(m_shippingPart);
    takeAll(m_bar);
    for (int column = 0; column < 4; ++column)
        m_bar->setColumnStretch(column, 0);
    if (compact) {
        compactCharges->addWidget(m_discountPart, 1);
        compactCharges->addWidget(m_shippingPart, 1);
        m_bar->addWidget(m_modePart, 0, 0);
        m_bar->addWidget(m_paidPart, 0, 1);
        m_bar->addWidget(m_compactSummary, 1, 0, 1, 2);
        m_bar->addWidget(m_saveButton, 2, 0, 1, 2);
        m_bar->setColumnStretch(0, 1);
        m_bar->setColumnStretch(1, 1);
        m_shippingLabel->setText(QStringLiteral("Shipping Charges (₹)"));
        m_paidLabel->setText(QStringLiteral("Paid (₹)"));
        m_saveButton->setText(editing ? QStringLiteral("UPDATE PURCHASE") : QStringLiteral("RECORD PURCHASE"));
    } else {
        m_bar->addWidget(m_discountPart, 0, 0);
        m_bar->addWidget(m_shippingPart, 0, 1);
        m_bar->addWidget(m_modePart, 0, 2);
        m_bar->addWidget(m_paidPart, 0, 3);
        m_bar->addWidget(m_wideSummary, 1, 0, 1, 3, Qt::AlignRight);
        m_bar->addWidget(m_saveButton, 1, 3, Qt::AlignBottom);
        for (int column = 0; column < 4; ++column)
            m_bar->setColumnStretch(column, 1);
        m_shippingLabel->setText(QStringLiteral("Shipping (₹)"));
        m_paidLabel->setText(QStringLiteral("Paid Amount (₹)"));
        m_saveButton->setText(editing ? QStringLiteral("UPDATE") : QStringLiteral("RECORD PURCHASE"));
    }
    // The summary that is not in use was taken out of the bar but still exists, so its visibility
    // has to be switched by hand. As with the add button, this comes after the placing.
    m_compactCharges->setVisible(compact);
    m_wideSummary->setVisible(!compact);
    m_compactSummary->setVisible(compact);
    // The text of the scan button depends on m_compact, which has just changed.
    refreshScanState();
}

// Rebuilds the table rows from m_cart and then the totals. The callbacks of a row capture its
// index, so code that adds, removes or reorders cart lines must call this afterwards, or the
// buttons would act on the wrong line. The row total is quantity times cost before any discount: 4
// at 25 shows 100.
void PurchaseEntryScreen::refreshCart()
{
    QList<ui::LineItemsRow> rows;
    for (int row = 0; row < m_cart.size(); ++row) {
        const PurchaseEntryLine& line = m_cart.at(row);
        rows.append(ui::LineItemsTable::productLineRow(
            {.name = line.product.name,
             .serial = line.serial,
             .quantity = line.quantity,
             .priceText = data::shownRupeeText(line.unitCost),
             .totalText = data::shownRupeeText(double(line.quantity) * line.unitCost),
             .edit = [this, row] { editCartLine(row); },
             .remove = [this, row] { removeLine(row); },
             .step = [this, row](int delta) { changeLineQuantity(row, delta); },
             .serialEdited =
                 [this, row](const QString& text) {
                     // The serial has no part in the totals, so typing writes straight into the
                     // cart line without rebuilding the table. The check covers a callback whose
                     // row no longer exists.
                     if (row < m_cart.size())
                         m_cart[row].serial = text;
                 }}));
    }
    m_table->setRows(rows);
    refreshTotals();
}

// Fills both the wide and the compact labels, whichever are showing, so a switch of layout needs
// no new calculation. It runs for a change in the cart, a charge, the discount mode or the payment
// mode.
void PurchaseEntryScreen::refreshTotals()
{
    const PurchaseForm current = form();
    const PurchaseTotals totals = purchaseTotals(current.cart, current.charges);
    const QString mode = m_mode->currentText();
    m_discountLabel->setText(current.charges.discountIsPercent ? QStringLiteral("Discount (%)")
                                                               : QStringLiteral("Discount (₹)"));
    m_summaryValues.at(0)->setText(data::shownRupeeText(totals.subtotal));
    m_summaryValues.at(1)->setText(QStringLiteral("-") + data::shownRupeeText(totals.discount));
    m_summaryValues.at(2)->setText(QStringLiteral("+") + data::shownRupeeText(totals.shipping));
    m_summaryValues.at(3)->setText(data::shownRupeeText(totals.total));
    m_summaryValues.at(4)->setText(data::shownRupeeText(totals.paid));
    m_summaryValues.at(5)->setText(data::shownRupeeText(totals.balance));
    // The title of the paid row was not kept in a member, so it is found by its cell, row 4 and
    // column 0 of the summary grid.
    if (auto* paidTitle =
            qobject_cast<QLabel*>(static_cast<QGridLayout*>(m_wideSummary->layout())->itemAtPosition(4, 0)->widget()))
        paidTitle->setText(QStringLiteral("Paid (") + mode + QStringLiteral("):"));
    m_compactTotal->setText(data::shownRupeeText(totals.total));
    m_compactBalance->setText(QStringLiteral("Balance Due: ") + data::shownRupeeText(totals.balance));
    m_compactPaid->setText(QStringLiteral("Paid: ") + data::shownRupeeText(totals.paid) + QStringLiteral(" (") + mode +
                           QStringLiteral(")"));
    // An edit made while a save is running also ends up here, so m_saving is checked to keep the
    // button from coming back to life before the write is done.
    m_saveButton->setEnabled(!m_cart.isEmpty() && !m_saving);
}

// Draws the scan controls from m_attachedBillPath, m_extracting and m_compact; whoever changes one
// of them calls this next. The attached mark depends on the path alone, so it stays after a failed
// extraction until the form is reset.
void PurchaseEntryScreen::refreshScanState()
{
    m_billAttached->setVisible(m_attachedBillPath.has_value());
    m_scanProgress->setVisible(m_extracting);
    m_scanButton->setEnabled(!m_extracting);
    if (m_extracting)
        m_scanButton->setText(QStringLiteral("Extracting..."));
    else
        m_scanButton->setText(m_compact ? QStringLiteral("Scan AI") : QStringLiteral("Scan AI Bill"));
}

// addToPurchaseCart decides how the line joins the cart, unlike addScannedProduct, which appends
// its line directly.
void PurchaseEntryScreen::addLine(const PurchaseEntryLine& line)
{
    addToPurchaseCart(m_cart, line);
    refreshCart();
}

// The product is dropped together with its name, otherwise the next Add would take the old product
// from an empty-looking row. Setting quantity and cost raises textChanged, which brings the row's
// total up to date.
void PurchaseEntryScreen::clearEntryRow()
{
    m_entryProduct.reset();
    m_entryName->clear();
    m_entrySerial->clear();
    m_entryQuantity->setText(QStringLiteral("1"));
    m_entryCost->setText(QStringLiteral("0.00"));
}

// Whether a product is chosen is judged by m_entryProduct and not by the text in the field. The
// row is cleared after addLine, since the line is read from its fields, and the focus returns to
// the name for the next product.
void PurchaseEntryScreen::addEntryRowLine()
{
    if (!m_entryProduct) {
        ui::showMessage(this, QStringLiteral("Please select a product first."), ui::Tone::Failure);
        return;
    }
    addLine({.product = *m_entryProduct,
             .quantity = data::readQuantity(m_entryQuantity->text()),
             .unitCost = data::readAmount(m_entryCost->text()),
             .serial = m_entrySerial->text().trimmed()});
    clearEntryRow();
    m_entryName->setFocus();
}

// The common end of the picker and of the quick add. The compact layout has no entry row, so the
// product goes straight into the cart, once and at its own price. The wide layout fills the entry
// row and leaves any quantity or serial already typed there.
void PurchaseEntryScreen::takePickedProduct(const data::Product& product)
{
    if (m_compact) {
        addLine({.product = product, .quantity = 1, .unitCost = product.price, .serial = QString()});
        return;
    }
    m_entryProduct = product;
    m_entryName->setText(product.name);
    m_entryCost->setText(data::decimalText(product.price));
    m_entrySerial->setFocus();
}

// Stepping below 1 removes the line: a quantity of 1 with step -1 gives 0, and the line goes,
// while 3 with step 1 becomes 4. The index comes from a row callback, so it is checked against the
// cart as it is now.
void PurchaseEntryScreen::changeLineQuantity(int line, int step)
{
    if (line < 0 || line >= m_cart.size())
        return;
    const qint64 quantity = m_cart.at(line).quantity + step;
    if (quantity < 1)
        m_cart.removeAt(line);
    else
        m_cart[line].quantity = quantity;
    refreshCart();
}

void PurchaseEntryScreen::removeLine(int line)
{
    if (line < 0 || line >= m_cart.size())
        return;
    m_cart.removeAt(line);
    refreshCart();
}

// In the wide layout the line is taken out of the cart and put into the entry row, replacing what
// was there, and comes back when Add is pressed. In the compact layout a dialog asks for the new
// texts and the line is changed in place.
QCoro::Task<void> PurchaseEntryScreen::editCartLine(int line)
{
    if (line < 0 || line >= m_cart.size())
        co_return;
    // A copy, because the line is removed from the cart in one branch and the cart can change
    // during the wait in the other.
    const PurchaseEntryLine edited = m_cart.at(line);
    if (!m_compact) {
        m_entryProduct = edited.product;
        m_entryName->setText(edited.product.name);
        m_entrySerial->setText(edited.serial);
        m_entryQuantity->setText(QString::number(edited.quantity));
        m_entryCost->setText(data::decimalText(edited.unitCost));
        // The line leaves the cart while it is being edited, so pressing Add does not count it
        // twice.
        m_cart.removeAt(line);
        refreshCart();
        m_entryQuantity->setFocus();
        co_return;
    }
    QPointer<PurchaseEntryScreen> self(this);
    auto asking = ui::askLineItemTexts(new ui::LineItemDialog(
        edited.product.name, {edited.serial, QString::number(edited.quantity), data::decimalText(edited.unitCost)},
        this));
    const std::optional<ui::LineItemTexts> texts = co_await asking;
    // After the wait the page may be gone, the dialog cancelled or the cart shorter than before,
    // so the index is checked again before it is used.
    if (!self || !texts || line >= m_cart.size())
        co_return;
    // A quantity or cost that is not a number keeps the line's own.
    PurchaseEntryLine& changed = m_cart[line];
    changed.serial = texts->serial.trimmed();
    changed.quantity = data::readWholeNumber(texts->quantity).value_or(changed.quantity);
    changed.unitCost = data::readDecimal(texts->price).value_or(changed.unitCost);
    refreshCart();
}

QCoro::Task<void> PurchaseEntryScreen::pickPurchaseDate()
{
    QPointer<PurchaseEntryScreen> self(this);
    auto picking = ui::pickDate(this, m_date.date(), QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> day = co_await picking;
    if (!self || !day)
        co_return;
    // A picked day is stored as midnight local time. Without a pick, a new purchase keeps the
    // moment at which the page was created.
    m_date = QDateTime(*day, QTime(0, 0));
    m_dateField->setValue(m_date.toString(QStringLiteral("dd MMM yyyy")));
}

QCoro::Task<void> PurchaseEntryScreen::openAddSupplier()
{
    QPointer<PurchaseEntryScreen> self(this);
    const auto& company = m_session.currentCompany();
    if (!company || !company->id)
        co_return;
    // The id is copied before the dialog opens, since the company is a reference into the session
    // and is not read again after the wait.
    const qint64 id = *company->id;
    auto* dialog =
        new jobs::VendorFormDialog(m_vendorsState, std::nullopt, data::CompanyId(id), company->country, this);
    auto showing = ui::showDialog(dialog);
    co_await showing;
    if (!self)
        co_return;
    // Two lists hold vendors: the shared vendors state and this page's suggestions, and both are
    // read again. The dialog's result is not looked at, so this also happens after a cancel.
    m_vendorsState.fetchVendorsPage(data::CompanyId(id));
    auto loading = loadVendors(id);
    co_await loading;
}

QCoro::Task<void> PurchaseEntryScreen::openProductPicker()
{
    QPointer<PurchaseEntryScreen> self(this);
    // The list is copied into the coroutine's frame. The dialog answers with a row number, which
    // must still point at the same product if the stored products change while it is open.
    const QList<data::Product> products = m_businessData.allProducts();
    const ui::SearchableList list = productChoices(products, &data::decimalText);
    auto* dialog = new ui::SearchableListDialog(list, this);
    dialog->setObjectName(QStringLiteral("productPicker"));
    auto* addNew =
        new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::primary), QStringLiteral("Add New Product"), dialog);
    addNew->setProperty("variant", QStringLiteral("text"));
    // A third way to end the dialog: the value 2 differs from QDialog::Rejected (0) and
    // QDialog::Accepted (1), so the result alone tells the three apart.
    connect(addNew, &QPushButton::clicked, dialog, [dialog] { dialog->done(kAddNewProduct); });
    if (auto* column = qobject_cast<QVBoxLayout*>(dialog->layout()))
        column->insertWidget(2, addNew, 0, Qt::AlignLeft);
    // The chosen row and the search text are read from the dialog after it closes, so it is
    // watched in case it has been destroyed by then.
    const QPointer<ui::SearchableListDialog> guard(dialog);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (!self || !guard)
        co_return;
    if (result == kAddNewProduct) {
        // What the user had typed in the search becomes the starting name of the new product. If
        // the field is not found, the name starts empty.
        const auto* search = guard->findChild<QLineEdit*>(QStringLiteral("search"));
        auto adding = quickAddProduct(search ? search->text() : QString());
        co_await adding;
        co_return;
    }
    const int row = guard->chosenRow();
    if (result == QDialog::Accepted && row >= 0 && row < products.size())
        takePickedProduct(products.at(row));
}

// The name comes by value, so it stays valid in the coroutine's frame. An accepted dialog with a
// product continues through takePickedProduct, exactly as if the product had been picked from the
// list.
QCoro::Task<void> PurchaseEntryScreen::quickAddProduct(QString name)
{
    QPointer<PurchaseEntryScreen> self(this);
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    auto* dialog = new QuickAddProductDialog(m_businessData, company->value(), name, this);
    const QPointer<QuickAddProductDialog> guard(dialog);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (!self || !guard || result != QDialog::Accepted || !guard->product())
        co_return;
    takePickedProduct(*guard->product());
}

// No match gives a message, a single match is added at once, and several matches open a list to
// choose from. The field is cleared and focused before the outcome is known, so the next code can
// follow directly.
QCoro::Task<void> PurchaseEntryScreen::findProductsByCode()
{
    QPointer<PurchaseEntryScreen> self(this);
    const QString code = m_scanCode->text().trimmed();
    if (code.isEmpty())
        co_return;
    // The namespace is spelled out because this method has the same name as the free function and
    // would hide it. The result is a local copy, so the row picked later still fits it.
    const QList<data::Product> found =
        inventory::findProductsByCode(m_businessData.allProducts(), m_businessData.allPurchases(), code);
    m_scanCode->clear();
    m_scanCode->setFocus();
    if (found.isEmpty()) {
        ui::showMessage(this, QStringLiteral("No product found"), ui::Tone::Failure);
        co_return;
    }
    if (found.size() == 1) {
        addScannedProduct(found.constFirst(), code);
        co_return;
    }
    const ui::SearchableList list = productChoices(found, &data::amountText);
    auto picking = ui::pickRowFromList(this, list);
    const std::optional<int> row = co_await picking;
    if (self && row && *row >= 0 && *row < found.size())
        addScannedProduct(found.at(*row), code);
}

// Adds one piece at the product's own price with the entered code as its serial. It skips the
// entry row in the wide layout too, so a scan needs no further confirmation.
void PurchaseEntryScreen::addScannedProduct(const data::Product& product, const QString& code)
{
    // A scanned line stands on its own, even beside a line of the same product.
    m_cart.append({.product = product, .quantity = 1, .unitCost = product.price, .serial = code});
    refreshCart();
    ui::showMessage(this, product.name + QStringLiteral(" added"), ui::Tone::Success, std::chrono::seconds(1));
}

// Checks for a running extraction and for the API key before asking for a file, so the user does
// not pick a bill that cannot be sent. A cancelled dialog ends quietly, and a failing one is noted
// on the console.
QCoro::Task<void> PurchaseEntryScreen::pickAndExtractBill()
{
    QPointer<PurchaseEntryScreen> self(this);
    if (m_extracting)
        co_return;
    if (m_pcSettings.geminiApiKey().isEmpty()) {
        ui::showMessage(this,
                        QStringLiteral("Please configure the Gemini API Key in Settings to enable AI Bill Extraction."),
                        ui::Tone::Failure);
        co_return;
    }
    std::optional<QString> path;
    try {
        auto choosing = ui::chooseFileToOpen(this, QStringLiteral("Select Bill"),
                                             QStringLiteral("Bills (*.pdf *.jpg *.jpeg *.png)"));
        path = co_await choosing;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error picking file: ") +
                              platform::describeError(std::current_exception()));
        co_return;
    }
    if (!self || !path)
        co_return;
    auto extracting = extractBill(*path);
    co_await extracting;
}

QCoro::Task<void> PurchaseEntryScreen::extractBill(QString path)
{
    QPointer<PurchaseEntryScreen> self(this);
    m_attachedBillPath = path;
    // Set before the first wait, so that the button is disabled and pickAndExtractBill turns away
    // a second start while this one is running.
    m_extracting = true;
    refreshScanState();
    BillExtractionService service(m_pcSettings.geminiApiKey());
    std::optional<QJsonObject> answer;
    // The failure is kept as text and reported after the catch block, so success and failure share
    // the same check of the page and the same reset of m_extracting.
    std::optional<QString> failure;
    try {
        auto extracting = service.extractBillData(path);
        answer = co_await extracting;
    } catch (...) {
        failure = ui::failureReason(std::current_exception());
    }
    // A page that was left drops the answer.
    if (!self)
        co_return;
    // Cleared before the outcome is examined, as several returns follow and the scan button must
    // be usable again after any of them.
    m_extracting = false;
    refreshScanState();
    if (failure) {
        ui::showMessage(this, QStringLiteral("AI Extraction Error: ") + *failure, ui::Tone::Failure);
        co_return;
    }
    if (!answer) {
        ui::showMessage(this, QStringLiteral("Could not extract data from the bill."), ui::Tone::Plain);
        co_return;
    }
    // The result holds either a text saying what is wrong with the answer or the bill itself. The
    // form is changed in the second case alone, so an unusable answer leaves the user's input as
    // it was.
    const auto read = readScannedBill(*answer);
    if (const auto* problem = std::get_if<QString>(&read)) {
        ui::showMessage(this, QStringLiteral("AI Extraction Error: The answer cannot be used: ") + *problem,
                        ui::Tone::Failure);
        co_return;
    }
    applyScannedBill(std::get<ScannedBill>(read));
    ui::showMessage(this, QStringLiteral("AI Extraction Complete!"), ui::Tone::Success);
}

// Merges the bill into the form instead of replacing it: a supplier, number or date the bill does
// not give leaves the present value, and the items join the lines already in the cart.
void PurchaseEntryScreen::applyScannedBill(const ScannedBill& bill)
{
    if (bill.supplier) {
        setSupplierText(*bill.supplier);
        m_guest = false;
        m_guestBox->setChecked(false);
    }
    if (bill.invoiceNo)
        m_invoiceNo->setText(*bill.invoiceNo);
    if (bill.date) {
        m_date = *bill.date;
        m_dateField->setValue(m_date.toString(QStringLiteral("dd MMM yyyy")));
    }
    const QList<data::Product>& products = m_businessData.allProducts();
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    for (const ScannedItem& item : bill.items) {
        data::Product product;
        // A matched product keeps its own price, while the line takes the cost from the bill: an
        // item billed at 40 for a product priced 55 gives a line at 40. An unmatched item gets a
        // new product value with the company, the billed name and the billed price.
        if (const auto matched = matchScannedProduct(products, item.name)) {
            product = *matched;
        } else {
            product.companyId = company ? company->value() : 0;
            product.name = item.name;
            product.price = item.unitPrice;
        }
        addToPurchaseCart(m_cart,
                          {.product = product, .quantity = item.quantity, .unitCost = item.unitPrice, .serial = {}});
    }
    refreshCart();
}

// Checks the form, writes the bill, and then leaves the page after an edit or empties it for the
// next bill. A failed write keeps all the input, so the user can try again.
QCoro::Task<void> PurchaseEntryScreen::savePurchase()
{
    QPointer<PurchaseEntryScreen> self(this);
    if (m_saving)
        co_return;
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    const PurchaseForm current = form();
    // Saving over an opening-stock row would retire the opening stock of every product.
    const QString problem = m_purchaseToEdit && isOpeningStock(*m_purchaseToEdit)
                                ? QStringLiteral("Opening stock is set in the product form.")
                                : purchaseFormProblem(current);
    if (!problem.isEmpty()) {
        ui::showMessage(this, problem, ui::Tone::Failure);
        co_return;
    }
    // Stays empty for a new purchase. For an edit it names the stored bill that the new one takes
    // the place of.
    std::optional<data::ReplacedPurchaseBill> replaces;
    if (m_purchaseToEdit)
        replaces = replacedBill(*m_purchaseToEdit);
    data::PurchaseBill bill = purchaseBill(current, *company, std::move(replaces));
    // Set before the write starts: it turns away a second save and keeps refreshTotals from
    // enabling the button during the wait.
    m_saving = true;
    auto storing = storeBill(&m_businessData, std::move(bill));
    auto writing = ui::awaitWrite(this, {m_saveButton}, std::move(storing),
                                  {.success = QStringLiteral("Purchase recorded successfully!"),
                                   .failure = QStringLiteral("Could not save the purchase: "),
                                   .successAnchor = std::nullopt});
    const bool saved = co_await writing;
    if (!self)
        co_return;
    // Must be cleared before refreshTotals or resetPurchaseForm runs, since both decide the state
    // of the save button from it.
    m_saving = false;
    if (!saved) {
        refreshTotals();
        co_return;
    }
    // An edited bill is finished, so the page closes itself. Nothing of the page is touched after
    // the pop.
    if (m_purchaseToEdit) {
        if (ui::Navigator* navigator = ui::Navigator::of(this))
            navigator->pop();
        co_return;
    }
    resetPurchaseForm();
}

// Empties the bill but keeps the date, the payment mode, the discount mode and the entry row as
// they are. The cart is cleared first, so the totals recomputed by the charge fields already see
// no lines, and refreshCart then empties the table and disables saving.
void PurchaseEntryScreen::resetPurchaseForm()
{
    m_cart.clear();
    m_invoiceNo->setText(QString());
    setSupplierText(QString());
    m_discount->setText(QStringLiteral("0"));
    m_shipping->setText(QStringLiteral("0"));
    m_paid->setText(QStringLiteral("0"));
    m_attachedBillPath.reset();
    m_guest = false;
    m_guestBox->setChecked(false);
    refreshCart();
    refreshScanState();
}

} // namespace larkmend::inventory
