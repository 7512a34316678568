#pragma once

#include "sync/multi_pc_sharing.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace larkmend::ui {
class QrCodeView;
class TextField;
} // namespace larkmend::ui

namespace larkmend::shell {
class AppScope;
class NavigationState;
} // namespace larkmend::shell

namespace larkmend::sync {

class FirewallCard;
class LanPairingHost;
class LocalSyncServer;

// How this PC shares its data. Only the sync settings page reads it: it decides which of the page's sections show
// and whether the cloud settings are saved.
enum class SyncMode { Offline, LocalWifi, CloudFirebase, MultiPcSharing };
// "offline", "localWifi", "cloudFirebase", "multiPcSharing".
QString syncModeName(SyncMode mode);
// The mode stored under that name; offline for any other text.
SyncMode syncModeNamed(const QString& name);

// The page "Dual-Sync Settings": the sync mode, the cloud project's settings and the cloud sync page, the Wi-Fi QR
// code for the mobile client, and the PCs sharing one database: hosting it, pairing with a host, or leaving one.
class SyncSettingsScreen : public QWidget {
    Q_OBJECT
public:
    SyncSettingsScreen(shell::AppScope& scope, LanPairingHost& responder, LocalSyncServer& server,
                       QWidget* parent = nullptr);
    ~SyncSettingsScreen() override;

    bool isLoading() const { return m_loading; }
    SyncMode mode() const { return m_mode; }
    void setMode(SyncMode mode);
    bool isHosting() const { return m_hosting; }
    const QString& pairingKey() const { return m_pairingKey; }
    FirewallStatus firewallStatus() const { return m_firewall; }
    // The link of the multi-PC card's QR code; empty while it shows none.
    QString mobileLink() const;

    QCoro::Task<void> loadSyncSettings();
    QCoro::Task<void> saveSyncSettings();
    QCoro::Task<void> switchHosting(bool on);
    QCoro::Task<void> refreshFirewallStatus();
    QCoro::Task<void> allowInFirewall();
    QCoro::Task<void> shareFolder();
    QCoro::Task<void> pairWithHost();
    QCoro::Task<void> disconnectFromHost();
    QCoro::Task<void> openLanHostQrDialog();

private:
    QWidget* modeSection();
    QWidget* cloudSection();
    QWidget* wifiSection();
    QWidget* firewallCard(QWidget* parent);
    QWidget* multiPcCard();
    QWidget* hostingPart(QWidget* parent);
    QWidget* clientPart(QWidget* parent);
    QWidget* pairedPart(QWidget* parent);
    void refresh();

    shell::AppScope& m_scope;
    shell::NavigationState& m_navigation;
    LanPairingHost& m_responder;
    LocalSyncServer& m_server;

    // The page's state.
    SyncMode m_mode = SyncMode::Offline;
    bool m_loading = true;
    FirewallStatus m_firewall = FirewallStatus::Checking;
    bool m_hosting = false;
    QString m_pairingKey;
    bool m_paired = false;
    QString m_hostAddress;
    bool m_pairing = false;
    bool m_switching = false;
    QString m_localAddress;
    bool m_direct = true;

    QStackedWidget* m_body;
    QButtonGroup* m_modes;
    QWidget* m_cloud;
    QList<ui::TextField*> m_cloudFields;
    QPushButton* m_openCloudSync;
    QWidget* m_wifi;
    QWidget* m_multiPc;
    QList<FirewallCard*> m_firewallCards;
    QWidget* m_hostPart;
    QCheckBox* m_hostingSwitch;
    QWidget* m_hostingOn;
    QLabel* m_keyText;
    ui::QrCodeView* m_mobileCode;
    QLabel* m_serverState;
    QWidget* m_resolving;
    QWidget* m_clientPart;
    ui::TextField* m_keyField;
    QPushButton* m_pairButton;
    QWidget* m_pairingProgress;
    QWidget* m_pairedPart;
    QLabel* m_pairedText;
};

QWidget* makeSyncSettingsScreen(shell::AppScope& scope);

} // namespace larkmend::sync
