/*
 * Shows the quotations with their clients in a dialog and opens it again after each deletion.
 * showRecentQuotationsDialog runs the loop: it reads the rows through recentQuotations, shows the
 * dialog and waits for it to close. The delegate paints the row buttons and turns clicks on them
 * into the dialog's signals. A document request leaves the dialog open, while a delete request
 * closes it, after which the loop does the delete and reads the list afresh.
 */
#include "billing/recent_quotations_dialog.h"

#include "billing/quotation_output.h"
#include "data/business_data_state.h"
#include "data/client_repository.h"
#include "data/money.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/record_table_model.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace larkmend::billing {

namespace {

// The order must match the column list given to the model in the constructor, since the delegate
// and the widths are set by these positions.
enum RecentQuotationColumn {
    RecentActionsColumn,
    RecentDateColumn,
    RecentNumberColumn,
    RecentClientColumn,
    RecentAmountColumn,
    RecentStatusColumn
};
constexpr QColor kUnbilledColor{245, 124, 0};
constexpr int kIconSize = 20;
constexpr int kIconGap = 8;

// The row's buttons, painted so that a company with thousands of quotations keeps a light table: the document
// button always, the delete button while the quotation is not billed.
class RowButtonsDelegate : public QStyledItemDelegate {
public:
    explicit RowButtonsDelegate(RecentQuotationsDialog* dialog)
        : QStyledItemDelegate(dialog)
        , m_dialog(dialog)
    {
    }

    // Painting and hit testing both use this rectangle, so an icon and its click area cannot drift
    // apart. In a cell starting at x = 0, position 1 begins at 8 + 1 * (20 + 8) = 36 and is 20
    // wide.
    static QRect buttonRect(const QRect& cell, int position)
    {
        return {cell.left() + 8 + position * (kIconSize + kIconGap), cell.center().y() - kIconSize / 2, kIconSize,
                kIconSize};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        ui::drawGlyph(*painter, buttonRect(option.rect, 0), ui::Glyph::PictureAsPdf, ui::Theme::primary);
        // The view's row number is used directly as an index into the dialog's rows. A sorting or
        // filtering model in between would make the buttons act on another quotation.
        if (!m_dialog->rows().at(index.row()).quotation.isBilled)
            ui::drawGlyph(*painter, buttonRect(option.rect, 1), ui::Glyph::Delete, ui::Theme::error);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Room for two buttons even when a billed row paints one: 8 + 2 * 28 = 64 wide and 32
        // high, which fits the table's 90 wide column and 36 high rows.
        return {8 + 2 * (kIconSize + kIconGap), kIconSize + 12};
    }

    // The view offers its mouse events here, and only a release counts, so one click sends one
    // signal. The billed test has to stay the same as in paint, or a delete button that is not
    // drawn could still be clicked. A release beside the buttons is taken as handled too.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (buttonRect(option.rect, 0).contains(at))
            emit m_dialog->documentRequested(index.row());
        else if (!m_dialog->rows().at(index.row()).quotation.isBilled && buttonRect(option.rect, 1).contains(at))
            emit m_dialog->deleteRequested(index.row());
        return true;
    }

private:
    RecentQuotationsDialog* m_dialog;
};

} // namespace

RecentQuotationsDialog::RecentQuotationsDialog(QList<RecentQuotation> rows, QWidget* parent)
    : QDialog(parent)
    , m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("recentQuotationsDialog"));
    setWindowTitle(QStringLiteral("Recent Quotations"));
    auto* title = new QLabel(QStringLiteral("Recent Quotations"));
    title->setFont(ui::boldFont(title->font(), 1.25));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto* content = new QWidget;
    content->setFixedSize(800, 600);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // m_table is assigned only in the other branch, so code that uses it has to allow for an empty
    // list.
    if (m_rows.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No quotations generated yet."));
        none->setObjectName(QStringLiteral("noQuotations"));
        none->setAlignment(Qt::AlignCenter);
        contentLayout->addWidget(none);
    } else {
        // The model reads m_rows through this callback instead of keeping a copy. The written
        // return type matters: without it the lambda would return the list by value on each call.
        auto* model = new ui::RecordTableModel<RecentQuotation>(
            this, &RecentQuotationsDialog::rowsChanged, [this]() -> const QList<RecentQuotation>& { return m_rows; },
            QList<ui::RecordColumn<RecentQuotation>>{
                {.title = QStringLiteral("Actions"), .text = [](const RecentQuotation&) { return QVariant(); }},
                {.title = QStringLiteral("Date"),
                 .text =
                     [](const RecentQuotation& row) {
                         // The moment is turned into local time before its date is taken: 20:00
                         // UTC on 31 March shows as 01 Apr at UTC+5:30. The C locale keeps the
                         // month names English whatever the system language.
                         return QLocale::c().toString(row.quotation.date.moment.toLocalTime().date(),
                                                      QStringLiteral("dd MMM yyyy"));
                     }},
                {.title = QStringLiteral("Quotation No"),
                 .text = [](const RecentQuotation& row) { return row.quotation.quotationNumber; },
                 .weight = QFont::Bold},
                {.title = QStringLiteral("Client"), .text = [](const RecentQuotation& row) { return row.client.name; }},
                {.title = QStringLiteral("Amount"),
                 .text = [](const RecentQuotation& row) { return data::shownRupeeText(row.quotation.totalAmount); },
                 .alignment = Qt::AlignRight | Qt::AlignVCenter},
                {.title = QStringLiteral("Status"),
                 .text =
                     [](const RecentQuotation& row) {
                         return row.quotation.isBilled ? QStringLiteral("Billed") : QStringLiteral("Quoted");
                     },
                 .weight = QFont::DemiBold,
                 .color =
                     [](const RecentQuotation& row) {
                         return row.quotation.isBilled ? ui::Theme::success : kUnbilledColor;
                     }},
            },
            this);
        m_table = new QTableView;
        m_table->setObjectName(QStringLiteral("recentQuotationsTable"));
        m_table->setModel(model);
        // The table does not take ownership of a delegate; this one belongs to the dialog, its
        // parent, whose rows it reads.
        m_table->setItemDelegateForColumn(RecentActionsColumn, new RowButtonsDelegate(this));
        m_table->setSelectionMode(QAbstractItemView::NoSelection);
        // This stops cell editors only; the delegate still gets the mouse events its buttons need.
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setWordWrap(false);
        m_table->verticalHeader()->hide();
        m_table->verticalHeader()->setDefaultSectionSize(36);
        // The status column has no width of its own: the other five take 670 of the 800 pixels and
        // it fills what is left.
        m_table->horizontalHeader()->setStretchLastSection(true);
        m_table->setColumnWidth(RecentActionsColumn, 90);
        m_table->setColumnWidth(RecentDateColumn, 110);
        m_table->setColumnWidth(RecentNumberColumn, 150);
        m_table->setColumnWidth(RecentClientColumn, 200);
        m_table->setColumnWidth(RecentAmountColumn, 120);
        contentLayout->addWidget(m_table);
    }
    layout->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setProperty("variant", QStringLiteral("text"));
    // Keeps Enter from pressing "Close" as the dialog's automatic default button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

// Reads the clients of all quotations with one call and joins them in memory, instead of one read
// for each row. Without an open company no clients are read and each row's client is "Unknown".
QCoro::Task<QList<RecentQuotation>> recentQuotations(shell::AppScope& scope)
{
    // The scope goes with the window: what the read needs of it is taken before the first wait.
    const std::optional<data::CompanyId> company = scope.session().currentCompanyId();
    auto reading = scope.businessData().getQuotations();
    const QList<data::Quotation> quotations = co_await reading;
    QList<qint64> clientIds;
    clientIds.reserve(quotations.size());
    for (const data::Quotation& quotation : quotations)
        clientIds.append(quotation.clientId);
    QList<data::Client> clients;
    if (company) {
        auto naming = data::ClientRepository().listClientsById(*company, std::move(clientIds));
        clients = co_await naming;
    }
    // The map points into `clients`, which must not change until the rows are built. The rows hold
    // copies and do not depend on it afterwards.
    QHash<qint64, const data::Client*> byId;
    for (const data::Client& client : std::as_const(clients))
        byId.insert(client.id.value_or(0), &client);
    data::Client unknown;
    unknown.name = QStringLiteral("Unknown");
    QList<RecentQuotation> rows;
    rows.reserve(quotations.size());
    for (const data::Quotation& quotation : quotations) {
        // An id that is not in the map gives a null pointer, so a quotation whose client was not
        // found still gets a row.
        const data::Client* client = byId.value(quotation.clientId);
        rows.append({quotation, client ? *client : unknown});
    }
    co_return rows;
}

QCoro::Task<void> showRecentQuotationsDialog(QWidget* editor, shell::AppScope& scope)
{
    const QPointer<QWidget> page(editor);
    while (page) {
        QList<RecentQuotation> read;
        try {
            auto reading = recentQuotations(scope);
            read = co_await reading;
        } catch (...) {
            // A failed read goes only to the console and ends the loop, so no dialog opens, not
            // even after a deletion that went through.
            platform::consoleLine(QStringLiteral("Error loading quotations: ") +
                                  ui::failureReason(std::current_exception()));
            co_return;
        }
        if (!page)
            co_return;
        auto* dialog = new RecentQuotationsDialog(std::move(read), page);
        // Declared inside the loop so each round starts with nothing chosen. The handler may refer
        // to it because this coroutine's locals live on while it waits for the dialog.
        std::optional<int> removed;
        QObject::connect(dialog, &RecentQuotationsDialog::deleteRequested, dialog, [dialog, &removed](int row) {
            removed = row;
            dialog->done(QDialog::Accepted);
        });
        // The preview is started but not awaited, so the dialog stays open and usable. It takes
        // its own copy of the quotation and reports over the dialog, not over the editor.
        QObject::connect(dialog, &RecentQuotationsDialog::documentRequested, dialog, [dialog, &scope](int row) {
            const RecentQuotation& chosen = dialog->rows().at(row);
            previewQuotationPdf(dialog, scope, chosen.quotation);
        });
        // Copied before the wait because the dialog may be gone once it has closed; the chosen row
        // number is looked up in this copy.
        const QList<RecentQuotation> rows = dialog->rows();
        auto showing = ui::showDialog(dialog);
        co_await showing;
        // Closing without a delete leaves `removed` empty and ends the loop. The page check has to
        // come before the scope is used again, as the scope goes with the window.
        if (!page || !removed)
            co_return;
        const data::Quotation quotation = rows.at(*removed).quotation;
        data::BusinessDataState* businessData = &scope.businessData();
        auto writing = ui::awaitWrite(
            page, {}, businessData->deleteQuotation(data::Id<data::Quotation>(quotation.id.value_or(0))),
            {.success = QStringLiteral("Quotation '%1' deleted successfully.").arg(quotation.quotationNumber),
             .failure = QStringLiteral("Could not delete the quotation: ")});
        co_await writing;
        // Open again over the list as it stands now.
    }
}

} // namespace larkmend::billing
