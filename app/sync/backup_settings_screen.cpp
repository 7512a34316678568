/*
 * Lets an administrator connect to Google Drive, take, restore and delete backups there, and pick
 * the daily times of the automatic ones. The members hold the state and refresh() redraws the page
 * from them; the coroutines change those members and then call it, directly or through setBusy. An
 * action on Drive sets busy, awaits the service and clears busy at its end, while the buttons of
 * the other Drive actions are hidden or disabled. As the page may be closed during an await, these
 * coroutines keep a guarded pointer to it and test that before touching a member.
 */
#include "sync/backup_settings_screen.h"

#include "platform/clock.h"
#include "shell/app_scope.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "sync/drive_backup_service.h"
#include "ui/confirm_dialog.h"
#include "ui/dialog_parts.h"
#include "ui/dialog_title_row.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/page_parts.h"
#include "ui/progress_circle.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::sync {

namespace {

using ui::boldLabel;
using ui::card;
using ui::mutedLabel;

// Empties the layout; a removed widget goes on a later turn, as its own button may be what asked for this.
void clearLayout(QLayout* layout)
{
    // takeAt(0) hands over the item but not its widget, so the two are deleted separately; a
    // stretch has no widget and just goes. Hiding and unparenting takes the old widget off the
    // page at once, although it lives a little longer. Nested layouts are not walked, so this
    // suits layouts that hold plain widgets and stretches, like the two refilled here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// The system's short time form, 12- or 24-hour as the user set it, without seconds.
QString timeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // Removes the seconds with the separator before them: "h:mm:ss AP" becomes "h:mm AP" and
    // "HH.mm.ss" becomes "HH.mm". A format without seconds stays as it is.
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return format;
}

} // namespace

QString backupDateText(const DriveFileEntry& entry)
{
    // The creation time stands in when there is no modification time; with neither, the empty text
    // fails to parse and the date is told as unknown. The stamp is turned into local time:
    // "2026-01-05T09:30:00.000Z" reads "2026-01-05 11:30" two hours east of UTC.
    const QString stamp = !entry.modifiedTime.isEmpty() ? entry.modifiedTime : entry.createdTime;
    const QDateTime time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!time.isValid())
        return QStringLiteral("Unknown date");
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString backupSizeText(const DriveFileEntry& entry)
{
    if (!entry.size)
        return QStringLiteral("Unknown size");
    // The size arrives as text, and one that is not a number reads as 0. The units step at 1024:
    // 1000 gives "1000 B", 1536 gives "1.5 KB" and 1048576 gives "1.00 MB".
    const qint64 bytes = entry.size->toLongLong();
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes >= 1048576)
        return QStringLiteral("%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 2);
    return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget* parent)
    : QDialog(parent)
    , m_edit(new QTimeEdit(initial, this))
{
    setWindowTitle(QStringLiteral("Add Time"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ui::dialogTitleRow(this, QStringLiteral("Add Time")));
    // The system's own form, 12- or 24-hour.
    m_edit->setDisplayFormat(timeFormat());
    layout->addWidget(m_edit);
    QDialogButtonBox* buttons = ui::okCancelButtons(this);
    layout->addWidget(buttons);
    m_edit->setFocus();
}

QTime TimePickerDialog::time() const
{
    return m_edit->time();
}

void TimePickerDialog::setTime(QTime time)
{
    m_edit->setTime(time);
}

BackupSettingsScreen::BackupSettingsScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_service(std::make_shared<DriveBackupService>())
    , m_body(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("backupSettingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(boldLabel(QStringLiteral("Google Drive Backup"), 1.5, this));
    layout->addWidget(m_body, 1);

    // Backups replace every company's books: administrators only, whatever the menus offer.
    m_admin = shell::hasRole(m_session.currentUser(), shell::Role::Admin);
    // For anyone else the constructor ends here: the widgets below are not made, no signal is
    // connected and nothing is loaded. That is why refresh() tests m_admin before it touches them.
    if (!m_admin) {
        auto* notice = mutedLabel(QStringLiteral("Only an administrator can manage Google Drive backups."), m_body);
        notice->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        m_body->addWidget(notice);
        return;
    }

    // The order of adding matters: this progress page gets index 0 and the page built below index
    // 1, the numbers refresh() switches between.
    m_body->addWidget(ui::progressPage(36, m_body));
    auto* page = new QWidget(m_body);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(12);

    auto* status = card(page);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(16, 12, 16, 12);
    auto* statusTexts = new QVBoxLayout;
    m_statusTitle = boldLabel(QString(), 1.1, status);
    m_statusText = mutedLabel(QString(), status);
    statusTexts->addWidget(m_statusTitle);
    statusTexts->addWidget(m_statusText);
    statusLayout->addLayout(statusTexts, 1);
    m_busyIndicator = new ui::ProgressCircle(24, status);
    statusLayout->addWidget(m_busyIndicator);
    m_signIn = new QPushButton(QStringLiteral("Sign In"), status);
    // The returned task is dropped, here and at the other buttons; the coroutine has started by
    // then and runs on by itself.
    connect(m_signIn, &QPushButton::clicked, this, [this] { signIn(); });
    statusLayout->addWidget(m_signIn);
    m_signOut = new QPushButton(QStringLiteral("Sign Out"), status);
    m_signOut->setProperty("variant", QStringLiteral("outlined"));
    connect(m_signOut, &QPushButton::clicked, this, [this] { signOut(); });
    statusLayout->addWidget(m_signOut);
    pageLayout->addWidget(status);

    m_connectedPart = new QWidget(page);
    auto* connected = new QVBoxLayout(m_connectedPart);
    connected->setContentsMargins(0, 0, 0, 0);
    connected->setSpacing(10);
    auto* backupsHeader = new QHBoxLayout;
    backupsHeader->addWidget(boldLabel(QStringLiteral("Available Backups"), 1.15, m_connectedPart), 1);
    m_backupNow = new QPushButton(QStringLiteral("Backup Now"), m_connectedPart);
    connect(m_backupNow, &QPushButton::clicked, this, [this] { takeManualBackup(); });
    backupsHeader->addWidget(m_backupNow);
    connected->addLayout(backupsHeader);
    m_upload = new QProgressBar(m_connectedPart);
    m_upload->setTextVisible(false);
    m_upload->setMaximumHeight(6);
    m_upload->hide();
    connected->addWidget(m_upload);
    // The bar is the connection's context, so the lambda is no longer called once the bar is gone.
    // Until a total is known the bar keeps turning; after that it counts in thousandths, 3 MB of
    // 12 MB giving 250.
    connect(m_service.get(), &DriveBackupService::uploadProgress, m_upload, [this](qint64 sent, qint64 total) {
        if (total > 0) {
            m_upload->setRange(0, 1000);
            m_upload->setValue(int(sent * 1000 / total));
        }
    });

    auto* scroll = new QScrollArea(m_connectedPart);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    m_backupRows = new QVBoxLayout(rows);
    m_backupRows->setContentsMargins(0, 0, 0, 0);
    m_backupRows->setSpacing(8);
    scroll->setWidget(rows);
    connected->addWidget(scroll, 1);

    connected->addWidget(boldLabel(QStringLiteral("Auto Backup Configuration"), 1.15, m_connectedPart));
    auto* autoCard = card(m_connectedPart);
    auto* autoLayout = new QVBoxLayout(autoCard);
    autoLayout->setContentsMargins(16, 12, 16, 12);
    autoLayout->addWidget(mutedLabel(QStringLiteral("Set up to 3 automatic backup times per day. The app must be "
                                                    "running (or run shortly after) for the backup to trigger."),
                                     autoCard));
    m_noTimes = new QLabel(QStringLiteral("No auto backups scheduled."), autoCard);
    autoLayout->addWidget(m_noTimes);
    m_chips = new QWidget(autoCard);
    auto* chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    autoLayout->addWidget(m_chips);
    m_addTime = new QPushButton(QStringLiteral("Add Time"), autoCard);
    m_addTime->setProperty("variant", QStringLiteral("outlined"));
    connect(m_addTime, &QPushButton::clicked, this, [this] { addAutoBackupTime(); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_addTime);
    addRow->addStretch(1);
    autoLayout->addLayout(addRow);
    connected->addWidget(autoCard);
    pageLayout->addWidget(m_connectedPart, 1);
    // Signed out, the connected part is hidden: the status card keeps its height and the rest stays empty.
    pageLayout->addStretch(0);
    m_body->addWidget(page);

    // While the page is shown, a backup taken elsewhere (an automatic one) shows in its list.
    connect(&DriveBackupEvents::instance(), &DriveBackupEvents::driveBackupsChanged, this,
            [this] { refreshBackupLists(); });
    // These two calls must stay last: loadBackupScreen runs up to its first suspension inside the
    // constructor, and its setBusy(true) already refreshes the widgets made above.
    refresh();
    loadBackupScreen(); // started, not awaited
}

BackupSettingsScreen::~BackupSettingsScreen() = default;

bool BackupSettingsScreen::isConnected() const
{
    return m_service->isConnected();
}

void BackupSettingsScreen::setBusy(bool busy)
{
    // Goes through the full refresh because the backup rows take their enabled state when they are
    // built; a changed flag reaches their buttons by rebuilding them.
    m_busy = busy;
    refresh();
}

void BackupSettingsScreen::refresh()
{
    if (!m_admin)
        return;
    // Which page shows depends on m_ready alone, so refreshes during the first load leave the
    // progress page up.
    m_body->setCurrentIndex(m_ready ? 1 : 0);
    const bool connected = isConnected();
    m_statusTitle->setText(connected ? QStringLiteral("Connected to Google Drive") : QStringLiteral("Not Connected"));
    m_statusText->setText(connected ? QStringLiteral("You can backup and restore your database securely.")
                                    : QStringLiteral("Sign in to Google Drive to enable cloud backups."));
    m_busyIndicator->setVisible(m_busy);
    // Both buttons hide while an action runs and the busy circle takes their place, so signing in
    // and signing out cannot overlap from here.
    m_signIn->setVisible(!m_busy && !connected);
    m_signOut->setVisible(!m_busy && connected);
    m_connectedPart->setVisible(connected);
    m_backupNow->setEnabled(!m_busy);
    fillBackups();
    fillTimes();
}

void BackupSettingsScreen::fillBackups()
{
    // The rows are rebuilt from m_backups each time instead of being matched with the old ones;
    // this also removes the old closing stretch, which is why one is added again at the end.
    clearLayout(m_backupRows);
    QWidget* rows = m_backupRows->parentWidget();
    if (m_backups.isEmpty())
        m_backupRows->addWidget(mutedLabel(QStringLiteral("No backups found in Google Drive."), rows));
    for (const DriveFileEntry& entry : m_backups)
        m_backupRows->addWidget(backupRow(entry));
    // Takes up the spare height, so a few rows stay at the top instead of spreading over the area.
    m_backupRows->addStretch(1);
}

QWidget* BackupSettingsScreen::backupRow(const DriveFileEntry& entry)
{
    QFrame* row = card(m_backupRows->parentWidget());
    row->setObjectName(QStringLiteral("backupRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 8, 8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(boldLabel(entry.name.isEmpty() ? QStringLiteral("Unknown") : entry.name, 1.0, row));
    texts->addWidget(mutedLabel(backupDateText(entry) + QStringLiteral(" • ") + backupSizeText(entry), row));
    layout->addLayout(texts, 1);
    QToolButton* restore =
        ui::glyphButton(ui::Glyph::Download, ui::Theme::primary, QStringLiteral("Restore this backup"), row);
    // The lambda keeps its own copy of the entry: m_backups is replaced on each reload, and a
    // reference into it would dangle.
    connect(restore, &QToolButton::clicked, this, [this, entry] { confirmRestoreBackup(entry); });
    layout->addWidget(restore);
    QToolButton* remove =
        ui::glyphButton(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete this backup"), row);
    connect(remove, &QToolButton::clicked, this, [this, entry] { confirmDeleteBackup(entry); });
    layout->addWidget(remove);
    restore->setEnabled(!m_busy);
    remove->setEnabled(!m_busy);
    return row;
}

void BackupSettingsScreen::fillTimes()
{
    clearLayout(m_chips->layout());
    m_noTimes->setVisible(m_times.isEmpty());
    m_chips->setVisible(!m_times.isEmpty());
    for (const TimeOfDay& time : m_times)
        m_chips->layout()->addWidget(timeChip(time));
    // QLayout itself has no addStretch(). The cast holds because the constructor gives m_chips a
    // QHBoxLayout; changing that layout means changing this line.
    static_cast<QHBoxLayout*>(m_chips->layout())->addStretch(1);
    // At three times the button disappears; addAutoBackupTime keeps the same limit, so the two
    // numbers must change together.
    m_addTime->setVisible(m_times.size() < 3);
}

QWidget* BackupSettingsScreen::timeChip(TimeOfDay time)
{
    auto* chip = new QFrame(m_chips);
    chip->setObjectName(QStringLiteral("timeChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#timeChip { background-color: %1; border-radius: 14px; }")
                            .arg(ui::cssColor(ui::Theme::primary, 30)));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(12, 2, 4, 2);
    layout->setSpacing(4);
    // Shown in the system's form, unlike the stored key: 14:30 appears as "2:30 PM" where the
    // clock has 12 hours, while "14:30" is what is saved.
    auto* label = new QLabel(QLocale::system().toString(QTime(time.hour, time.minute), timeFormat()), chip);
    label->setObjectName(QStringLiteral("timeChipText"));
    layout->addWidget(label);
    QToolButton* remove = ui::glyphButton(ui::Glyph::Close, ui::Theme::mutedText, QStringLiteral("Remove"), chip);
    connect(remove, &QToolButton::clicked, this, [this, time] { removeAutoBackupTime(time); });
    layout->addWidget(remove);
    return chip;
}

QCoro::Task<void> BackupSettingsScreen::loadBackupScreen()
{
    // The pattern of the coroutines here: `self` turns null when the page is destroyed during an
    // await, and the local share of the service keeps that object alive until the awaited call has
    // ended, even if the page has dropped its own.
    const QPointer<BackupSettingsScreen> self(this);
    const std::shared_ptr<DriveBackupService> service = m_service;
    setBusy(true);
    co_await service->restoreDriveCredentials();
    if (!self)
        co_return;
    // Without a connection neither list is fetched, and the page comes up with just the status
    // card.
    if (service->isConnected()) {
        co_await refreshBackupLists();
        if (!self)
            co_return;
    }
    // Set after the lists have arrived, so the progress page gives way to a filled page and not to
    // one that claims there are no backups.
    m_ready = true;
    setBusy(false);
}

QCoro::Task<void> BackupSettingsScreen::refreshBackupLists()
{
    const QPointer<BackupSettingsScreen> self(this);
    const std::shared_ptr<DriveBackupService> service = m_service;
    // Both results wait in locals, and the page is tested once after the second await: nothing in
    // between touches a member. The two lists then change together and the page is redrawn once.
    // This also runs from driveBackupsChanged, without setting busy.
    const QList<DriveFileEntry> backups = co_await service->listDriveBackups();
    const QList<TimeOfDay> times = co_await loadAutoBackupTimes();
    if (!self)
        co_return;
    m_backups = backups;
    m_times = times;
    refresh();
}

QCoro::Task<void> BackupSettingsScreen::signIn()
{
    const QPointer<BackupSettingsScreen> self(this);
    const std::shared_ptr<DriveBackupService> service = m_service;
    setBusy(true);
    // The reason is carried out of the handler, so that failure and success both pass the same
    // test of `self` before a message is shown on the page.
    std::optional<QString> failure;
    try {
        co_await service->signInToDrive();
    } catch (...) {
        failure = ui::failureReason(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        ui::showMessage(this, QStringLiteral("Error signing in: ") + *failure, ui::Tone::Failure);
    } else {
        // The lists are loaded before the success message, and busy stays set until both are done.
        co_await refreshBackupLists();
        if (!self)
            co_return;
        ui::showMessage(this, QStringLiteral("Connected to Google Drive!"), ui::Tone::Success);
    }
    setBusy(false);
}

QCoro::Task<void> BackupSettingsScreen::signOut()
{
    const QPointer<BackupSettingsScreen> self(this);
    const std::shared_ptr<DriveBackupService> service = m_service;
    setBusy(true);
    co_await service->signOutOfDrive();
    if (!self)
        co_return;
    // m_times may stay: refresh() hides the whole connected part, and the next sign-in reads both
    // lists again. Clearing the backups keeps the old account's files from showing until then.
    m_backups.clear();
    setBusy(false);
}

QCoro::Task<void> BackupSettingsScreen::takeManualBackup()
{
    // The button is disabled while busy as well; this test covers a call that comes another way.
    if (m_busy)
        co_return;
    const QPointer<BackupSettingsScreen> self(this);
    const std::shared_ptr<DriveBackupService> service = m_service;
    setBusy(true);
    // Back to the turning state, since the previous upload may have left the bar at its full range
    // of 1000.
    m_upload->setRange(0, 0);
    m_upload->show();
    const bool uploaded = co_await service->backupToDrive();
    if (!self)
        co_return;
    m_upload->hide();
    // Busy is still set here on purpose; reportDriveChange reloads the list and clears it as its
    // last step.
    co_await reportDriveChange(uploaded, QStringLiteral("TAKE_BACKUP"),
                               QStringLiteral("Manual Google Drive backup taken"), QStringLiteral("Backup successful!"),
                               QStringLiteral("Failed to backup database."));
}

QCoro::Task<void> BackupSettingsScreen::confirmDeleteBackup(DriveFileEntry entry)
{
    // Tested before the question, while busy is set only after a yes, so cancelling leaves the
    // page as it was with nothing to undo.
    if (m_busy)
        co_return;
    const QPointer<BackupSettingsScreen> self(this);
    const std::shared_ptr<DriveBackupService> service = m_service;
    const ui::Confirmation question{
        .title = QStringLiteral("Delete Backup"),
        .text = QStringLiteral("Are you sure you want to delete this backup from Google Drive? This cannot be undone."),
        .confirmLabel = QStringLiteral("Delete"),
        .cancelLabel = QStringLiteral("Cancel"),
        .destructive = true};
    const bool confirmed = co_await ui::confirm(this, question);
    if (!self || !confirmed)
        co_return;
    setBusy(true);
    const bool deleted = co_await service->deleteDriveBackup(entry);
    if (!self)
        co_return;
    co_await reportDriveChange(
        deleted, QStringLiteral("DELETE_BACKUP"), QStringLiteral("Deleted Google Drive backup: ") + entry.name,
        QStringLiteral("Backup deleted successfully."), QStringLiteral("Failed to delete backup."));
}

// The common end of a manual backup and a deletion, entered with busy set. Success reloads the
// list, writes the activity log and then shows its message; failure shows its message alone,
// leaving list and log untouched. Either way busy is cleared last, unless the page has gone, in
// which case there is nothing left to clear.
QCoro::Task<void> BackupSettingsScreen::reportDriveChange(bool done, QString activity, QString activityText,
                                                          QString success, QString failure)
{
    const QPointer<BackupSettingsScreen> self(this);
    if (done) {
        co_await refreshBackupLists();
        if (!self)
            co_return;
        co_await m_session.logActivity(activity, activityText);
        if (!self)
            co_return;
    }
    ui::showMessage(this, done ? success : failure, done ? ui::Tone::Success : ui::Tone::Failure);
    setBusy(false);
}

QCoro::Task<void> BackupSettingsScreen::confirmRestoreBackup(DriveFileEntry entry)
{
    if (m_busy)
        co_return;
    const QPointer<BackupSettingsScreen> self(this);
    const std::shared_ptr<DriveBackupService> service = m_service;
    const ui::Confirmation question{.title = QStringLiteral("Restore Database"),
                                    .text = QStringLiteral("Are you sure you want to restore this backup? This will "
                                                           "OVERWRITE your current database and app will restart."),
                                    .confirmLabel = QStringLiteral("Restore"),
                                    .cancelLabel = QStringLiteral("Cancel"),
                                    .destructive = true};
    const bool confirmed = co_await ui::confirm(this, question);
    if (!self || !confirmed)
        co_return;
    setBusy(true);
    // A successful restore restarts the interface, which takes this page away and says so on the next one.
    const bool restored = co_await service->restoreDriveBackup(entry);
    if (!self)
        co_return;
    // Still having the page is not taken as a failure: the message depends on the result, and busy
    // is cleared in both cases so that the buttons work again.
    if (!restored)
        ui::showMessage(this, QStringLiteral("Failed to restore database."), ui::Tone::Failure);
    setBusy(false);
}

QCoro::Task<void> BackupSettingsScreen::addAutoBackupTime()
{
    const QPointer<BackupSettingsScreen> self(this);
    // The picker opens at the current time of the application's clock.
    auto* picker = new TimePickerDialog(platform::Clock::now().time(), this);
    const int answer = co_await ui::showDialog(picker);
    if (!self || answer != QDialog::Accepted)
        co_return;
    const QTime picked = picker->time();
    // Seconds are dropped, so 14:30:05 and 14:30:50 both become 14:30 and the test below finds
    // them equal.
    const TimeOfDay time{picked.hour(), picked.minute()};
    if (m_times.contains(time)) {
        ui::showMessage(this, QStringLiteral("Time already added."), ui::Tone::Failure);
        co_return;
    }
    // Checked again after the dialog, because a reload of the lists may have changed m_times while
    // it was open.
    if (m_times.size() >= 3)
        co_return;
    // Appended, not sorted: the chips and the stored list follow the order of adding. A time
    // already past today is due at the next check; adding 8:00 at 10:00 brings a backup soon
    // after, not tomorrow.
    m_times.append(time);
    refresh();
    // Saving works on its own copy of the list, so it completes even if the page is closed
    // meanwhile, and nothing here touches the page afterwards.
    co_await saveAutoBackupTimes(m_times);
}

QCoro::Task<void> BackupSettingsScreen::removeAutoBackupTime(TimeOfDay time)
{
    // Equality is by hour and minute. Just the list of times is rewritten, not the marks of the
    // last runs, so a time that ran this morning and is removed and added again does not run a
    // second time today.
    m_times.removeAll(time);
    refresh();
    co_await saveAutoBackupTimes(m_times);
}

namespace {
// The variable exists for its initialiser, which registers the screen under its page key during
// static initialisation, before anyone asks for the page.
const bool backupSettingsScreenRegistered =
    shell::registerPageScreen(shell::page::backupSettings, &shell::makeScreen<BackupSettingsScreen>);
} // namespace

} // namespace larkmend::sync
