/*
 * Builds the page where the user picks how this PC shares its data, and runs the actions behind
 * its buttons. The constructor creates the widgets of every mode once; after that the member
 * fields hold the state and refresh() copies them into the widgets, so an action changes fields
 * and then calls refresh(). The actions are coroutines that may outlive the page, hence the
 * QPointer they test after waiting and before they touch a member again. The mode and the cloud
 * fields are stored by the save button, while hosting, pairing and the firewall buttons take
 * effect at once.
 */
#include "sync/sync_settings_screen.h"

#include "data/database_location.h"
#include "platform/app_error.h"
#include "platform/network_info.h"
#include "shell/app_scope.h"
#include "shell/navigation_state.h"
#include "shell/page_registry.h"
#include "shell/preference_keys.h"
#include "sync/cloud_app.h"
#include "sync/cloud_sync_screen.h"
#include "sync/lan_host_qr_dialog.h"
#include "sync/lan_pairing.h"
#include "sync/lan_pairing_actions.h"
#include "sync/local_sync_server.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/page_parts.h"
#include "ui/progress_circle.h"
#include "ui/qr_code_view.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace larkmend::sync {

namespace {

constexpr int kColumnMaxWidth = 760;
constexpr int kMobileCodeSide = 140;
// Also the delay before the second message of a cloud save, so that it appears when the first one
// ends.
constexpr std::chrono::seconds kMessageTime{4};

// GCC cannot take QStringLiteral inside a coroutine, so the texts the coroutines use are kept here.
const QString kSaved = QStringLiteral("Settings saved successfully.");
const QString kCloudConnected = QStringLiteral("Firebase Connected Successfully!");
const QString kCloudSetupError = QStringLiteral("Firebase Setup Error: ");

struct ModeOption {
    SyncMode mode;
    QString title;
    QString subtitle;
};

// Built on the first call and shared afterwards. The order here is the order of the radio buttons
// on the page; which mode a button stands for comes from the `mode` field, not from its position.
const std::array<ModeOption, 4>& modeOptions()
{
    static const std::array<ModeOption, 4> options{{
        {SyncMode::Offline, QStringLiteral("Offline Only (Default)"),
         QStringLiteral("All data is stored locally on this device.")},
        {SyncMode::LocalWifi, QStringLiteral("Option A: Local Wi-Fi Sync"),
         QStringLiteral("Sync data between PC and Android over local Wi-Fi without internet.")},
        {SyncMode::CloudFirebase, QStringLiteral("Option B: Firebase Cloud Sync"),
         QStringLiteral("Real-time cloud sync across all your devices using your own Firebase account.")},
        {SyncMode::MultiPcSharing, QStringLiteral("Option C: Multi PC Sharing (LAN)"),
         QStringLiteral("Share your database with other Windows PCs on the same local network.")},
    }};
    return options;
}

// The cloud project's settings, in the order of their fields on the page.
const std::array<shell::PreferenceKey<QString>, 4> kCloudKeys{
    shell::prefs::firebaseApiKey, shell::prefs::firebaseProjectId, shell::prefs::firebaseAppId,
    shell::prefs::firebaseMessagingSenderId};

using ui::card;

// Wrapping lets a long heading break in a narrow window, where the page has no horizontal scroll
// bar to reach the rest.
QLabel* heading(const QString& text, double scale, QWidget* parent)
{
    QLabel* label = ui::boldLabel(text, scale, parent);
    label->setWordWrap(true);
    return label;
}

// Installs the layout on the widget, which then owns it. Widgets added to it later become children
// of that widget, which is why several builders here can create their parts without a parent.
QVBoxLayout* column(QWidget* widget, int margin, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// A section of the page under its heading and text; answers the section's column for the rest.
QWidget* section(const QString& title, const QString& text, QVBoxLayout*& layout)
{
    // Has no parent yet: the page's column adopts it when the constructor adds it. `layout` is
    // purely an output, so callers pass a null pointer and go on adding rows to the column they
    // get back.
    auto* part = new QWidget;
    layout = column(part, 0, 10);
    layout->addWidget(heading(title, 1.15, part));
    layout->addWidget(ui::mutedLabel(text, part));
    return part;
}

// The button at the start of a row of its own.
QHBoxLayout* leading(QPushButton* button)
{
    // Belongs to nobody until the caller hands it to addLayout(), which also gives the button its
    // place in the section.
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch(1);
    return row;
}

// A switch with its subtitle under it.
QWidget* switchRow(QCheckBox* toggle, const QString& subtitle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    QVBoxLayout* layout = column(row, 0, 2);
    // The callers create the check box without a parent, so the row takes it over here and deletes
    // it along with itself.
    toggle->setParent(row);
    toggle->setFont(ui::boldFont(toggle->font()));
    layout->addWidget(toggle);
    QLabel* note = ui::mutedLabel(subtitle, row);
    note->setContentsMargins(26, 0, 0, 0);
    layout->addWidget(note);
    return row;
}

} // namespace

// The firewall status of the sync server's rule, with the button that adds the rule or checks it again.
class FirewallCard : public QFrame {
public:
    // The card knows nothing of the page: both clicks go to callbacks given by the page. Each
    // connection has the card as its context and ends with it.
    FirewallCard(std::function<void()> allow, std::function<void()> check, QWidget* parent)
        : QFrame(parent)
        , m_icon(new QLabel(this))
        , m_status(new QLabel(this))
        , m_allow(new QPushButton(QStringLiteral("Allow in Firewall"), this))
        , m_refresh(ui::glyphButton(ui::Glyph::Refresh, ui::Theme::primary, QStringLiteral("Refresh Status"), this))
    {
        setProperty("card", true);
        setObjectName(QStringLiteral("firewallCard"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 10, 10, 10);
        layout->setSpacing(12);
        layout->addWidget(m_icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(heading(QStringLiteral("Windows Firewall Status"), 1.0, this));
        m_status->setObjectName(QStringLiteral("firewallStatus"));
        texts->addWidget(m_status);
        layout->addLayout(texts, 1);
        m_allow->setProperty("variant", QStringLiteral("outlined"));
        layout->addWidget(m_allow);
        layout->addWidget(m_refresh);
        connect(m_allow, &QPushButton::clicked, this, std::move(allow));
        connect(m_refresh, &QToolButton::clicked, this, std::move(check));
    }

    // Allowed is the one status shown as good. Each other one, Checking included, gets the warning
    // icon and colour. Exactly one of the two buttons is visible: refresh when the rule is there,
    // allow when it is not.
    void setStatus(FirewallStatus status)
    {
        const bool allowed = status == FirewallStatus::Allowed;
        const QColor colour = allowed ? ui::Theme::success : QColor(217, 119, 6);
        m_icon->setPixmap(ui::glyphIcon(allowed ? ui::Glyph::CheckCircle : ui::Glyph::Warning, colour).pixmap(28, 28));
        m_status->setText(firewallStatusText(status));
        m_status->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(colour)));
        m_allow->setVisible(!allowed);
        m_refresh->setVisible(allowed);
    }

private:
    QLabel* m_icon;
    QLabel* m_status;
    QPushButton* m_allow;
    QToolButton* m_refresh;
};

// These names are what the preferences store, so renaming one makes settings saved under the old
// name read back as offline. Offline leaves the switch by `break` to share the final return, which
// also covers a value outside the enum; with no default case, a compiler can still warn about a
// mode that was forgotten.
QString syncModeName(SyncMode mode)
{
    switch (mode) {
    case SyncMode::LocalWifi:
        return QStringLiteral("localWifi");
    case SyncMode::CloudFirebase:
        return QStringLiteral("cloudFirebase");
    case SyncMode::MultiPcSharing:
        return QStringLiteral("multiPcSharing");
    case SyncMode::Offline:
        break;
    }
    return QStringLiteral("offline");
}

// Inverts syncModeName() by comparing against its results, so the names are written down once. The
// comparison is exact: "cloudFirebase" matches on the second try, while "cloudfirebase" or an
// empty text matches nothing and gives Offline. A new mode must join this list too, or it would be
// saved under its name and read back as offline.
SyncMode syncModeNamed(const QString& name)
{
    for (const SyncMode mode : {SyncMode::LocalWifi, SyncMode::CloudFirebase, SyncMode::MultiPcSharing})
        if (name == syncModeName(mode))
            return mode;
    return SyncMode::Offline;
}

// The widget pointers declared without a value in the header are set while the sections are built,
// and refresh() dereferences nearly all of them. Nothing may therefore call refresh() before the
// last section exists.
SyncSettingsScreen::SyncSettingsScreen(shell::AppScope& scope, LanPairingHost& responder, LocalSyncServer& server,
                                       QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_navigation(scope.navigation())
    , m_responder(responder)
    , m_server(server)
    , m_body(new QStackedWidget(this))
    , m_modes(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("syncSettingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // Index 0 of the stack is this progress page and index 1 the scroll area added at the end;
    // refresh() chooses between them by those numbers, so the order of the two calls matters.
    m_body->addWidget(ui::progressPage(36, m_body));

    // The page: one centred column in a vertically scrolling area.
    auto* scroll = new QScrollArea(m_body);
    // Makes the content follow the width of the viewport. Without it the content would keep its
    // own width and, with the horizontal bar switched off, could be cut at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(24, 20, 24, 24);
    auto* page = new QWidget(content);
    page->setMaximumWidth(kColumnMaxWidth);
    QVBoxLayout* sections = column(page, 0, 18);
    sections->addWidget(heading(QStringLiteral("Dual-Sync Settings"), 1.5, page));
    sections->addWidget(modeSection());
    sections->addWidget(m_cloud = cloudSection());
    sections->addWidget(m_wifi = wifiSection());
    sections->addWidget(m_multiPc = multiPcCard());
    // A doubled ampersand shows as one; a single one would be taken as the mark of a keyboard
    // shortcut. The same holds for the other button texts here.
    auto* save = new QPushButton(QStringLiteral("Save && Apply Settings"), page);
    save->setObjectName(QStringLiteral("saveSyncSettings"));
    save->setMinimumHeight(40);
    connect(save, &QPushButton::clicked, this, [this] { saveSyncSettings(); });
    sections->addWidget(save);
    sections->addStretch(1);
    centred->addStretch(1);
    // The factor 100 against 1 on either side gives the page nearly all the width until it reaches
    // its maximum; the side stretches then share the rest. In a content 1000 wide, the margins
    // leave 952, the page takes 760 and about 96 remain on each side.
    centred->addWidget(page, 100);
    centred->addStretch(1);
    scroll->setWidget(content);
    m_body->addWidget(scroll);

    // The server can start or stop without any action on this page, and the "Server Active" line
    // has to follow it.
    connect(&m_server, &LocalSyncServer::runningChanged, this, [this] { refresh(); });
    // m_loading starts as true, so this first pass shows the progress page and gives the other
    // widgets a defined state before any result arrives.
    refresh();
    // Both at once; neither waits for the other.
    loadSyncSettings();      // started, not awaited
    // A QCoro task runs as soon as it is called and goes on when its Task object is dropped. The
    // two may finish in either order, because this one writes m_firewall and the loading writes
    // other fields.
    refreshFirewallStatus(); // started, not awaited
}

SyncSettingsScreen::~SyncSettingsScreen() = default;

QWidget* SyncSettingsScreen::modeSection()
{
    auto* section = new QWidget;
    QVBoxLayout* layout = column(section, 0, 8);
    layout->addWidget(heading(QStringLiteral("Select Synchronization Mode"), 1.15, section));
    QFrame* options = card(section);
    QVBoxLayout* list = column(options, 14, 10);
    for (const ModeOption& option : modeOptions()) {
        auto* radio = new QRadioButton(option.title, options);
        radio->setFont(ui::boldFont(radio->font()));
        // The button's id is the enum's value, which links the group to SyncMode in both
        // directions: CloudFirebase has id 2, a click on it arrives as setMode(SyncMode(2)), and
        // refresh() finds the button again through button(2). The values start at 0, clear of -1,
        // which Qt would replace by an id of its own.
        m_modes->addButton(radio, int(option.mode));
        list->addWidget(radio);
        QLabel* subtitle = ui::mutedLabel(option.subtitle, options);
        subtitle->setContentsMargins(26, 0, 0, 4);
        list->addWidget(subtitle);
    }
    // Choosing changes only the page; nothing is stored before "Save & Apply Settings".
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(SyncMode(id)); });
    layout->addWidget(options);
    return section;
}

// The labels stand in the order of kCloudKeys, and loading and saving pair field and key by index
// alone. Moving or adding a field here needs the same change in that array, and in the order in
// which saveSyncSettings() passes the values to the cloud app.
QWidget* SyncSettingsScreen::cloudSection()
{
    QVBoxLayout* layout = nullptr;
    QWidget* part = section(QStringLiteral("Firebase Setup Details"),
                            QStringLiteral("Since this app is distributed to different shops, you need to provide your "
                                           "own Firebase Project details. Go to your Firebase Console > Project "
                                           "Settings to find these values."),
                            layout);
    for (const QString& label : {QStringLiteral("API Key"), QStringLiteral("Project ID"), QStringLiteral("App ID"),
                                 QStringLiteral("Messaging Sender ID")}) {
        auto* field = new ui::TextField(label, part);
        m_cloudFields << field;
        layout->addWidget(field);
    }
    m_openCloudSync = new QPushButton(ui::glyphIcon(ui::Glyph::Sync, ui::Theme::card),
                                      QStringLiteral("Open Firebase Cloud Sync"), part);
    connect(m_openCloudSync, &QPushButton::clicked, this, [this] {
        // Looked up at the click rather than kept, and tested for null, so the button does nothing
        // while there is no navigator.
        if (QPointer<ui::Navigator> navigator = ui::appNavigator())
            navigator->push(makeCloudSyncScreen(m_scope));
    });
    layout->addLayout(leading(m_openCloudSync));
    return part;
}

QWidget* SyncSettingsScreen::wifiSection()
{
    QVBoxLayout* layout = nullptr;
    QWidget* part = section(
        QStringLiteral("Local Wi-Fi Sync Selected"),
        QStringLiteral("You can sync with the mobile app by generating a QR code from here, or scanning one."), layout);
    auto* generate = new QPushButton(QStringLiteral("Generate Wi-Fi QR Code (Host)"), part);
    connect(generate, &QPushButton::clicked, this, [this] { openLanHostQrDialog(); });
    layout->addLayout(leading(generate));
    layout->addWidget(firewallCard(part));
    return part;
}

// Called once for the Wi-Fi section and once for the hosting part. Both cards go into
// m_firewallCards so that refresh() gives them the same status. They are children of the page and
// stay until it is destroyed, so the list needs no removal.
QWidget* SyncSettingsScreen::firewallCard(QWidget* parent)
{
    auto* firewall = new FirewallCard([this] { allowInFirewall(); }, [this] { refreshFirewallStatus(); }, parent);
    m_firewallCards << firewall;
    return firewall;
}

// Builds the hosting and the paired part together; refresh() shows one of them, depending on
// m_paired.
QWidget* SyncSettingsScreen::multiPcCard()
{
    QFrame* frame = card(nullptr);
    frame->setObjectName(QStringLiteral("multiPcCard"));
    QVBoxLayout* layout = column(frame, 18, 12);
    layout->addWidget(heading(QStringLiteral("Multi-PC Real-time Sharing (LAN)"), 1.15, frame));
    layout->addWidget(
        ui::mutedLabel(QStringLiteral("Connect multiple Windows PCs on the same local network. One PC serves as "
                                      "the database Host, and other client PCs connect to it."),
                       frame));
    layout->addWidget(m_hostPart = hostingPart(frame));
    layout->addWidget(m_pairedPart = pairedPart(frame));
    return frame;
}

// The switch stays visible for as long as this part does. Below it, refresh() shows either
// m_hostingOn or the client part, since a PC that hosts is not offered a host to connect to.
QWidget* SyncSettingsScreen::hostingPart(QWidget* parent)
{
    auto* part = new QWidget(parent);
    QVBoxLayout* layout = column(part, 0, 12);
    m_hostingSwitch = new QCheckBox(QStringLiteral("Enable Database Hosting (Host PC)"));
    m_hostingSwitch->setObjectName(QStringLiteral("hostingSwitch"));
    // The switch runs at once, without "Save & Apply Settings".
    connect(m_hostingSwitch, &QCheckBox::clicked, this, [this](bool on) { switchHosting(on); });
    layout->addWidget(switchRow(
        m_hostingSwitch,
        QStringLiteral("Allows other PCs and mobile devices on the network to connect to this database"), part));

    m_hostingOn = new QWidget(part);
    QVBoxLayout* on = column(m_hostingOn, 0, 12);
    on->addWidget(firewallCard(m_hostingOn));

    QFrame* keyCard = card(m_hostingOn);
    QVBoxLayout* keyLayout = column(keyCard, 14, 6);
    keyLayout->addWidget(heading(QStringLiteral("PC Client Pairing Key"), 1.0, keyCard));
    m_keyText = new QLabel(keyCard);
    m_keyText->setObjectName(QStringLiteral("pairingKey"));
    QFont keyFont(QStringLiteral("monospace"));
    keyFont.setStyleHint(QFont::Monospace);
    keyFont.setBold(true);
    keyFont.setPointSizeF(font().pointSizeF() * 2.2);
    keyFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_keyText->setFont(keyFont);
    m_keyText->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::primary)));
    m_keyText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keyLayout->addWidget(m_keyText);
    keyLayout->addWidget(
        ui::mutedLabel(QStringLiteral("Enter this 6-digit key on another Windows client PC to connect."), keyCard));
    on->addWidget(keyCard);

    QFrame* mobileCard = card(m_hostingOn);
    QVBoxLayout* mobileLayout = column(mobileCard, 14, 8);
    mobileLayout->addWidget(heading(QStringLiteral("Mobile App Pairing QR"), 1.0, mobileCard));
    auto* direct = new QCheckBox(QStringLiteral("Direct Connection (Real-time)"));
    direct->setObjectName(QStringLiteral("directSwitch"));
    // Set before the connection below is made. `toggled` would otherwise run refresh() here, while
    // m_mobileCode, m_serverState and others are not created yet.
    direct->setChecked(m_direct);
    connect(direct, &QCheckBox::toggled, this, [this](bool checked) {
        m_direct = checked;
        refresh();
    });
    mobileLayout->addWidget(
        switchRow(direct, QStringLiteral("Mobile uses PC DB directly without manual push/pull"), mobileCard));
    m_mobileCode = new ui::QrCodeView(kMobileCodeSide, mobileCard);
    mobileLayout->addWidget(m_mobileCode, 0, Qt::AlignHCenter);
    m_serverState = new QLabel(mobileCard);
    m_serverState->setObjectName(QStringLiteral("serverState"));
    m_serverState->setAlignment(Qt::AlignCenter);
    m_serverState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mobileLayout->addWidget(m_serverState);
    m_resolving = new QWidget(mobileCard);
    auto* resolving = new QHBoxLayout(m_resolving);
    resolving->setContentsMargins(0, 0, 0, 0);
    resolving->addStretch(1);
    resolving->addWidget(new ui::ProgressCircle(16, m_resolving));
    resolving->addWidget(ui::mutedLabel(QStringLiteral("Resolving local IP address..."), m_resolving));
    resolving->addStretch(1);
    mobileLayout->addWidget(m_resolving);
    on->addWidget(mobileCard);

    auto* share = new QPushButton(QStringLiteral("Share Folder && Configure Firewall"), m_hostingOn);
    share->setMinimumHeight(36);
    connect(share, &QPushButton::clicked, this, [this] { shareFolder(); });
    on->addWidget(share);
    layout->addWidget(m_hostingOn);

    layout->addWidget(m_clientPart = clientPart(part));
    return part;
}

// Shown while this PC is neither hosting nor paired. The button gets its text from refresh(),
// which swaps it while pairing runs.
QWidget* SyncSettingsScreen::clientPart(QWidget* parent)
{
    auto* part = new QWidget(parent);
    QVBoxLayout* layout = column(part, 0, 10);
    layout->addWidget(heading(QStringLiteral("Connect to Host PC (Client PC)"), 1.0, part));
    m_keyField = new ui::TextField(QStringLiteral("Enter 6-Digit Key"), part);
    m_keyField->lineEdit()->setMaxLength(6);
    // A hint for on-screen keyboards, not a filter on what is typed; the length limit above is
    // what the field itself enforces.
    m_keyField->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_keyField->lineEdit()->addAction(ui::glyphIcon(ui::Glyph::VpnKey, ui::Theme::mutedText),
                                      QLineEdit::LeadingPosition);
    // Enter in the field starts pairing just as the button does, but disabling the button does not
    // stop it. That is why pairWithHost() checks m_pairing itself.
    connect(m_keyField, &ui::FormField::submitRequested, this, [this] { pairWithHost(); });
    layout->addWidget(m_keyField);
    auto* row = new QHBoxLayout;
    m_pairButton = new QPushButton(part);
    m_pairButton->setObjectName(QStringLiteral("pairButton"));
    connect(m_pairButton, &QPushButton::clicked, this, [this] { pairWithHost(); });
    row->addWidget(m_pairButton);
    m_pairingProgress = new ui::ProgressCircle(16, part);
    row->addWidget(m_pairingProgress);
    row->addStretch(1);
    layout->addLayout(row);
    return part;
}

QWidget* SyncSettingsScreen::pairedPart(QWidget* parent)
{
    QFrame* part = card(parent);
    part->setObjectName(QStringLiteral("pairedCard"));
    // The selector by object name keeps the background on this frame; a bare rule would pass to
    // the labels and the button inside it as well.
    part->setStyleSheet(
        QStringLiteral("QFrame#pairedCard { background-color: %1; }").arg(ui::cssColor(ui::Theme::success, 24)));
    QVBoxLayout* layout = column(part, 14, 8);
    auto* title = heading(QStringLiteral("Paired & Connected"), 1.0, part);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)));
    layout->addWidget(title);
    m_pairedText = new QLabel(part);
    m_pairedText->setObjectName(QStringLiteral("pairedText"));
    m_pairedText->setWordWrap(true);
    layout->addWidget(m_pairedText);
    auto* disconnect = new QPushButton(QStringLiteral("Disconnect && Switch to Local DB"), part);
    disconnect->setProperty("tone", QStringLiteral("danger"));
    disconnect->setProperty("variant", QStringLiteral("outlined"));
    connect(disconnect, &QPushButton::clicked, this, [this] { disconnectFromHost(); });
    layout->addWidget(disconnect);
    return part;
}

// Serves both the radio buttons and outside callers: refresh() checks the button that belongs to
// the mode, so the group agrees with m_mode whichever way it was set.
void SyncSettingsScreen::setMode(SyncMode mode)
{
    m_mode = mode;
    refresh();
}

// An empty link is what hides the QR code and the server line. It arises when hosting is off or
// when the address is not known, since a code without an address would lead the phone nowhere.
QString SyncSettingsScreen::mobileLink() const
{
    if (!m_hosting || m_localAddress.isEmpty())
        return {};
    return mobileSyncLink(m_localAddress, m_direct ? QStringLiteral("direct") : QStringLiteral("pushpull"));
}

// Copies the whole state into the widgets and changes none of it, so it can be called at any time
// after construction and any number of times. The handlers connected to the mode buttons and the
// hosting switch react to clicks, not to the setChecked() calls made here, so it does not call
// itself.
void SyncSettingsScreen::refresh()
{
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    // Checking one button clears the previous one, because the group is exclusive. button() gives
    // null for an id it does not know, and the selection then stays as it was.
    if (QAbstractButton* chosen = m_modes->button(int(m_mode)))
        chosen->setChecked(true);
    m_cloud->setVisible(m_mode == SyncMode::CloudFirebase);
    m_wifi->setVisible(m_mode == SyncMode::LocalWifi);
    m_multiPc->setVisible(m_mode == SyncMode::MultiPcSharing);
    for (FirewallCard* each : m_firewallCards)
        each->setStatus(m_firewall);

    // Being paired outweighs hosting: the hosting switch and the client part both sit inside
    // m_hostPart and vanish with it.
    m_hostPart->setVisible(!m_paired);
    m_pairedPart->setVisible(m_paired);
    // While the switch runs it keeps the position the user gave it.
    if (!m_switching)
        m_hostingSwitch->setChecked(m_hosting);
    // Locked until the running switch has its result, so two of them cannot overlap from this
    // page.
    m_hostingSwitch->setEnabled(!m_switching);
    m_hostingOn->setVisible(m_hosting);
    m_clientPart->setVisible(!m_hosting);
    m_keyText->setText(m_pairingKey);
    const QString link = mobileLink();
    m_mobileCode->setText(link);
    m_mobileCode->setVisible(!link.isEmpty());
    m_serverState->setVisible(!link.isEmpty());
    // What the server really does: a port taken at start, for one, leaves it stopped whatever hosting says.
    m_serverState->setText(
        m_server.isRunning()
            ? QStringLiteral("Server Active: %1:%2").arg(m_localAddress).arg(LocalSyncServer::kDefaultPort)
            : QStringLiteral("Server Not Running"));
    m_serverState->setStyleSheet(
        QStringLiteral("color: %1;").arg(ui::cssColor(m_server.isRunning() ? ui::Theme::success : ui::Theme::error)));
    // The counterpart of the QR code. Hosting without an address shows this row and no code;
    // hosting with one shows the code and not this row; without hosting, both are hidden.
    m_resolving->setVisible(m_hosting && m_localAddress.isEmpty());
    m_pairButton->setText(m_pairing ? QStringLiteral("Pairing...") : QStringLiteral("Pair && Connect"));
    m_pairButton->setEnabled(!m_pairing);
    m_pairingProgress->setVisible(m_pairing);
    m_pairedText->setText(QStringLiteral("This PC is accessing the shared database on Host IP: ") + m_hostAddress);
}

// Reads the stored state into the fields and then uncovers the page. Until that point the progress
// page is in front, so no click or typed text can be overwritten by the values loaded. A
// preference that was never written falls back to offline, false or an empty text.
QCoro::Task<void> SyncSettingsScreen::loadSyncSettings()
{
    const QPointer<SyncSettingsScreen> self(this);
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    // The page may have been closed during the wait. From here on there is no further wait, so one
    // test covers all the member accesses below.
    if (!self)
        co_return;
    m_mode = syncModeNamed(shell::readPreference(*preferences, shell::prefs::syncMode).value_or(QString()));
    for (qsizetype field = 0; field < m_cloudFields.size(); ++field)
        m_cloudFields[field]->setText(shell::readPreference(*preferences, kCloudKeys[field]).value_or(QString()));
    m_hosting = shell::readPreference(*preferences, shell::prefs::isLanHost).value_or(false);
    m_pairingKey = shell::readPreference(*preferences, shell::prefs::lanHostKey).value_or(QString());
    m_paired = shell::readPreference(*preferences, shell::prefs::isPairedClient).value_or(false);
    m_hostAddress = shell::readPreference(*preferences, shell::prefs::pairedHostIp).value_or(QString());
    m_localAddress = platform::NetworkInfo::localIpv4Address().value_or(QString());
    m_loading = false;
    refresh();
}

// Takes what it needs from the page before the first wait, and looks at the page again after the
// last write. Closing the page midway therefore does not cut the save short; just the messages are
// dropped. Setting m_loading puts the progress page in front, which keeps the save button out of
// reach meanwhile.
QCoro::Task<void> SyncSettingsScreen::saveSyncSettings()
{
    const QPointer<SyncSettingsScreen> self(this);
    m_loading = true;
    refresh();
    // A copy, because m_mode must not be read after a wait until `self` has been tested.
    const SyncMode mode = m_mode;
    std::array<QString, 4> values;
    for (std::size_t field = 0; field < values.size(); ++field)
        values[field] = m_cloudFields[qsizetype(field)]->text().trimmed();
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    auto savingMode = shell::writePreference(*preferences, shell::prefs::syncMode, syncModeName(mode));
    co_await savingMode;
    std::optional<QString> cloudFailure;
    // In another mode the cloud fields are not written. After editing the API key and saving with
    // Offline chosen, the stored mode is "offline" and the stored key is still the earlier one.
    if (mode == SyncMode::CloudFirebase) {
        for (std::size_t field = 0; field < values.size(); ++field) {
            auto saving = shell::writePreference(*preferences, kCloudKeys[field], values[field]);
            co_await saving;
        }
        // Made once a run, from these values: a later save leaves the run's cloud app as it is.
        cloudFailure = CloudApp::initialise({values[0], values[1], values[2], values[3]});
    }
    if (!self)
        co_return;
    m_loading = false;
    refresh();
    if (mode == SyncMode::CloudFirebase) {
        // The cloud's outcome first, then the save's, as two messages in turn.
        ui::showMessage(this, cloudFailure ? kCloudSetupError + *cloudFailure : kCloudConnected,
                        cloudFailure ? ui::Tone::Failure : ui::Tone::Success, kMessageTime);
        // The settings were written before the cloud app was set up, so this message follows even
        // when the setup failed. With the page as its context, the timer does not fire once the
        // page is gone.
        QTimer::singleShot(kMessageTime, this, [this] { ui::showMessage(this, kSaved, ui::Tone::Success); });
    } else {
        ui::showMessage(this, kSaved, ui::Tone::Success, kMessageTime);
    }
}

// The page adopts the state that toggleLanHosting() reports rather than the `on` it asked for. If
// hosting was to go on but the result says it is off, refresh() puts the switch back to off.
QCoro::Task<void> SyncSettingsScreen::switchHosting(bool on)
{
    const QPointer<SyncSettingsScreen> self(this);
    m_switching = true;
    refresh();
    auto toggling = toggleLanHosting(self.data(), on, m_responder, m_server);
    const HostingState hosting = co_await toggling;
    if (!self)
        co_return;
    // Cleared before refresh(), which otherwise would leave the switch in the position the user
    // gave it.
    m_switching = false;
    m_hosting = hosting.hosting;
    m_pairingKey = hosting.key;
    // The address in the result is taken over just while hosting; after switching off, the page
    // keeps the one it already has.
    if (hosting.hosting)
        m_localAddress = hosting.localAddress;
    refresh();
}

// Shows Checking on both cards first, then the answer. If two checks overlap, the one that
// finishes last decides what is displayed.
QCoro::Task<void> SyncSettingsScreen::refreshFirewallStatus()
{
    const QPointer<SyncSettingsScreen> self(this);
    m_firewall = FirewallStatus::Checking;
    refresh();
    const FirewallStatus status = co_await checkFirewallRule();
    if (!self)
        co_return;
    m_firewall = status;
    refresh();
}

QCoro::Task<void> SyncSettingsScreen::allowInFirewall()
{
    const QPointer<SyncSettingsScreen> self(this);
    const FirewallOutcome added = co_await addFirewallRule();
    if (!self)
        co_return;
    // The outcome brings the resulting status with it, whether or not adding succeeded, so no
    // second check has to run.
    m_firewall = added.status;
    refresh();
    ui::showMessage(this, added.outcome.message, added.outcome.succeeded ? ui::Tone::Success : ui::Tone::Failure,
                    kMessageTime);
}

// Works without touching the page until the result is there. An exception from finding the
// database or from sharing its folder becomes a failure outcome, so success and failure end in the
// same message; uncaught, it would stay in a task that nobody awaits.
QCoro::Task<void> SyncSettingsScreen::shareFolder()
{
    const QPointer<SyncSettingsScreen> self(this);
    SharingOutcome outcome;
    try {
        auto locating = data::resolveDatabasePath();
        const QString databasePath = co_await locating;
        auto sharing = shareDatabaseFolder(databasePath, currentUserAccount());
        outcome = co_await sharing;
    } catch (const std::exception& error) {
        outcome = shareFailure(error);
    }
    if (!self)
        co_return;
    ui::showMessage(this, outcome.message, outcome.succeeded ? ui::Tone::Success : ui::Tone::Failure, kMessageTime);
}

QCoro::Task<void> SyncSettingsScreen::pairWithHost()
{
    // Tested and set with no wait in between, so a second Enter or click finds the flag already
    // true and returns.
    if (m_pairing)
        co_return;
    const QPointer<SyncSettingsScreen> self(this);
    m_pairing = true;
    refresh();
    // Once paired, the interface restarts on the host's database and this page goes with it.
    auto pairing = pairAsClient(self.data(), m_keyField->text());
    co_await pairing;
    if (!self)
        co_return;
    // Reached when the page is still there after the attempt. The field and the button become
    // usable for another try; m_paired is not changed here.
    m_pairing = false;
    refresh();
}

QCoro::Task<void> SyncSettingsScreen::disconnectFromHost()
{
    const QPointer<SyncSettingsScreen> self(this);
    auto leaving = unpairFromHost(self.data());
    const bool disconnected = co_await leaving;
    // A false result leaves the card as it is, with the host's address still shown.
    if (!self || !disconnected)
        co_return;
    m_paired = false;
    m_hostAddress.clear();
    refresh();
}

// The dialog gets the page as its parent. No member is used after the wait, so this coroutine
// needs no QPointer.
QCoro::Task<void> SyncSettingsScreen::openLanHostQrDialog()
{
    auto* dialog = new LanHostQrDialog(m_server, &m_navigation, this);
    co_await ui::showDialog(dialog);
}

// The page keeps references to the scope, the pairing host and the server, so all three must
// outlive it. It is returned without a parent, and whoever calls this has to give it one or delete
// it.
QWidget* makeSyncSettingsScreen(shell::AppScope& scope)
{
    return new SyncSettingsScreen(scope, LanPairingHost::instance(), LocalSyncServer::instance());
}

namespace {
// The registration is a side effect of initialising this constant at program start; its value is
// not read here. The page becomes known by this object file being linked in, without a call from
// elsewhere.
const bool syncSettingsScreenRegistered = shell::registerPageScreen(shell::page::syncSettings, &makeSyncSettingsScreen);
} // namespace

} // namespace larkmend::sync
