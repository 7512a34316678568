/*
 * Shows the current company's vendors in a table and lets them be added, edited and deleted. Rows
 * reach the table through the list binder, and whenever the paged list changes fitRows measures
 * columns and rows again; a resize of the viewport measures the columns alone. The add button and
 * the row buttons lead to two coroutines, openForm and deleteVendor, which do nothing without a
 * current company and otherwise work through VendorsState.
 */
#include "jobs/vendors_screen.h"

#include "data/money.h"
#include "data/vendors_state.h"
#include "parties/vendor_form_dialog.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/search_field.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace larkmend::jobs {

namespace {

// Positions in the list vendorColumns returns, which must keep ACTIONS first and NAME second: the
// buttons are put into the one and the spare width goes to the other.
constexpr int kActionsColumn = 0;
constexpr int kNameColumn = 1;

// The contact cell always holds a line break, even when the mobile or the email is empty, so each
// row needs room for two lines.
QList<ui::RecordColumn<data::Vendor>> vendorColumns()
{
    return {
        {QStringLiteral("ACTIONS"), [](const data::Vendor&) { return QVariant(); }},
        {QStringLiteral("NAME"), [](const data::Vendor& vendor) { return QVariant(vendor.name); },
         Qt::AlignLeft | Qt::AlignVCenter, QFont::Bold},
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

const bool vendorsScreenRegistered = shell::registerPageScreen(shell::page::vendors, &shell::makeScreen<VendorsScreen>);

} // namespace

VendorsScreen::VendorsScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_vendors(scope.vendors())
    , m_search(new ui::SearchField(QStringLiteral("Search by Name, Mobile, Email..."), this))
{
    Q_UNUSED(vendorsScreenRegistered);
    auto* add = new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("Add Vendor"), this);
    connect(add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });

    // The table is the one layout at every width: it scrolls sideways when the window is narrow.
    m_binder = std::make_unique<shell::ListBinder<data::Vendor>>(m_vendors.pagedVendors(), m_session, m_search,
                                                                 vendorColumns(), 0, this);
    m_list = m_binder->view();
    m_list->setEmptyState(ui::Glyph::Store, QStringLiteral("No vendors found"),
                          QStringLiteral("Add a new vendor to get started."));
    m_list->setCellWidgetFactory(kActionsColumn, [this](int row) { return rowActions(row); });
    QTableView* view = m_list->table();
    view->setWordWrap(true);
    view->setAlternatingRowColors(false);
    view->setShowGrid(false);
    // With the bar permanently in place, a change of column widths cannot show or hide it and so
    // resize the viewport, which would set off fitColumns again.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Interactive sections accept both the resizeSection call in fitColumns and the user's
    // dragging. A stretched last section would fill the viewport by itself and leave no spare
    // width for the names.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setMinimumSectionSize(96);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setStyleSheet(QStringLiteral("QTableView::item { padding: 8px 12px; border-bottom: 1px solid %1; }"
                                       "QHeaderView::section { background-color: %2; padding: 10px 12px;"
                                       " border: none; border-bottom: 1px solid %1; font-weight: bold; }")
                            .arg(ui::cssColor(ui::Theme::border), ui::cssColor(ui::Theme::pageBackground)));
    // The viewport is watched, not the table, because its width is what the columns have to fill.
    m_viewport = view->viewport();
    m_viewport->installEventFilter(this);

    m_binder->layOut(ui::listPageHeader(QStringLiteral("Vendors Management"),
                                        QStringLiteral("Manage your suppliers and purchase contacts."), {add}, this),
                     {m_search});

    // Rows as high as their two lines of contact, columns as wide as their contents, whenever the page changes.
    connect(&m_vendors.pagedVendors(), &data::PagedListBase::changed, this, &VendorsScreen::fitRows);
    fitRows();
}

QTableView* VendorsScreen::table() const
{
    return m_list->table();
}

QString VendorsScreen::companyCountry() const
{
    const std::optional<data::Company>& company = m_session.currentCompany();
    return company ? company->country : QStringLiteral("India");
}

// Columns come first: with word wrap on, a row's height depends on the width its text has to fit
// into.
void VendorsScreen::fitRows()
{
    fitColumns();
    table()->resizeRowsToContents();
}

QWidget* VendorsScreen::rowActions(int row)
{
    // A copy of the vendor goes into each handler, so the buttons act on the record the row was
    // built from, even if the model has since moved on to another page.
    const data::Vendor vendor = m_binder->model()->recordAt(row);
    auto* actions = new QWidget;
    auto* edit = ui::glyphButton(ui::Glyph::Edit, ui::Theme::primary, QStringLiteral("Edit Vendor"), actions);
    edit->setObjectName(QStringLiteral("edit"));
    auto* remove = ui::glyphButton(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete Vendor"), actions);
    remove->setObjectName(QStringLiteral("delete"));
    connect(edit, &QToolButton::clicked, this, [this, vendor] { openForm(vendor); });
    connect(remove, &QToolButton::clicked, this, [this, vendor, remove] { deleteVendor(vendor, remove); });
    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(edit);
    layout->addWidget(remove);
    return actions;
}

// Columns as wide as their contents, the names taking what the card has left: the table is never narrower than
// its card, and scrolls sideways when the card is narrower than the contents.
void VendorsScreen::fitColumns()
{
    QTableView* view = table();
    // Starts again from the content widths, so spare width given out earlier is not counted twice.
    // With a viewport of 900 and columns of 700, the name column gains 200; at 600 the spare is
    // -100 and the columns stay as they are, wider than the view.
    view->resizeColumnsToContents();
    QHeaderView* header = view->horizontalHeader();
    const int spare = view->viewport()->width() - header->length();
    if (spare > 0)
        header->resizeSection(kNameColumn, header->sectionSize(kNameColumn) + spare);
}

bool VendorsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Compared, never followed: the viewport may be going with the list while this screen still watches it.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> VendorsScreen::openForm(std::optional<data::Vendor> vendor)
{
    const auto company = m_session.currentCompanyId();
    if (!company)
        co_return;
    auto opening = openVendorForm(this, m_vendors, std::move(vendor), *company, companyCountry());
    co_await opening;
}

QCoro::Task<void> VendorsScreen::deleteVendor(data::Vendor vendor, QPointer<QWidget> button)
{
    const auto company = m_session.currentCompanyId();
    // The vendor's id is optional and is dereferenced below, so a vendor without one stops here.
    if (!company || !vendor.id)
        co_return;
    ui::WriteOutcome outcome{.success =
                                 QStringLiteral("Vendor '") + vendor.name + QStringLiteral("' deleted successfully."),
                             .failure = QStringLiteral("Failed to delete vendor: ")};
    // The ids are captured by value when the button is clicked. If the session moves to another
    // company while the question is open, the deletion still names the company that was current at
    // the click.
    auto deleting = ui::confirmThenDelete(
        this, button, QStringLiteral("Delete Vendor"),
        QStringLiteral("Are you sure you want to delete vendor '") + vendor.name + QStringLiteral("'?"),
        [this, companyId = *company, id = data::Id<data::Vendor>(*vendor.id)] {
            return m_vendors.softDeleteVendor(companyId, id);
        },
        std::move(outcome));
    co_await deleting;
}

} // namespace larkmend::jobs
