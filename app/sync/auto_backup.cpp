/*
 * Decides whether an automatic backup is due and takes it. scheduleAutoBackupCheck starts
 * runAutoBackupCheck over the root navigator; that restores the Drive credentials if needed, lets
 * markDueTimes compare the stored times with the last runs, stores the new marks and then uploads.
 * Three preferences carry the state from one check to the next: the times, the day each of them
 * last ran, and the reason of a failure still to be told.
 */
#include "sync/auto_backup.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "shell/app_root.h"
#include "shell/session_state.h"
#include "sync/drive_backup_service.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QTimeZone>
#include <QVBoxLayout>

namespace larkmend::sync {

namespace {

const QString kTimesKey = QStringLiteral("gdrive_auto_backup_times");
const QString kLastRunsKey = QStringLiteral("gdrive_last_auto_backup_dates");
// The reason of a failed automatic backup, kept until the next start has shown it.
const QString kFailureKey = QStringLiteral("gdrive_auto_backup_failure");

QString failureNotice(const QString& reason)
{
    // The sentence brings its own full stop, so those ending the reason are cut: "Quota
    // exceeded..." is told as "failed: Quota exceeded."
    QString cause = reason;
    while (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    return QStringLiteral("The last automatic backup failed: %1.").arg(cause);
}

bool& noticeOfLastRunShown()
{
    static bool shown = false;
    return shown;
}

// The first check of a run shows what the previous run left.
QCoro::Task<void> showNoticeOfLastRun(QPointer<QWidget> context)
{
    // The flag is set before the first suspension, so a check that starts while this one waits
    // does not show the notice again.
    if (std::exchange(noticeOfLastRunShown(), true))
        co_return;
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    const std::optional<QString> reason = preferences->getString(kFailureKey);
    if (!reason)
        co_return;
    co_await preferences->remove(kFailureKey);
    if (context)
        ui::showMessage(context, failureNotice(*reason), ui::Tone::Failure);
}

QJsonObject readLastRuns(const platform::Preferences& preferences)
{
    // An absent or unreadable text gives an empty object, which makes each time count as not yet
    // run.
    return QJsonDocument::fromJson(preferences.getString(kLastRunsKey).value_or(QString()).toUtf8()).object();
}

} // namespace

QString timeKey(TimeOfDay time)
{
    return QStringLiteral("%1:%2").arg(time.hour).arg(time.minute);
}

std::optional<TimeOfDay> parseTimeKey(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool hourRead = false;
    bool minuteRead = false;
    // toInt() gives 0 for a text that is no number, so the flags are needed to tell "x:5" from
    // "0:5". Leading zeros are accepted: "09:05" reads as 9 and 5, and timeKey writes it back as
    // "9:5".
    const TimeOfDay time{parts.at(0).toInt(&hourRead), parts.at(1).toInt(&minuteRead)};
    if (!hourRead || !minuteRead || time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59)
        return std::nullopt;
    return time;
}

QString dayKey(const QDate& day)
{
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

std::optional<QStringList> readAutoBackupTimes(const platform::Preferences& preferences)
{
    return preferences.getStringList(kTimesKey);
}

QCoro::Task<QList<TimeOfDay>> loadAutoBackupTimes()
{
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    QList<TimeOfDay> times;
    for (const QString& text : readAutoBackupTimes(*preferences).value_or(QStringList()))
        if (const std::optional<TimeOfDay> time = parseTimeKey(text))
            times.append(*time);
    co_return times;
}

QCoro::Task<void> saveAutoBackupTimes(QList<TimeOfDay> times)
{
    QStringList texts;
    for (const TimeOfDay& time : times)
        texts.append(timeKey(time));
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await preferences->setStringList(kTimesKey, texts);
}

// With now at 14:30 on 2026-1-5, times 9:0, 14:30 and 20:0, and 9:0 already marked "2026-1-5",
// only 14:30 is due: its moment equals now, and 20:0 is still to come. A time missed earlier today
// is caught up, one missed yesterday is not. Marks go into this function's own copy, so a time
// listed twice is due once.
DueTimes markDueTimes(const QList<TimeOfDay>& times, QJsonObject lastRuns, const QDateTime& now)
{
    const QString today = dayKey(now.date());
    QStringList due;
    for (const TimeOfDay& time : times) {
        // Built in the zone of `now`, so that both sides of the comparison mean the same clock.
        const QDateTime moment(now.date(), QTime(time.hour, time.minute), now.timeZone());
        const QString key = timeKey(time);
        if (moment <= now && lastRuns.value(key).toString() != today) {
            lastRuns.insert(key, today);
            due.append(key);
        }
    }
    return {due, lastRuns};
}

AutoBackupProgressDialog::AutoBackupProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_bar(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Auto Backup"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Auto Backup"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Taking automatic backup to Google Drive... Please wait."), this));
    // Turns without a figure until the upload reports its size.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
}

void AutoBackupProgressDialog::showUploadProgress(qint64 sent, qint64 total)
{
    // Without a total the bar keeps turning, and the division below cannot meet a zero.
    if (total <= 0)
        return;
    m_bar->setRange(0, 1000);
    // The bar counts in int, so the bytes are scaled to thousandths: 3 GB of 4 GB gives 750.
    m_bar->setValue(int(sent * 1000 / total));
}

// Both parameters are held by value because the coroutine outlives its caller: the shared pointer
// keeps the service alive across the awaits, and the guarded pointer turns null if the window
// goes, so it is tested again before each use.
QCoro::Task<void> runAutoBackupCheck(std::shared_ptr<DriveBackupService> service, QPointer<QWidget> context)
{
    co_await showNoticeOfLastRun(context);
    if (!service->isConnected())
        co_await service->restoreDriveCredentials();
    if (!service->isConnected())
        co_return;
    const QList<TimeOfDay> times = co_await loadAutoBackupTimes();
    if (times.isEmpty())
        co_return;

    const QDateTime now = platform::Clock::now();
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    const DueTimes due = markDueTimes(times, readLastRuns(*preferences), now);
    // Times that fell due together lead to one upload: started at 13:00 with 9:0 and 12:0 not yet
    // run, both are marked here and backed up once.
    if (due.dueKeys.isEmpty())
        co_return;
    // The mark stays even when the backup then fails, so that time is not tried again until the
    // next day.
    co_await preferences->setString(kLastRunsKey,
                                    QString::fromUtf8(QJsonDocument(due.lastRuns).toJson(QJsonDocument::Compact)));

    QPointer<AutoBackupProgressDialog> dialog;
    if (context) {
        dialog = new AutoBackupProgressDialog(context);
        QObject::connect(service.get(), &DriveBackupService::uploadProgress, dialog,
                         &AutoBackupProgressDialog::showUploadProgress);
        // open() returns at once, unlike exec(), so the coroutine goes on to the upload while the
        // dialog stands.
        dialog->open();
    }
    auto backingUp = service->backupToDrive();
    const bool uploaded = co_await backingUp;
    // The dialog is a child of the window and may have gone with it during the upload. done()
    // closes it because reject() is overridden to do nothing.
    if (dialog) {
        dialog->done(QDialog::Accepted);
        dialog->deleteLater();
    }

    if (!uploaded) {
        platform::consoleLine(QStringLiteral("Auto backup failed."));
        co_await preferences->setString(kFailureKey, service->lastError());
        if (context)
            ui::showMessage(context, failureNotice(service->lastError()), ui::Tone::Failure);
        co_return;
    }
    // A success makes an earlier failure out of date, so the next start must not report it.
    if (preferences->contains(kFailureKey))
        co_await preferences->remove(kFailureKey);
    shell::AppRoot* root = shell::AppRoot::instance();
    if (context && root) {
        // The entry names the last due time in stored order, which need not be the latest one of
        // the day.
        auto logging = root->scope().session().logActivity(
            QStringLiteral("AUTO_BACKUP"), QStringLiteral("Auto backup triggered for ") + due.dueKeys.last());
        co_await logging;
    }
}

void resetAutoBackupNoticeForTests()
{
    noticeOfLastRunShown() = false;
}

void scheduleAutoBackupCheck()
{
    const QPointer<ui::Navigator> navigator = ui::appNavigator();
    if (!navigator)
        return;
    runAutoBackupCheck(std::make_shared<DriveBackupService>(), QPointer<QWidget>(navigator.data())); // not awaited
}

} // namespace larkmend::sync
