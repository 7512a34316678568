#pragma once

#include "sync/cloud_sync.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace larkmend::shell {
class AppScope;
class NavigationState;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::sync {

// The page "Firebase Cloud Sync", opened over the sync settings: pushes the database and the job images of this
// PC to the run's cloud storage or pulls them from it, then restarts the interface so that every screen reloads
// from the file. Without a cloud app in this run it offers neither and says so.
class CloudSyncScreen : public QWidget {
    Q_OBJECT
public:
    explicit CloudSyncScreen(shell::AppScope& scope, CloudSyncTimings timings = {}, QWidget* parent = nullptr);
    ~CloudSyncScreen() override;

    bool isCloudReady() const { return m_sync != nullptr; }
    bool isBusy() const { return m_busy; }
    double progress() const { return m_progress; }
    const QString& statusText() const { return m_status; }

    // "Push to Cloud" and "Pull from Cloud" (which asks first); each ends with the restart when it succeeded.
    QCoro::Task<void> cloudPush();
    QCoro::Task<void> cloudPull();

private:
    enum class Direction { Push, Pull };

    QCoro::Task<void> transfer(Direction direction);
    QCoro::Task<bool> confirmPull(QString companyName);
    void showStep(double progress, const QString& status);
    void setBusy(bool busy);
    void refresh();
    void leaveForSettings();

    shell::SessionState& m_session;
    shell::NavigationState& m_navigation;
    // Kept alive by a running operation too, so that leaving the page never cuts one off halfway. None without a
    // cloud app in this run.
    std::shared_ptr<CloudSync> m_sync;
    bool m_busy = false;
    double m_progress = 0.0;
    QString m_status;

    QStackedWidget* m_body;
    QWidget* m_choice = nullptr;
    QWidget* m_busyPart = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_cancel;
};

QWidget* makeCloudSyncScreen(shell::AppScope& scope);

} // namespace larkmend::sync
