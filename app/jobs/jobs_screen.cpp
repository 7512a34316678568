/*
 * Shows one page of repair jobs from a shared state object and turns clicks into edits or document
 * exports. InwardEntriesState::changed runs refresh, which asks for the client names of the page
 * and passes the rows on through the list binder. Names arrive separately, so a second signal
 * repaints what was drawn without them. Handlers, editor and export get their job by value,
 * because the page it was read from can be replaced while they still need it.
 */
#include "jobs/jobs_screen.h"

#include "data/inward_entries_state.h"
#include "jobs/job_documents_menu.h"
#include "jobs/job_editor_screen.h"
#include "jobs/job_rules.h"
#include "parties/client_rules.h"
#include "parties/page_client_names.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/chip_delegate.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/navigator.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::jobs {

namespace {

// The values are positions in the column list built by the JobsScreen constructor, from
// ActionColumn at 0 to StatusColumn at 6. Both must keep the same order, or buttons, chip and
// click test land on the wrong column.
enum JobListColumn { ActionColumn, JobIdColumn, DateColumn, ClientColumn, EquipmentColumn, SerialColumn, StatusColumn };

const QString kOutwarded = QStringLiteral("Outwarded");

// An outwarded job reads "Outwarded" whatever its status field holds; statusColor tests the same
// flag, so text and colour change together.
QString statusLabel(const data::InwardEntry& job)
{
    return job.isOutwarded == 1 ? kOutwarded : job.status;
}

QColor statusColor(const data::InwardEntry& job)
{
    return job.isOutwarded == 1 ? QColor(21, 128, 61) : QColor(194, 65, 12);
}

// A card that opens its job when clicked anywhere outside its buttons.
class JobCard : public QFrame {
public:
    JobCard(std::function<void()> open)
        : m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left release still inside the card counts, so pressing and then dragging off it
        // cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_open;
};

// The call runs while static objects are initialised, which puts the screen in the page registry;
// the bool just holds the result.
const bool jobsScreenRegistered = shell::registerPageScreen(shell::page::inwards, &shell::makeScreen<JobsScreen>);

} // namespace

JobsScreen::JobsScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_pcSettings(scope.pcSettings())
    , m_jobs(scope.inwardEntries())
    , m_clientNames(new PageClientNames(this))
    , m_search(new ui::SearchField(QStringLiteral("Search by Job ID, Client Name, or Serial No..."), this))
    , m_newJob(new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("New Job"), this))
{
    setObjectName(QStringLiteral("jobsScreen"));
    m_newJob->setObjectName(QStringLiteral("newJob"));
    // The client column captures this and looks the name up each time its text is asked for, so a
    // name that arrives late needs a repaint and not a new row.
    const QList<ui::RecordColumn<data::InwardEntry>> columns{
        {.title = QStringLiteral("Action"), .text = [](const data::InwardEntry&) { return QVariant(); }},
        {.title = QStringLiteral("Job ID"),
         .text = [](const data::InwardEntry& job) { return job.jobId; },
         .weight = QFont::Bold},
        {.title = QStringLiteral("Date"), .text = [](const data::InwardEntry& job) { return job.receivedOn; }},
        {.title = QStringLiteral("Client"), .text = [this](const data::InwardEntry& job) { return clientName(job); }},
        {.title = QStringLiteral("Equipment"), .text = [](const data::InwardEntry& job) { return job.equipment; }},
        {.title = QStringLiteral("Serial/IMEI"), .text = [](const data::InwardEntry& job) { return job.serialNoImei; }},
        {.title = QStringLiteral("Status"),
         .text = [](const data::InwardEntry& job) { return statusLabel(job); },
         .color = [](const data::InwardEntry& job) { return statusColor(job); }},
    };
    m_binder = std::make_unique<shell::ListBinder<data::InwardEntry>>(m_jobs.pagedEntries(), m_session, m_search,
                                                                      columns, tableWidth, this);
    m_model = m_binder->model();
    m_list = m_binder->view();
    m_list->setEmptyState(ui::Glyph::Handyman, QStringLiteral("No Jobs Found. Click 'New Job' to create one."),
                          QString());
    m_list->setCellWidgetFactory(ActionColumn, [this](int row) { return actionCell(m_model->recordAt(row)); });
    m_list->setCardFactory([this](int row) { return jobCard(m_model->recordAt(row)); });
    m_list->table()->setItemDelegateForColumn(StatusColumn, new ui::ChipDelegate(m_list->table()));
    m_list->table()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The action cell has its own buttons, so a click in that column must not open the editor as
    // well. The row is checked before recordAt is asked for it.
    connect(m_list->table(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() != ActionColumn && index.row() < m_model->rowCount())
            openJobEditor(m_model->recordAt(index.row()));
    });

    connect(m_newJob, &QPushButton::clicked, this, [this] { openJobEditor(std::nullopt); });
    connect(&m_jobs, &data::InwardEntriesState::changed, this, &JobsScreen::refresh);
    // The client names are read as the rows paint.
    connect(m_clientNames, &PageClientNames::changed, this, [this] {
        // Cards copy the client's name into a label when built, so they have to be rebuilt; table
        // cells look it up while painting, and repainting the viewport is enough for them.
        m_list->rebuildRows();
        m_list->table()->viewport()->update();
    });

    m_binder->layOut(ui::listPageHeader(QStringLiteral("Jobs / Inwards"), QString(), {m_newJob}, this), {m_search});
    refresh();
}

void JobsScreen::refresh()
{
    const data::PagedList<data::InwardEntry>& page = m_jobs.page();
    // Without a company no names are asked for, but the empty text and the rows are still brought
    // up to date.
    if (const std::optional<data::CompanyId> company = m_session.currentCompanyId()) {
        QList<qint64> clientIds;
        for (const data::InwardEntry& job : page.pageRows)
            clientIds.append(job.clientId);
        m_clientNames->showPage(*company, clientIds);
    }
    // An empty page means that there are no jobs or that the search matched none. The query stored
    // with the page decides, not the text in the search box, so the words fit the rows shown.
    m_list->setEmptyState(ui::Glyph::Handyman,
                          page.searchQuery.isEmpty() ? QStringLiteral("No Jobs Found. Click 'New Job' to create one.")
                                                     : QStringLiteral("No jobs matching your search."),
                          QString());
    m_binder->refresh();
}

QCoro::Task<void> JobsScreen::refreshInwardList()
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    auto fetching = m_jobs.fetchInwardEntriesPage(*company, true);
    co_await fetching;
}

void JobsScreen::openJobEditor(std::optional<data::InwardEntry> job)
{
    // The navigator is looked for before the editor is made, so a screen outside any navigator
    // leaves no editor without an owner.
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (!navigator)
        return;
    // The destroyed handler is connected before the push, so no way of closing is missed. Both it
    // and the timer use this screen as context: if the screen goes first, neither runs.
    auto* editor = new JobEditorScreen(m_scope, std::move(job));
    // Closed by any means: the list starts again from its first page, once back in the event loop (the editor
    // may go with the whole window).
    connect(editor, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, [this] { refreshInwardList(); }); });
    navigator->push(editor);
}

QString JobsScreen::clientName(const data::InwardEntry& job) const
{
    return m_clientNames->name(job.clientId, QStringLiteral("Unknown Client"));
}

// The job is copied into the export handler because the menu can be used long after the reference
// passed in has gone.
QToolButton* JobsScreen::documentsMenu(const data::InwardEntry& job, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("pdfSlips"));
    button->setIcon(ui::glyphIcon(ui::Glyph::PictureAsPdf, ui::Theme::error));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(QStringLiteral("PDF Slips"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(jobDocumentsMenu(button, [this, job](const QString& key) { exportDocument(job, key); }));
    return button;
}

QWidget* JobsScreen::actionCell(const data::InwardEntry& job)
{
    auto* cell = new QWidget;
    auto* edit = new QToolButton(cell);
    edit->setObjectName(QStringLiteral("manageJob"));
    edit->setIcon(ui::glyphIcon(ui::Glyph::Edit, ui::Theme::primary));
    edit->setIconSize(QSize(20, 20));
    edit->setToolTip(QStringLiteral("Manage Job"));
    edit->setAutoRaise(true);
    connect(edit, &QToolButton::clicked, this, [this, job] { openJobEditor(job); });
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(edit);
    layout->addWidget(documentsMenu(job, cell));
    return cell;
}

QWidget* JobsScreen::jobCard(const data::InwardEntry& job)
{
    auto* card = new JobCard([this, job] { openJobEditor(job); });
    card->setObjectName(QStringLiteral("jobCard"));
    card->setProperty("card", true);
    auto* title = new ui::ElidedLabel(card);
    title->setText(job.jobId + QStringLiteral(" - ") + clientName(job));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* detail = new QLabel(job.equipment + QStringLiteral(" | ") + job.status + QLatin1Char('\n') +
                                  QStringLiteral("Received: ") + job.receivedOn,
                              card);
    detail->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(detail);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 10, 8, 10);
    // The stretch gives the texts the free width and keeps the documents button at the card's
    // edge.
    layout->addLayout(texts, 1);
    layout->addWidget(documentsMenu(job, card));
    return card;
}

// The job and the key are taken by value because the coroutine outlives the click that started it;
// references could be left hanging after the first wait.
QCoro::Task<void> JobsScreen::exportDocument(data::InwardEntry job, QString key)
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    // The screen can be closed while the client is read. After the wait this guard must be tested
    // before m_session, m_pcSettings or the screen itself is used again.
    QPointer<JobsScreen> self(this);
    auto reading = readJobClient(*company, job.clientId);
    const data::Client client = co_await reading;
    if (!self)
        co_return;
    auto exporting = exportJobDocument(this, m_session, m_pcSettings, std::move(job), client, std::move(key));
    co_await exporting;
}

} // namespace larkmend::jobs
