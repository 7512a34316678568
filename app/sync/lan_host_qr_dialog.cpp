/*
 * Shows a QR code through which the mobile client reaches the sync server on this PC. The dialog
 * opens on a progress page; on the next turn of the event loop it looks up the Wi-Fi address and
 * starts the server, then switches to a page with either the code or a failure text. One optional
 * string holds the outcome, address and failure alike, and the refresh derives from it what is
 * visible. The server is held by reference and has to outlive the dialog.
 */
#include "sync/lan_host_qr_dialog.h"

#include "platform/app_error.h"
#include "platform/network_info.h"
#include "shell/navigation_state.h"
#include "shell/page_registry.h"
#include "sync/local_sync_server.h"
#include "ui/dialog_title_row.h"
#include "ui/progress_circle.h"
#include "ui/qr_code_view.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::sync {

namespace {

constexpr int kMaxWidth = 450;
constexpr int kCodeSide = 250;
const QString kFailed = QStringLiteral("Failed");

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString mobileSyncLink(const QString& address, const QString& mode)
{
    QString link = QStringLiteral("larkmend://sync?ip=%1&port=%2").arg(address).arg(LocalSyncServer::kDefaultPort);
    if (!mode.isEmpty())
        link += QStringLiteral("&mode=") + mode;
    return link + QStringLiteral("&key=") + LocalSyncServer::syncAccessKey();
}

LanHostQrDialog::LanHostQrDialog(LocalSyncServer& server, QPointer<shell::NavigationState> navigation, QWidget* parent)
    : QDialog(parent)
    , m_server(server)
    , m_body(new QStackedWidget(this))
{
    const QString title = QStringLiteral("Local Wi-Fi Sync (Host)");
    setWindowTitle(title);
    setMaximumWidth(kMaxWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_body);
    // Added first, so it has index 0 and the content page added below has index 1; refresh()
    // selects the pages by these numbers.
    m_body->addWidget(ui::progressPage(36, m_body));

    auto* content = new QWidget(m_body);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(ui::dialogTitleRow(this, title));
    // The title row creates the button, so the search by object name works only after the row has
    // been added. The captured QPointer turns null when the navigation is destroyed before the
    // click.
    if (auto* close = findChild<QToolButton*>(QStringLiteral("close"))) {
        connect(close, &QToolButton::clicked, this, [navigation] {
            if (navigation)
                navigation->selectPage(shell::page::syncSettings);
        });
    }
    column->addWidget(wrapped(QStringLiteral("Scan this QR code from the Android app"), content));
    m_hostAddress = wrapped(QString(), content);
    m_hostAddress->setObjectName(QStringLiteral("hostAddress"));
    m_hostAddress->setFont(ui::boldFont(m_hostAddress->font()));
    m_hostAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_hostAddress);

    m_codeCard = new QFrame(content);
    m_codeCard->setObjectName(QStringLiteral("codeCard"));
    // The object name in the selector keeps the border off child widgets that are frames too.
    // White card and margins give the code the light surround that QR readers need.
    m_codeCard->setStyleSheet(QStringLiteral("QFrame#codeCard { background-color: white; border: 1px solid %1; "
                                             "border-radius: %2px; }")
                                  .arg(ui::cssColor(ui::Theme::border))
                                  .arg(ui::Theme::cornerRadius * 2));
    auto* cardLayout = new QHBoxLayout(m_codeCard);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    m_code = new ui::QrCodeView(kCodeSide, m_codeCard);
    cardLayout->addWidget(m_code);
    column->addWidget(m_codeCard, 0, Qt::AlignHCenter);

    m_failure = wrapped(QString(), content);
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::error)));
    column->addWidget(m_failure);

    auto* note = wrapped(QStringLiteral("Note: Ensure both Windows and Android are connected to the exact same Wi-Fi "
                                        "network. Also, if Windows Firewall prompts you, allow the connection."),
                         content);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    column->addWidget(note);
    m_body->addWidget(content);

    refresh();
    // Once the dialog is up, so that it shows its progress until then.
    QTimer::singleShot(0, this, &LanHostQrDialog::startLanHostForQr);
}

LanHostQrDialog::~LanHostQrDialog()
{
    // Set only when this dialog's own start succeeded, so a server that was already running is
    // left alone.
    if (m_startedServer)
        m_server.stopLocalSyncServer();
}

bool LanHostQrDialog::hasAddress() const
{
    // The same field also holds the failure text, which is told from an address by the word
    // "Failed"; rewording that text without kFailed would put it into the QR code.
    return m_address && !m_address->contains(kFailed);
}

// The timer has the dialog as its context, so this does not run if the dialog is destroyed first.
void LanHostQrDialog::startLanHostForQr()
{
    try {
        m_address = platform::NetworkInfo::wifiIpv4Address();
        // Asked before the start, after which the answer would be true in either case and the
        // destructor would stop a server it does not own.
        const bool running = m_server.isRunning();
        m_server.startLocalSyncServer();
        m_startedServer = !running;
    } catch (const std::exception& error) {
        // A failed server start lands here too and replaces an address already found, so no code
        // is shown for a server that is not running.
        m_address = QStringLiteral("Failed to get IP: ") + platform::describeError(error);
    }
    m_loading = false;
    refresh();
}

void LanHostQrDialog::refresh()
{
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    const bool shown = hasAddress();
    m_hostAddress->setVisible(shown);
    m_codeCard->setVisible(shown);
    m_failure->setVisible(!shown);
    if (shown) {
        m_hostAddress->setText(QStringLiteral("Host IP: %1:%2").arg(*m_address).arg(LocalSyncServer::kDefaultPort));
        m_code->setText(mobileSyncLink(*m_address));
    } else {
        // No value means that the lookup succeeded but found no Wi-Fi address; a value here is the
        // failure text.
        m_failure->setText(m_address.value_or(QStringLiteral("Could not determine IP Address.")));
    }
    // The dialog grows from its progress circle to what it now shows.
    adjustSize();
}

} // namespace larkmend::sync
