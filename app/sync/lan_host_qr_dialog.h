#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QStackedWidget;

namespace larkmend::ui {
class QrCodeView;
}

namespace larkmend::shell {
class NavigationState;
}

namespace larkmend::sync {

class LocalSyncServer;

// The link through which the mobile client finds the sync server: "larkmend://sync?ip=<address>&port=8080", then
// "&mode=<mode>" when a mode is given, then the access key as the parameter "key".
QString mobileSyncLink(const QString& address, const QString& mode = {});

// "Local Wi-Fi Sync (Host)": offers this PC to the mobile client over the shop's Wi-Fi. While it is open the sync
// server runs, and its QR code carries the link to it. It stops the server when it goes, but only a server it
// started itself: a server that LAN hosting runs keeps running.
class LanHostQrDialog : public QDialog {
    Q_OBJECT
public:
    // The close button also selects the sync settings page of `navigation`'s shell.
    LanHostQrDialog(LocalSyncServer& server, QPointer<shell::NavigationState> navigation, QWidget* parent = nullptr);
    ~LanHostQrDialog() override;

    bool isLoading() const { return m_loading; }
    // The Wi-Fi address, none when this PC has none, or the failure text ("Failed to get IP: ...").
    const std::optional<QString>& addressText() const { return m_address; }

private:
    void startLanHostForQr();
    void refresh();
    bool hasAddress() const;

    LocalSyncServer& m_server;
    bool m_startedServer = false;
    bool m_loading = true;
    std::optional<QString> m_address;

    QStackedWidget* m_body;
    QLabel* m_hostAddress;
    QWidget* m_codeCard;
    ui::QrCodeView* m_code;
    QLabel* m_failure;
};

} // namespace larkmend::sync
