#pragma once

#include "shell/update_check.h"

#include <QCoroTask>
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace larkmend::shell {

// "Update Available!": the new version's notes, with "Remind me later" and "Install Update". Installing
// downloads the package into a private folder of its own, verifies its signature, closes and encrypts the
// database, starts the Windows installer on it and ends the application; any failure brings the offer back
// with "Error: " and the reason in red. While downloading the dialog has no button and cannot be dismissed.
class UpdateAvailableDialog : public QDialog {
    Q_OBJECT
public:
    UpdateAvailableDialog(AppcastOffer offer, QWidget* parent = nullptr);

    bool isDownloading() const { return m_downloading; }
    // Received bytes over the total size, 0 while the total is unknown.
    double progress() const { return m_progress; }
    const QString& statusText() const { return m_status; }

    QCoro::Task<void> downloadAndInstallUpdate();

public slots:
    void reject() override;

private:
    QCoro::Task<QString> download(QString folder);
    void refresh();

    AppcastOffer m_offer;
    bool m_downloading = false;
    double m_progress = 0;
    QString m_status;
    QStackedWidget* m_footer;
    QLabel* m_offerStatus;
    QProgressBar* m_progressBar;
    QLabel* m_downloadStatus;
};

} // namespace larkmend::shell
