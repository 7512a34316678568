/*
 * Shows a company's activity log page by page, with a delayed search and an export to an Excel
 * file. Searching, paging and reloading all go through loadActivityLogPage, which counts the
 * matches, reads one page and lets refresh choose between progress, empty text and table. Loads
 * can overlap: m_generation numbers them, and a load that is no longer the newest drops its
 * result. The export runs on its own, reads the log without the search text and builds and writes
 * the file in the background. Both coroutines may outlive the widget, so they check a QPointer
 * after waiting.
 */
#include "shell/activity_log_view.h"

#include "data/date_time_text.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "platform/file_write.h"
#include "platform/xlsx/xlsx_writer.h"
#include "shell/session_state.h"
#include "ui/chip_delegate.h"
#include "ui/file_dialogs.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/pager.h"
#include "ui/progress_circle.h"
#include "ui/record_table_model.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace larkmend::shell {

namespace {

using namespace std::chrono_literals;

constexpr auto kSearchDelay = 500ms;
// Shared by the table and the workbook, so both show the same titles in the same order.
const QStringList kHeader{QStringLiteral("Timestamp"), QStringLiteral("User"), QStringLiteral("Action Type"),
                          QStringLiteral("Details")};
// Must stay the position of "Action Type" in kHeader, because the chip delegate is set by this
// number.
constexpr int kActionTypeColumn = 2;

// A database NULL becomes an empty text, which lets orDefault treat NULL and an empty value alike.
QString column(const sqlite::Row& row, const char* name)
{
    const QVariant value = row.value(QLatin1String(name));
    return value.isNull() ? QString() : value.toString();
}

QString orDefault(const QString& text, const QString& fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

// A text that cannot be parsed is returned as stored, so an odd timestamp still shows something. A
// valid one is converted to local time and loses its seconds.
QString activityTimestampText(const QString& stored)
{
    const std::optional<data::DateTime> moment = data::parseDateTimeText(stored);
    if (!moment || !moment->moment.isValid())
        return stored;
    return moment->moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Builds the file in memory and touches no widget, so it can run off the GUI thread. Cells hold
// the stored texts: timestamps are not converted, and an empty user or action stays empty, unlike
// in the table.
QByteArray activityLogWorkbook(const sqlite::Rows& rows)
{
    xlsx::XlsxWriter writer;
    const int sheet = writer.addSheet(QStringLiteral("Sheet1"));
    for (int col = 0; col < kHeader.size(); ++col)
        writer.writeText(sheet, 1, col + 1, kHeader[col], xlsx::CellStyle::Bold);
    // Rows and columns are passed counting from 1; the header took row 1, so the first log goes to
    // row 2.
    int line = 2;
    for (const sqlite::Row& row : rows) {
        writer.writeText(sheet, line, 1, column(row, "timestamp"));
        writer.writeText(sheet, line, 2, column(row, "username"));
        writer.writeText(sheet, line, 3, column(row, "action_type"));
        writer.writeText(sheet, line, 4, column(row, "details"));
        ++line;
    }
    return writer.finish();
}

// The ending is compared without regard to case: "Logs.XLSX" stays as it is, "logs" becomes
// "logs.xlsx" and "logs.xls" becomes "logs.xls.xlsx".
QString withXlsxExtension(const QString& path)
{
    return path.toLower().endsWith(QStringLiteral(".xlsx")) ? path : path + QStringLiteral(".xlsx");
}

// Builds the view and starts loading the first page. The session is kept by reference, so it must
// outlive the view.
ActivityLogView::ActivityLogView(SessionState& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_body(new QStackedWidget(this))
    , m_search(new QLineEdit(this))
    , m_searchDebounce(new QTimer(this))
    , m_export(new QPushButton(QStringLiteral("Export to Excel"), this))
    , m_empty(new QLabel(QStringLiteral("No activity logs matched your search."), this))
    , m_table(new QTableView(this))
    , m_pager(new ui::Pager(kPageSize, this))
{
    setObjectName(QStringLiteral("activityLogView"));
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("System Activity Trail"), this);
    title->setFont(ui::boldFont(title->font(), 1.15));
    header->addWidget(title, 1);
    m_export->setObjectName(QStringLiteral("exportLogs"));
    connect(m_export, &QPushButton::clicked, this, [this] { exportActivityLogs(); });
    header->addWidget(m_export);
    auto* reload = new QToolButton(this);
    reload->setObjectName(QStringLiteral("reloadLogs"));
    reload->setIcon(ui::glyphIcon(ui::Glyph::Refresh, ui::Theme::primary));
    reload->setToolTip(QStringLiteral("Reload Logs"));
    reload->setAutoRaise(true);
    connect(reload, &QToolButton::clicked, this, [this] { loadActivityLogPage(1); });
    header->addWidget(reload);

    m_search->setObjectName(QStringLiteral("logSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search logs by username, action type or description..."));
    m_search->setClearButtonEnabled(true);
    // Single shot, and started again by every change of the text, so the search runs once, 500 ms
    // after the last key.
    m_searchDebounce->setSingleShot(true);
    m_searchDebounce->setInterval(kSearchDelay);
    // QTimer::start is overloaded; the empty qOverload picks the one without arguments, which
    // keeps the interval set above.
    connect(m_search, &QLineEdit::textChanged, m_searchDebounce, qOverload<>(&QTimer::start));
    // A new search begins at page 1, since the page shown before may not exist among the new
    // matches.
    connect(m_searchDebounce, &QTimer::timeout, this, [this] { loadActivityLogPage(1); });

    // The pages go in as progress, empty text and table, the indexes 0, 1 and 2 that refresh
    // selects.
    m_body->addWidget(ui::progressPage(36, m_body));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    m_body->addWidget(m_empty);

    // The model reads m_rows by reference and follows the changed signal, so m_rows is replaced
    // first and the signal sent after it.
    auto* model = new ui::RecordTableModel<sqlite::Row>(
        this, &ActivityLogView::changed, [this]() -> const sqlite::Rows& { return m_rows; },
        {{.title = kHeader[0],
          .text = [](const sqlite::Row& row) { return activityTimestampText(column(row, "timestamp")); },
          .color = [](const sqlite::Row&) { return QColor(ui::Theme::mutedText); }},
         {.title = kHeader[1],
          .text = [](const sqlite::Row& row) { return orDefault(column(row, "username"), QStringLiteral("System")); },
          .weight = QFont::DemiBold,
          .icon = ui::glyphIcon(ui::Glyph::Person, ui::Theme::mutedText)},
         {.title = kHeader[2],
          .text = [](const sqlite::Row& row) { return orDefault(column(row, "action_type"), QStringLiteral("INFO")); },
          .color = [](const sqlite::Row&) { return QColor(ui::Theme::primary); }},
         {.title = kHeader[3], .text = [](const sqlite::Row& row) { return column(row, "details"); }}},
        this);
    m_table->setObjectName(QStringLiteral("logTable"));
    m_table->setModel(model);
    m_table->setItemDelegateForColumn(kActionTypeColumn, new ui::ChipDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->horizontalHeader()->setFont(ui::boldFont(m_table->horizontalHeader()->font()));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Details take at most two lines; the rest of a long text is cut off.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Two lines of text plus 12 pixels of room: a line spacing of 16 gives rows of 44. The fixed
    // mode above keeps long details from stretching a row.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().lineSpacing() * 2 + 12);
    m_body->addWidget(m_table);

    connect(m_pager, &ui::Pager::pageRequested, this, [this](int page) { loadActivityLogPage(page); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_search);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_pager);
    refresh();
    loadActivityLogPage(1); // started, not awaited
}

// Loads one page for the current search text. The newest call wins: each call raises m_generation,
// and an older one that wakes up later sees a different number and leaves without touching the
// state.
QCoro::Task<void> ActivityLogView::loadActivityLogPage(int page)
{
    const QPointer<ActivityLogView> self(this);
    const int generation = ++m_generation;
    // A search still waiting for its delay is dropped, because this load already reads the current
    // text; otherwise the timer would start a second load.
    m_searchDebounce->stop();
    m_loading = true;
    refresh();
    const auto& company = m_session.currentCompany();
    if (!company || !company->id) {
        // Without a saved company there is nothing to read, so the load ends at once and still
        // counts as finished. The rows held before are left in place.
        m_loading = false;
        ++m_loadsFinished;
        refresh();
        co_return;
    }
    // The id and the search text are copied before the first wait, so the count and the page use
    // the same values even if the user types meanwhile.
    const data::CompanyId companyId(*company->id);
    const QString search = m_search->text().trimmed().toLower();
    try {
        auto counting = m_repository.countActivityLogs(companyId, search);
        const qint64 total = co_await counting;
        // The pointer is tested first, because m_generation belongs to the view and cannot be read
        // once that is gone. A replaced load leaves m_loading set for the newer one to clear.
        if (!self || generation != m_generation)
            co_return;
        m_totalCount = total;
        auto reading = m_repository.activityLogPage(companyId, search, page, kPageSize);
        sqlite::Rows rows = co_await reading;
        if (!self || generation != m_generation)
            co_return;
        // Rows and page number change together and only after a successful read, so a failed load
        // keeps the previous page on show.
        m_rows = std::move(rows);
        m_page = page;
    } catch (const std::exception& error) {
        // Logged before the check, as this needs nothing from the view; even a replaced load
        // reports its error. If the second read fails, m_totalCount already holds the new count.
        platform::consoleLine(QStringLiteral("Error loading activity logs: ") + platform::describeError(error));
        if (!self || generation != m_generation)
            co_return;
    }
    // Reached after success and after an error alike, so the progress circle does not stay on when
    // a read fails.
    m_loading = false;
    ++m_loadsFinished;
    emit changed();
    refresh();
}

// Reads the logs, builds the workbook, asks for a path and writes the file. Errors from these
// steps are collected in failure and shown at the end, where the button is restored on every path
// that still has a view.
QCoro::Task<void> ActivityLogView::exportActivityLogs()
{
    const QPointer<ActivityLogView> self(this);
    const auto& company = m_session.currentCompany();
    // The disabled button doubles as the sign of a running export, so a second call returns here
    // until the first is done.
    if (!company || !company->id || !m_export->isEnabled())
        co_return;
    const data::CompanyId companyId(*company->id);
    m_export->setEnabled(false);
    m_export->setText(QStringLiteral("Exporting..."));
    QString failure;
    QString savedPath;
    try {
        auto reading = m_repository.allActivityLogs(companyId);
        sqlite::Rows rows = co_await reading;
        // The rows are moved into the task, which then owns them; the background work shares no
        // data with the view.
        auto building =
            platform::runInBackground<QByteArray>([rows = std::move(rows)] { return activityLogWorkbook(rows); });
        const QByteArray workbook = co_await building;
        // The dialog needs the view as its parent, so the export ends here if the view was closed
        // while the workbook was built.
        if (!self)
            co_return;
        auto choosing = ui::chooseFileToSave(this, QStringLiteral("Save Activity Logs as Excel"),
                                             QStringLiteral("ActivityLogs.xlsx"), QStringLiteral("Excel (*.xlsx)"));
        const std::optional<QString> picked = co_await choosing;
        // A cancelled dialog gives no path. Nothing is written, both texts stay empty and no
        // message appears.
        if (self && picked) {
            const QString path = withXlsxExtension(*picked);
            auto writing = platform::writeFileInBackground(path, workbook);
            co_await writing;
            // Set after the write has finished, so a failed write cannot be announced as saved.
            savedPath = path;
        }
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    if (!self)
        co_return;
    m_export->setEnabled(true);
    m_export->setText(QStringLiteral("Export to Excel"));
    if (!failure.isEmpty())
        ui::showMessage(this, QStringLiteral("Error exporting Excel: ") + failure, ui::Tone::Failure);
    else if (!savedPath.isEmpty())
        ui::showMessage(this, QStringLiteral("Excel file saved to: ") + savedPath, ui::Tone::Success, 5s);
}

// Brings the stacked pages and the pager in line with the fields. While loading, the progress page
// covers rows that are still held, and the pager is hidden so no other page can be requested from
// it.
void ActivityLogView::refresh()
{
    m_body->setCurrentIndex(m_loading ? 0 : m_rows.isEmpty() ? 1 : 2);
    // The pager gets the total of matches and the number of rows on this page: with 45 matches and
    // 5 rows held, it receives 45 and 5.
    m_pager->setPage(m_page, static_cast<int>(m_totalCount), static_cast<int>(m_rows.size()));
    m_pager->setVisible(!m_loading && m_totalCount > 0);
}

} // namespace larkmend::shell
