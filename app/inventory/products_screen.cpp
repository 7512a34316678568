/*
 * Shows the company's products with summary cards and filters, as a table or, on a narrow window,
 * as cards, and runs the dialogs that add, edit and delete them. Data flows one way: a change of
 * the business data calls refresh(), which updates the filter choices and the summary, then
 * applyFilter() rebuilds m_shown and showList() picks the page of the stack. Table and cards share
 * one model over m_shown. The user's writes go to the business data and not to m_shown, and come
 * back through that same path.
 */
#include "inventory/products_screen.h"

#include "data/business_data_state.h"
#include "data/masters_state.h"
#include "data/money.h"
#include "inventory/entry_choice.h"
#include "inventory/master_list_dialog.h"
#include "inventory/product_card_delegate.h"
#include "inventory/product_form_dialog.h"
#include "inventory/row_actions_delegate.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_parts.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/message_bar.h"
#include "ui/progress_circle.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/show_dialog.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace larkmend::inventory {

namespace {

// The values are column positions and must keep the order of the column list given to the model in
// the constructor. The delegates, the widths and the tint in ProductTableModel are all placed by
// them, so a new column has to be added in both places.
enum Column { Actions, Name, CategoryColumn, LocationColumn, Hsn, Price, Stock };

// Below this width the products are cards rather than a table.
constexpr int kNarrowWidth = 600;

// The stock's tint in the table and on the cards: red when low, green otherwise.
QColor stockTone(const data::Product& product)
{
    // Uses the same rule as the low stock filter and the summary count, so the red rows are the
    // ones that are counted.
    return isLowStock(product) ? ui::Theme::error : ui::Theme::success;
}

// The constant exists for its initializer, which registers the screen for the inventory page
// during static initialization, before any code asks for it by name.
const bool productsScreenRegistered =
    shell::registerPageScreen(shell::page::inventory, &shell::makeScreen<ProductsScreen>);

// The add or the edit with its opening stock, as one write to report.
QCoro::Task<void> storeProduct(data::BusinessDataState* businessData, bool edit, ProductFormValues values)
{
    // Both arguments are taken by value or as a plain pointer, so they live in the coroutine's own
    // frame while the write is under way. Each task is also held in a local, which keeps it alive
    // until the await is over.
    if (edit) {
        auto updating = businessData->updateProduct(std::move(values.product), values.openingStock);
        co_await updating;
    } else {
        auto adding = businessData->addProduct(std::move(values.product), values.openingStock);
        co_await adding;
    }
}

// The name in bold with the description under it in muted type, each on one line cut with an ellipsis.
class ProductNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the whole cell itself without the base class. It relies on the model joining name and
    // description with a line break, and treats text without a break as a name alone.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList lines = index.data().toString().split(QLatin1Char('\n'));
        const QRect area = option.rect.adjusted(8, 4, -8, -4);
        painter->save();
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold);
        const bool twoLines = lines.size() > 1;
        // With a description the cell is halved: a cell 48 high leaves 40 after the margins, 20
        // for each line. The name sits at the bottom of its half and the description at the top of
        // the other, so they meet in the middle; a lone name is centred in the full height.
        const QRect nameRect = twoLines ? QRect(area.left(), area.top(), area.width(), area.height() / 2) : area;
        painter->setFont(bold);
        painter->setPen(ui::Theme::text);
        painter->drawText(nameRect, Qt::AlignLeft | (twoLines ? Qt::AlignBottom : Qt::AlignVCenter),
                          boldMetrics.elidedText(lines.first(), Qt::ElideRight, area.width()));
        if (twoLines) {
            const QFontMetrics metrics(option.font);
            painter->setFont(option.font);
            painter->setPen(ui::Theme::mutedText);
            // Only the first line of a description that itself has line breaks is drawn, as the
            // text was split at each of them. The tooltip gives the full text.
            painter->drawText(QRect(area.left(), area.top() + area.height() / 2, area.width(), area.height() / 2),
                              Qt::AlignLeft | Qt::AlignTop,
                              metrics.elidedText(lines.at(1), Qt::ElideRight, area.width()));
        }
        painter->restore();
    }
};

} // namespace

// The products table: the record model with the name in bold, the description under it, and the stock tinted
// red when low and green otherwise.
class ProductTableModel : public ui::RecordTableModel<data::Product> {
public:
    using RecordTableModel::RecordTableModel;

    // Adds the stock colours and the description tooltip, and leaves the other roles and columns
    // to the record model.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid())
            return {};
        // Text and background use one tone, the background at an alpha of 30 out of 255, so the
        // number stays readable on its own colour.
        if (index.column() == Stock && (role == Qt::ForegroundRole || role == Qt::BackgroundRole)) {
            QColor tone = stockTone(recordAt(index.row()));
            if (role == Qt::BackgroundRole)
                tone.setAlpha(30);
            return tone;
        }
        if (index.column() == Name && role == Qt::ToolTipRole)
            return recordAt(index.row()).description;
        return RecordTableModel::data(index, role);
    }
};

// Builds the page from the top down and fills it last. The widgets are created without a parent
// and get one when a layout or the stack takes them. The closing refresh() needs the model, the
// stack pages and the empty text in place, so new parts belong before it.
ProductsScreen::ProductsScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_businessData(scope.businessData())
    , m_cards(new ui::SummaryCards)
    , m_search(new ui::SearchField(QStringLiteral("Search products by name or description...")))
    , m_categoryFilter(new QComboBox)
    , m_locationFilter(new QComboBox)
    , m_lowStockOnly(new QCheckBox(QStringLiteral("Low Stock Alert")))
    , m_filterGrid(new QGridLayout)
    , m_body(new QStackedWidget)
    , m_table(new QTableView)
    , m_cardList(new QListView)
    , m_addButton(new QPushButton(QStringLiteral("Add Product")))
    , m_header(new QGridLayout)
    , m_headerButtons(new QWidget)
{
    // Header.
    QLabel* title = ui::headingLabel(QStringLiteral("Products & Stock View"), 1.6);
    auto* subtitle = new QLabel(QStringLiteral("Manage your inventory and stock levels"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* categories = new QPushButton(QStringLiteral("Manage Categories"));
    categories->setProperty("variant", QStringLiteral("text"));
    auto* locations = new QPushButton(QStringLiteral("Manage Locations"));
    locations->setProperty("variant", QStringLiteral("text"));
    // The click starts the coroutine and drops its task. A QCoro task begins at once and runs on
    // without its handle, which is why the coroutines below guard themselves against the page
    // going away.
    connect(categories, &QPushButton::clicked, this, [this] { openMasterList(true); });
    connect(locations, &QPushButton::clicked, this, [this] { openMasterList(false); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { addProduct(); });
    auto* titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(categories);
    buttons->addWidget(locations);
    buttons->addWidget(m_addButton);
    m_headerButtons->setLayout(buttons);
    auto* header = new QWidget;
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->addLayout(titles, 0, 0);
    // The header's buttons are not placed here; placeFilters() puts them beside or under the title
    // to suit the width.
    header->setLayout(m_header);

    // Summary cards.
    m_cards->addCard(QStringLiteral("Total Products"), ui::Glyph::Inventory, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Low Stock Alert"), ui::Glyph::Inventory, ui::Theme::error);
    m_cards->addCard(QStringLiteral("Categories"), ui::Glyph::Label, ui::Theme::secondary);
    m_cards->addCard(QStringLiteral("Total Value"), ui::Glyph::Wallet, ui::Theme::success);

    // Filters: a search reloads nothing, but waits for the typing to pause so a long list is not refiltered on
    // every keystroke.
    connect(m_search, &ui::SearchField::searchChanged, this, [this](const QString& text) {
        // The handlers of the filter controls follow one pattern: store the new value in m_filter,
        // then rebuild the list. m_filter is thus the single record of what is chosen, and it
        // keeps the choice even while the data is loading.
        m_filter.search = text;
        applyFilter();
    });
    connect(m_categoryFilter, &QComboBox::currentIndexChanged, this, [this] {
        m_filter.categoryId = chosenEntry(m_categoryFilter);
        applyFilter();
    });
    connect(m_locationFilter, &QComboBox::currentIndexChanged, this, [this] {
        m_filter.locationId = chosenEntry(m_locationFilter);
        applyFilter();
    });
    connect(m_lowStockOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_filter.lowStockOnly = on;
        applyFilter();
    });
    for (QComboBox* combo : {m_categoryFilter, m_locationFilter}) {
        // A long name must not hold the page wider than a narrow window.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(3);
    }
    auto* filterCard = new QFrame;
    filterCard->setProperty("card", true);
    m_filterGrid->setContentsMargins(16, 12, 16, 12);
    m_filterGrid->setSpacing(12);
    filterCard->setLayout(m_filterGrid);

    // The list.
    m_model = new ProductTableModel(
        this, &ProductsScreen::shownProductsChanged, [this]() -> const QList<data::Product>& { return m_shown; },
        QList<ui::RecordColumn<data::Product>>{
            {QStringLiteral("Actions"), [](const data::Product&) { return QVariant(); }},
            {QStringLiteral("Product Name"),
             [](const data::Product& product) {
                 // The line break is the mark ProductNameDelegate splits at. Without a description
                 // none is added, so the name is centred alone.
                 return product.description.isEmpty() ? product.name
                                                      : product.name + QLatin1Char('\n') + product.description;
             }},
            {QStringLiteral("Category"),
             [this](const data::Product& product) {
                 // Looked up when the cell is asked for rather than stored with the row, so a cell
                 // shows the category's current name.
                 return liveName(m_businessData.allCategories(), product.categoryId);
             }},
            {QStringLiteral("Location"),
             [this](const data::Product& product) {
                 return liveName(m_businessData.allLocations(), product.locationId);
             }},
            {QStringLiteral("HSN Code"), [](const data::Product& product) { return ui::orDash(product.hsnCode); }},
            {QStringLiteral("Price (₹)"),
             [](const data::Product& product) { return data::shownRupeeText(product.price); },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Stock"), [](const data::Product& product) { return QString::number(product.stock); },
             Qt::AlignCenter},
        },
        this);
    m_table->setModel(m_model);
    m_table->setObjectName(QStringLiteral("productsTable"));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    // The widths follow the order of Column, one for each of the seven columns.
    ui::setListColumns(m_table, {120, 0, 130, 130, 100, 110, 80}, Name, {Actions, Price, Stock});
    m_table->verticalHeader()->setDefaultSectionSize(48);
    // The page is the parent because a Qt view does not take ownership of its delegate. The card
    // delegate below is given the same parent for the same reason.
    auto* actions = new RowActionsDelegate(QStringLiteral("Edit Product"), QStringLiteral("Delete Product"), this);
    m_table->setItemDelegateForColumn(Actions, actions);
    m_table->setItemDelegateForColumn(Name, new ProductNameDelegate(this));

    // The narrow layout: the same rows as cards, one product per row of the list.
    auto* cards = new ProductCardDelegate(
        [this](int row) {
            const data::Product& product = m_model->recordAt(row);
            // Takes the lookup that returns an empty text rather than a dash, since an empty
            // location makes the card leave the whole line out.
            const QString location = liveEntryName(m_businessData.allLocations(), product.locationId);
            return ProductCard{
                .name = product.name,
                .description = product.description,
                .price = QStringLiteral("Price: ") + data::shownRupeeText(product.price),
                .location = location.isEmpty() ? QString() : QStringLiteral("Location: ") + location,
                .stock = QStringLiteral("Stock: ") + QString::number(product.stock),
                .stockTone = stockTone(product),
            };
        },
        this);
    m_cardList->setObjectName(QStringLiteral("productCards"));
    // Sharing the table's model keeps row numbers equal in both layouts, so row 3 is the same
    // product in either, and one filter pass serves both.
    m_cardList->setModel(m_model);
    m_cardList->setModelColumn(Name);
    m_cardList->setItemDelegate(cards);
    m_cardList->setSelectionMode(QAbstractItemView::NoSelection);
    m_cardList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cardList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cardList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardList->setResizeMode(QListView::Adjust);
    // Lay out a long list in steps so the page answers while it fills.
    m_cardList->setLayoutMode(QListView::Batched);
    // A list of 1000 products is laid out in five steps, with events handled in between.
    m_cardList->setBatchSize(200);
    m_cardList->setFrameShape(QFrame::NoFrame);
    m_cardList->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_cardList->viewport()->setAutoFillBackground(false);

    // Both layouts' buttons lead to the same edit and delete.
    for (RowActionsDelegate* delegate : std::initializer_list<RowActionsDelegate*>{actions, cards}) {
        // The record is copied into the coroutine's parameter. The row number and the reference
        // from recordAt() hold only until m_shown is rebuilt, which can happen while a dialog is
        // open.
        connect(delegate, &RowActionsDelegate::editRequested, this,
                [this](int row) { editProduct(m_model->recordAt(row)); });
        connect(delegate, &RowActionsDelegate::deleteRequested, this,
                [this](int row) { deleteProduct(m_model->recordAt(row)); });
    }

    auto* empty = m_emptyState = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(ui::glyphIcon(ui::Glyph::Inventory, ui::Theme::mutedText).pixmap(72, 72));
    auto* emptyText = new QLabel(QStringLiteral("No products match your filters."));
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyLayout->addStretch();
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::ProgressCircle(40), 0, Qt::AlignCenter);
    // The loading page must stay first, as refresh() shows it by index 0. The other pages are
    // chosen by pointer and may change places.
    m_body->addWidget(loading);
    m_body->addWidget(m_table);
    m_body->addWidget(empty);
    m_body->addWidget(m_cardList);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(header);
    layout->addWidget(m_cards);
    layout->addWidget(filterCard);
    layout->addWidget(m_body, 1);
    // On a short or narrow window the page scrolls, and the list keeps room for a few rows.
    m_body->setMinimumHeight(360);
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The layout is settled before the first refresh. That call is needed besides the connection
    // because the data may have loaded before this page was made, and then no change would
    // announce it.
    placeFilters(width());
    connect(&m_businessData, &data::BusinessDataState::changed, this, &ProductsScreen::refresh);
    refresh();
}

// Members of this class, m_shown among them, are destroyed before the QWidget base deletes its
// children. Views left to the base could still ask the model for rows of a list that no longer
// exists.
ProductsScreen::~ProductsScreen()
{
    // The list reads its rows from this page while it goes, so it goes first.
    delete m_body;
}

// A new width can move the filters and also swap table and cards, so both are checked again; the
// filter itself is not rerun.
void ProductsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFilters(width());
    showList();
}

// Arranges the filters and the header's buttons for one of three shapes. A width of 599 gives
// shape 0, 600 to 899 gives shape 1, and 900 or more gives shape 2.
void ProductsScreen::placeFilters(int width)
{
    const int shape = width < 600 ? 0 : width < 900 ? 1 : 2;
    // The member holds the shape last laid out, not a width in pixels. Dragging the window from
    // 700 to 800 stays in shape 1 and returns here without touching the layouts.
    if (shape == m_filterLayoutWidth)
        return;
    m_filterLayoutWidth = shape;
    // The header's buttons go under the title when they cannot share its row.
    m_header->removeWidget(m_headerButtons);
    if (shape < 2)
        m_header->addWidget(m_headerButtons, 1, 0, Qt::AlignLeft);
    else
        m_header->addWidget(m_headerButtons, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_search, m_categoryFilter, m_locationFilter, m_lowStockOnly})
        m_filterGrid->removeWidget(control);
    // A grid keeps its column stretches when widgets leave it. Without the reset, going from the
    // wide shape to the middle one would leave column 2 with its stretch of 2, since the middle
    // shape sets only the first two columns.
    for (int column = 0; column < 4; ++column)
        m_filterGrid->setColumnStretch(column, 0);
    if (shape == 0) {
        m_filterGrid->addWidget(m_search, 0, 0);
        m_filterGrid->addWidget(m_categoryFilter, 1, 0);
        m_filterGrid->addWidget(m_locationFilter, 2, 0);
        m_filterGrid->addWidget(m_lowStockOnly, 3, 0);
    } else if (shape == 1) {
        // The search takes the whole first row and the other three controls share the second,
        // where the two drop-downs divide the spare width equally.
        m_filterGrid->addWidget(m_search, 0, 0, 1, 3);
        m_filterGrid->addWidget(m_categoryFilter, 1, 0);
        m_filterGrid->addWidget(m_locationFilter, 1, 1);
        m_filterGrid->addWidget(m_lowStockOnly, 1, 2);
        m_filterGrid->setColumnStretch(0, 1);
        m_filterGrid->setColumnStretch(1, 1);
    } else {
        m_filterGrid->addWidget(m_search, 0, 0);
        m_filterGrid->addWidget(m_categoryFilter, 0, 1);
        m_filterGrid->addWidget(m_locationFilter, 0, 2);
        m_filterGrid->addWidget(m_lowStockOnly, 0, 3);
        // Spare width is shared 3 to 2 to 2 among the search and the drop-downs: of 700 spare
        // pixels they get 300, 200 and 200. The check box has no stretch and gets none of it.
        m_filterGrid->setColumnStretch(0, 3);
        m_filterGrid->setColumnStretch(1, 2);
        m_filterGrid->setColumnStretch(2, 2);
    }
}

void ProductsScreen::refresh()
{
    // While loading, the filter choices are left alone, so a reload does not lose what the user
    // had chosen.
    if (m_businessData.isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    // A filter whose entry was retired falls back to its "All" entry.
    fillEntryChoice(m_categoryFilter, QStringLiteral("All Categories"), m_businessData.allCategories(),
                    m_filter.categoryId);
    fillEntryChoice(m_locationFilter, QStringLiteral("All Locations"), m_businessData.allLocations(),
                    m_filter.locationId);
    // Read back after filling, because a choice may have fallen back. Otherwise the list would go
    // on filtering by an entry the drop-down no longer shows.
    m_filter.categoryId = chosenEntry(m_categoryFilter);
    m_filter.locationId = chosenEntry(m_locationFilter);

    // Counts the full product list rather than m_shown, so the filters do not change the cards.
    // The positions 0 to 3 below follow the order in which the constructor added the cards.
    const InventorySummary summary =
        summarizeInventory(m_businessData.allProducts(), m_businessData.allCategories().size());
    m_cards->setValue(0, QString::number(summary.productCount));
    m_cards->setValue(1, QString::number(summary.lowStockCount));
    m_cards->setValue(2, QString::number(summary.categoryCount));
    m_cards->setValue(3, data::shownRupeeText(summary.stockValue));
    applyFilter();
}

// Rebuilds the shown rows from the full list. During loading it does nothing, as refresh() calls
// it once the data is there and m_filter already holds the latest choice.
void ProductsScreen::applyFilter()
{
    if (m_businessData.isLoading())
        return;
    m_shown = filterProducts(m_businessData.allProducts(), m_filter);
    // Sent after m_shown is replaced, because the model takes this signal as its notice to read
    // the list again through its callback.
    emit shownProductsChanged();
    showList();
}

// Only picks the page to show, which lets a resize call it without filtering again. During loading
// it returns early so that a resize does not replace the progress circle.
void ProductsScreen::showList()
{
    if (m_businessData.isLoading())
        return;
    // An empty result goes before the choice of layout. With rows to show, a width of 599 gives
    // the cards and 600 the table.
    if (m_shown.isEmpty()) {
        // A shop without products is told how to start rather than that a filter left nothing.
        m_emptyState->findChild<QLabel*>(QStringLiteral("emptyText"))
            ->setText(m_businessData.allProducts().isEmpty()
                          ? QStringLiteral("No products yet. Press \"Add Product\" to add the first one.")
                          : QStringLiteral("No products match your filters."));
        m_body->setCurrentWidget(m_emptyState);
    } else
        m_body->setCurrentWidget(width() < kNarrowWidth ? static_cast<QWidget*>(m_cardList) : m_table);
}

QCoro::Task<void> ProductsScreen::addProduct()
{
    // The page can be destroyed while the coroutine waits. The pointer then turns null, and since
    // the dialog is the page's child it must not be touched either, so the check comes before any
    // use of the two.
    QPointer<ProductsScreen> self(this);
    auto* dialog =
        new ProductFormDialog(m_businessData.allCategories(), m_businessData.allLocations(), std::nullopt, 0, this);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (!self || result != QDialog::Accepted)
        co_return;
    ProductFormValues values = dialog->values();
    const auto& company = m_session.currentCompany();
    if (!company || !company->id)
        co_return;
    // The form returns a product without id and company. The company is read after the dialog
    // closes, so it is the one current at saving, and the id stays unset for a new product.
    values.product.companyId = *company->id;
    auto saving = saveProduct(std::nullopt, std::move(values));
    co_await saving;
}

// Reads the opening stock, shows the form filled with the product, and saves what was accepted.
// The product is held by value, so it survives a reload of the list during the waits.
QCoro::Task<void> ProductsScreen::editProduct(data::Product product)
{
    QPointer<ProductsScreen> self(this);
    if (!product.id)
        co_return;
    qint64 openingStock = 0;
    try {
        auto reading = m_businessData.getOpeningStock(data::Id<data::Product>(*product.id));
        openingStock = co_await reading;
    } catch (...) {
        // Taken inside the handler, where the current exception is still available. The text is
        // made first and shown only if the page still exists.
        const QString failure = ui::failureReason(std::current_exception());
        if (self)
            ui::showMessage(this, QStringLiteral("Could not read the opening stock: ") + failure, ui::Tone::Failure);
        co_return;
    }
    // The reading takes time, and the user may have moved to another page meanwhile; the form is
    // then not opened over it.
    if (!self || !isVisible())
        co_return;
    auto* dialog = new ProductFormDialog(m_businessData.allCategories(), m_businessData.allLocations(), product,
                                         openingStock, this);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    if (!self || result != QDialog::Accepted)
        co_return;
    ProductFormValues values = dialog->values();
    // Restores what the form does not carry, so the update is addressed to the same record in the
    // company it belongs to.
    values.product.id = product.id;
    values.product.companyId = product.companyId;
    auto saving = saveProduct(product, std::move(values));
    co_await saving;
}

// Shared end of adding and editing. Whether a product is passed in edited decides both the kind of
// write and the wording of the success message.
QCoro::Task<void> ProductsScreen::saveProduct(std::optional<data::Product> edited, ProductFormValues values)
{
    // Copied before the values are moved into the write, as the messages below still need the
    // name.
    const QString name = values.product.name;
    auto storing = storeProduct(&m_businessData, edited.has_value(), std::move(values));
    auto reporting = ui::awaitWrite(this, {m_addButton}, std::move(storing),
                                    {.success = edited ? QStringLiteral("Product '%1' updated").arg(name)
                                                       : QStringLiteral("Product '%1' added").arg(name),
                                     .failure = QStringLiteral("Could not save product '%1': ").arg(name)});
    co_await reporting;
}

QCoro::Task<void> ProductsScreen::deleteProduct(data::Product product)
{
    // Guards the wait for the answer: if the page has gone by then, neither the business data
    // reference nor the message's parent may be used.
    QPointer<ProductsScreen> self(this);
    if (!product.id)
        co_return;
    ui::Confirmation question{
        .title = QStringLiteral("Delete Product"),
        .text = QStringLiteral("Are you sure you want to delete product '%1'?").arg(product.name),
        .confirmLabel = QStringLiteral("Delete"),
        .cancelLabel = QStringLiteral("Cancel"),
        .destructive = true,
    };
    auto asking = ui::confirm(this, std::move(question));
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    // A refusal names what still refers to the product.
    auto deleting = m_businessData.deleteProduct(data::Id<data::Product>(*product.id));
    auto reporting =
        ui::awaitWrite(this, {}, std::move(deleting),
                       {.success = QStringLiteral("Product '%1' deleted").arg(product.name), .failure = QString()});
    co_await reporting;
}

// Opens the upkeep of categories or locations and waits for it to close. No guard is needed
// because nothing of the page is used after the wait; what changed in the business data reaches
// the page through refresh().
QCoro::Task<void> ProductsScreen::openMasterList(bool categories)
{
    auto* dialog = new MasterListDialog(
        categories ? MasterListDialog::Kind::Categories : MasterListDialog::Kind::Locations, m_businessData, this);
    auto showing = ui::showDialog(dialog);
    co_await showing;
}

} // namespace larkmend::inventory
