#pragma once

#include "sync/auto_backup.h"
#include "sync/drive_client.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimeEdit;
class QVBoxLayout;

namespace larkmend::shell {
class AppScope;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::sync {

class DriveBackupService;

// The texts of a listed backup: its date ("2026-01-05 09:05" in local time, from modifiedTime, else
// createdTime; "Unknown date") and its size ("1023 B", "1.0 KB", "1.00 MB"; "Unknown size").
QString backupDateText(const DriveFileEntry& entry);
QString backupSizeText(const DriveFileEntry& entry);

// The page "Google Drive Backup": connects the application to Google Drive or disconnects it, takes a backup by
// hand, lists the backups with restore and delete, and keeps up to three daily automatic backup times. Only an
// administrator sees it; anyone else gets a notice.
class BackupSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupSettingsScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~BackupSettingsScreen() override;

    bool isBusy() const { return m_busy; }
    bool isReady() const { return m_ready; }
    bool isConnected() const;
    const QList<DriveFileEntry>& backups() const { return m_backups; }
    const QList<TimeOfDay>& autoBackupTimes() const { return m_times; }

    QCoro::Task<void> loadBackupScreen();
    QCoro::Task<void> refreshBackupLists();
    QCoro::Task<void> signIn();
    QCoro::Task<void> signOut();
    QCoro::Task<void> takeManualBackup();
    QCoro::Task<void> confirmDeleteBackup(DriveFileEntry entry);
    // After a change on Drive: when it was made, the lists again and its activity row; then its message.
    QCoro::Task<void> reportDriveChange(bool done, QString activity, QString activityText, QString success,
                                        QString failure);
    QCoro::Task<void> confirmRestoreBackup(DriveFileEntry entry);
    QCoro::Task<void> addAutoBackupTime();
    QCoro::Task<void> removeAutoBackupTime(TimeOfDay time);

private:
    void setBusy(bool busy);
    void refresh();
    void fillBackups();
    void fillTimes();
    QWidget* backupRow(const DriveFileEntry& entry);
    QWidget* timeChip(TimeOfDay time);

    shell::SessionState& m_session;
    // Kept alive by each running operation too, so that leaving the page never cuts one off halfway.
    std::shared_ptr<DriveBackupService> m_service;
    bool m_admin = false;
    bool m_busy = false;
    bool m_ready = false;
    QList<DriveFileEntry> m_backups;
    QList<TimeOfDay> m_times;

    QStackedWidget* m_body;
    // The page's parts; none on the notice a user other than an administrator gets.
    QLabel* m_statusTitle = nullptr;
    QLabel* m_statusText = nullptr;
    QWidget* m_busyIndicator = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_signOut = nullptr;
    QWidget* m_connectedPart = nullptr;
    QPushButton* m_backupNow = nullptr;
    QProgressBar* m_upload = nullptr;
    QVBoxLayout* m_backupRows = nullptr;
    QLabel* m_noTimes = nullptr;
    QWidget* m_chips = nullptr;
    QPushButton* m_addTime = nullptr;
};

// The dialog that picks a time of day, opening at `initial`.
class TimePickerDialog : public QDialog {
    Q_OBJECT
public:
    TimePickerDialog(QTime initial, QWidget* parent);

    QTime time() const;
    void setTime(QTime time);

private:
    QTimeEdit* m_edit;
};

QWidget* makeBackupSettingsScreen(shell::AppScope& scope);

} // namespace larkmend::sync
