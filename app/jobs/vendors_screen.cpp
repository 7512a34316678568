#include "jobs/vendors_screen.h"

#include "data/money.h"
#include "data/vendors_state.h"
#include "jobs/vendor_form_dialog.h"
#include "jobs/write_outcome.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/page_registry.h"
#include "ui/icons.h"
#include "ui/pager.h"
#include "ui/progress_circle.h"
#include "ui/record_table_model.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace larkmend::jobs {

namespace {

constexpr auto kSearchDelay = std::chrono::milliseconds(250);
constexpr int kActionsColumn = 0;
constexpr int kNameColumn = 1;

enum BodyPage { Loading, Empty, Table };

QList<ui::RecordColumn<data::Vendor>> vendorColumns()
{
    return {
        {QStringLiteral("ACTIONS"), [](const data::Vendor&) { return QVariant(); }},
        {QStringLiteral("NAME"), [](const data::Vendor& vendor) { return QVariant(vendor.name); }},
        {QStringLiteral("CONTACT INFO"),
         [](const data::Vendor& vendor) { return QVariant(vendor.mobile + QLatin1Char('\n') + vendor.email); }},
        {QStringLiteral("GSTIN"),
         [](const data::Vendor& vendor) {
             return QVariant(vendor.gstin.isEmpty() ? QStringLiteral("-") : vendor.gstin);
         }},
        {QStringLiteral("OPENING BAL"),
         [](const data::Vendor& vendor) {
             return QVariant(QStringLiteral("₹") + data::amountText(vendor.openingBalance));
         },
         Qt::AlignRight | Qt::AlignVCenter},
    };
}

QLabel* textLabel(const QString& text, qreal scale, bool bold, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(color)));
    return label;
}

// The vendor's name stands out in bold.
class BoldTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
    }
};

QWidget* screenFactory(shell::AppScope& scope)
{
    return new VendorsScreen(scope);
}

const bool registered = shell::registerPageScreen(shell::page::vendors, &screenFactory);

} // namespace

VendorsScreen::VendorsScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_appState(scope.appState())
    , m_vendors(scope.vendors())
    , m_search(new QLineEdit(this))
    , m_searchDelay(new QTimer(this))
    , m_body(new QStackedWidget(this))
    , m_table(new QTableView)
    , m_model(new ui::RecordTableModel<data::Vendor>(
          &m_vendors, &data::VendorsState::changed,
          [vendors = &m_vendors]() -> const QList<data::Vendor>& { return vendors->page().pageRows; }, vendorColumns(),
          this))
    , m_pager(new ui::Pager(data::PagedList<data::Vendor>::pageSize, this))
{
    Q_UNUSED(registered);
    auto* title = textLabel(QStringLiteral("Vendors Management"), 1.6, true, ui::Theme::text, this);
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle = textLabel(QStringLiteral("Manage your suppliers and purchase contacts."), 1.0, false,
                               ui::Theme::mutedText, this);
    auto* add = new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("Add Vendor"), this);
    connect(add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });

    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Search by Name, Mobile, Email..."));
    m_search->addAction(ui::glyphIcon(ui::Glyph::Search, ui::Theme::mutedText), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(kSearchDelay);
    connect(m_search, &QLineEdit::textChanged, m_searchDelay, qOverload<>(&QTimer::start));
    connect(m_searchDelay, &QTimer::timeout, this, [this] {
        if (const auto company = companyId())
            m_vendors.searchVendors(*company, m_search->text());
    });

    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::ProgressCircle(40, loading), 0, Qt::AlignCenter);

    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("empty"));
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(ui::glyphIcon(ui::Glyph::Store, ui::Theme::border).pixmap(72, 72));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignCenter);
    emptyLayout->addWidget(textLabel(QStringLiteral("No vendors found"), 1.3, true, ui::Theme::mutedText, empty), 0,
                           Qt::AlignCenter);
    emptyLayout->addWidget(
        textLabel(QStringLiteral("Add a new vendor to get started."), 1.0, false, ui::Theme::mutedText, empty), 0,
        Qt::AlignCenter);
    emptyLayout->addStretch();

    m_table->setModel(m_model);
    m_table->setItemDelegateForColumn(kNameColumn, new BoldTextDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setWordWrap(true);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->viewport()->installEventFilter(this);
    m_table->horizontalHeader()->setMinimumSectionSize(96);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setStyleSheet(QStringLiteral("QTableView::item { padding: 8px 12px; border-bottom: 1px solid %1; }"
                                          "QHeaderView::section { background-color: %2; padding: 10px 12px;"
                                          " border: none; border-bottom: 1px solid %1; font-weight: bold; }")
                               .arg(ui::cssColor(ui::Theme::border), ui::cssColor(ui::Theme::pageBackground)));
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setFrameShape(QFrame::NoFrame);
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->addWidget(m_table);

    m_body->insertWidget(Loading, loading);
    m_body->insertWidget(Empty, empty);
    m_body->insertWidget(Table, card);

    connect(m_pager, &ui::Pager::pageRequested, this, [this](int page) {
        if (const auto company = companyId())
            m_vendors.goToVendorsPage(*company, page - 1);
    });

    auto* headings = new QVBoxLayout;
    headings->setSpacing(4);
    headings->addWidget(title);
    headings->addWidget(subtitle);
    auto* header = new QHBoxLayout;
    header->addLayout(headings, 1);
    header->addWidget(add, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(header);
    layout->addWidget(m_search);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_pager);

    connect(&m_vendors, &data::VendorsState::changed, this, &VendorsScreen::refresh);
    refresh();
    // The page loads once the screen has been drawn.
    QTimer::singleShot(0, this, &VendorsScreen::start);
}

VendorsScreen::~VendorsScreen() = default;

std::optional<data::CompanyId> VendorsScreen::companyId() const
{
    const std::optional<data::Company>& company = m_appState.currentCompany();
    if (!company || !company->id)
        return std::nullopt;
    return data::CompanyId(*company->id);
}

QString VendorsScreen::companyCountry() const
{
    const std::optional<data::Company>& company = m_appState.currentCompany();
    return company ? company->country : QStringLiteral("India");
}

void VendorsScreen::start()
{
    if (const auto company = companyId())
        m_vendors.fetchVendorsPage(*company);
}

void VendorsScreen::refresh()
{
    const data::PagedList<data::Vendor>& page = m_vendors.page();
    if (m_vendors.isLoading())
        m_body->setCurrentIndex(Loading);
    else
        m_body->setCurrentIndex(page.pageRows.isEmpty() ? Empty : Table);
    m_pager->setPage(page.currentPage + 1, companyId() ? page.totalCount : 0, static_cast<int>(page.pageRows.size()));
    placeRowButtons();
}

// The model resets with every change of the page, which drops the cells' widgets: each row gets its buttons anew.
void VendorsScreen::placeRowButtons()
{
    const QList<data::Vendor>& rows = m_vendors.page().pageRows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const data::Vendor vendor = rows.at(row);
        auto* actions = new QWidget;
        auto* edit = ui::glyphButton(ui::Glyph::Edit, ui::Theme::primary, QStringLiteral("Edit Vendor"));
        edit->setObjectName(QStringLiteral("edit"));
        auto* remove = ui::glyphButton(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete Vendor"));
        remove->setObjectName(QStringLiteral("delete"));
        connect(edit, &QToolButton::clicked, this, [this, vendor] { openForm(vendor); });
        connect(remove, &QToolButton::clicked, this, [this, vendor, remove] { deleteVendor(vendor, remove); });
        auto* layout = new QHBoxLayout(actions);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->setSpacing(0);
        layout->addWidget(edit);
        layout->addWidget(remove);
        m_table->setIndexWidget(m_model->index(row, kActionsColumn), actions);
    }
    fitColumns();
    m_table->resizeRowsToContents();
}

// Columns as wide as their contents, the names taking what the card has left: the table is never narrower than
// its card, and scrolls sideways when the card is narrower than the contents.
void VendorsScreen::fitColumns()
{
    m_table->resizeColumnsToContents();
    QHeaderView* header = m_table->horizontalHeader();
    const int spare = m_table->viewport()->width() - header->length();
    if (spare > 0)
        header->resizeSection(kNameColumn, header->sectionSize(kNameColumn) + spare);
}

bool VendorsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> VendorsScreen::openForm(std::optional<data::Vendor> vendor)
{
    const auto company = companyId();
    if (!company)
        co_return;
    auto opening = openVendorForm(this, m_vendors, std::move(vendor), *company, companyCountry());
    co_await opening;
}

QCoro::Task<void> VendorsScreen::deleteVendor(data::Vendor vendor, QPointer<QWidget> button)
{
    const auto company = companyId();
    if (!company || !vendor.id)
        co_return;
    WriteOutcome outcome{.success =
                             QStringLiteral("Vendor '") + vendor.name + QStringLiteral("' deleted successfully."),
                         .failure = QStringLiteral("Failed to delete vendor: ")};
    auto deleting = confirmThenDelete(
        this, button, QStringLiteral("Delete Vendor"),
        QStringLiteral("Are you sure you want to delete vendor '") + vendor.name + QStringLiteral("'?"),
        [this, companyId = *company, id = data::Id<data::Vendor>(*vendor.id)] {
            return m_vendors.softDeleteVendor(companyId, id);
        },
        std::move(outcome));
    co_await deleting;
}

} // namespace larkmend::jobs
