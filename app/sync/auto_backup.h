#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProgressBar;

namespace larkmend::platform {
class Preferences;
}

namespace larkmend::sync {

class DriveBackupService;

// A time of day of the automatic backups.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// The time's stored text and key: hour and minute without leading zeros ("9:5").
QString timeKey(TimeOfDay time);
// None unless the text is two integers separated by ":" that make a time of day.
std::optional<TimeOfDay> parseTimeKey(const QString& text);
// The day's text in the last runs: "2026-1-5".
QString dayKey(const QDate& day);

// The stored list "gdrive_auto_backup_times"; none when the key is absent.
std::optional<QStringList> readAutoBackupTimes(const platform::Preferences& preferences);
// The stored times in stored order; a text that is not a time of day is left out.
QCoro::Task<QList<TimeOfDay>> loadAutoBackupTimes();
QCoro::Task<void> saveAutoBackupTimes(QList<TimeOfDay> times);

// The times due at `now` and the last runs with each due time marked with today's key. A time is due when its
// moment today has come and it has not run today.
struct DueTimes {
    QStringList dueKeys;
    QJsonObject lastRuns;
};
DueTimes markDueTimes(const QList<TimeOfDay>& times, QJsonObject lastRuns, const QDateTime& now);

// The check that the shell runs after each login and once a minute: when times are due it marks them (stored
// before the backup starts, so a later check does not back up for the same time again), shows the progress
// dialog over `context` while it takes one backup, and logs it. A failed backup is shown in red when a window
// is up and once more at the next start ("The last automatic backup failed: <reason>.").
QCoro::Task<void> runAutoBackupCheck(std::shared_ptr<DriveBackupService> service, QPointer<QWidget> context);
// Tests: the next check counts as the first of the run.
void resetAutoBackupNoticeForTests();
// Runs the check with a new service over the root navigator, when there is one; returns at once.
void scheduleAutoBackupCheck();

// The modal "Auto Backup" dialog shown while an automatic backup runs; neither Escape nor the window's close
// button ends it. Its bar follows the upload.
class AutoBackupProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit AutoBackupProgressDialog(QWidget* parent);

    void showUploadProgress(qint64 sent, qint64 total);
    void reject() override {}

private:
    QProgressBar* m_bar;
};

} // namespace larkmend::sync
