/*
 * Carries out three user actions around a shared database: switching hosting on or off, joining a
 * host, and leaving it. Each is a coroutine that shows its messages on the page and hands its
 * result back to the caller. Hosting writes its preferences first, then starts the pairing
 * responder and the sync server, and has one shutdown path for both switching off and a failed
 * start. Joining and leaving change this PC's setup first, then tell the user, and restart last.
 */
#include "sync/lan_pairing_actions.h"

#include "platform/app_error.h"
#include "platform/network_info.h"
#include "shell/app_root.h"
#include "shell/pc_settings.h"
#include "shell/preference_keys.h"
#include "sync/local_sync_server.h"
#include "ui/confirm_dialog.h"
#include "ui/message_bar.h"

namespace larkmend::sync {

namespace {

// GCC cannot take QStringLiteral inside a coroutine, so the texts the coroutines use are kept here.
const QString kInvalidKey = QStringLiteral("Please enter a valid 6-digit numeric key.");
const QString kPairingError = QStringLiteral("Error pairing: ");
const QString kHostingFailed = QStringLiteral("Database Hosting could not be started: ");

ui::Confirmation pairedNotice(const QString& address)
{
    return {.title = QStringLiteral("Paired Successfully!"),
            .text = QStringLiteral("Connected to Host PC at %1.\nLarkmend will now restart to load the host database.")
                        .arg(address),
            .confirmLabel = QStringLiteral("OK")};
}

ui::Confirmation noHostNotice()
{
    return {.title = QStringLiteral("Connection Failed"),
            .text = QStringLiteral("Could not find Host PC. Please ensure:\n"
                                   "1. Both PCs are on the same Wi-Fi/local network.\n"
                                   "2. Host PC has enabled \"Database Hosting\" and folder sharing.\n"
                                   "3. Firewall rule is allowed on the Host PC."),
            .confirmLabel = QStringLiteral("OK")};
}

ui::Confirmation disconnectQuestion()
{
    // The answer to this dialog decides what happens next; the other three are notices without a
    // cancel label, and their results are dropped.
    return {.title = QStringLiteral("Confirm Disconnect"),
            .text = QStringLiteral("Are you sure you want to disconnect from Host database and switch back to your "
                                   "local database?"),
            .confirmLabel = QStringLiteral("Disconnect"),
            .cancelLabel = QStringLiteral("Cancel"),
            .destructive = true};
}

ui::Confirmation disconnectedNotice()
{
    return {.title = QStringLiteral("Disconnected"),
            .text = QStringLiteral("App will now restart to use your local database."),
            .confirmLabel = QStringLiteral("OK")};
}

} // namespace

QCoro::Task<HostingState> toggleLanHosting(QPointer<QWidget> page, bool on, LanPairingHost& responder,
                                           LocalSyncServer& server)
{
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (on) {
        // Each switch-on draws a fresh key, so a key handed out in an earlier session no longer
        // matches.
        const QString key = makePairingKey();
        co_await shell::writePreference(*preferences, shell::prefs::isLanHost, true);
        co_await shell::writePreference(*preferences, shell::prefs::lanHostKey, key);
        std::optional<QString> failure = responder.startPairingHost(key);
        if (!failure) {
            try {
                server.startLocalSyncServer();
            } catch (const std::exception& error) {
                // The text is merely recorded here because C++ forbids co_await inside a catch
                // handler, and the undoing below has to await.
                failure = platform::describeError(error);
            }
        }
        // Without a local IPv4 address hosting still counts as on, and the page gets an empty
        // address.
        if (!failure)
            co_return HostingState{true, key, platform::NetworkInfo::localIpv4Address().value_or(QString())};
        ui::showMessage(page, kHostingFailed + *failure, ui::Tone::Failure);
    }
    // Reached when switching off and after a failed start. In the second case it takes back the
    // two preferences written above and stops whichever part did start.
    co_await shell::writePreference(*preferences, shell::prefs::isLanHost, false);
    co_await shell::writePreference(*preferences, shell::prefs::lanHostKey, QString());
    responder.stopPairingHost();
    server.stopLocalSyncServer();
    co_return HostingState{};
}

QCoro::Task<bool> pairAsClient(QPointer<QWidget> page, QString keyText, PairingTarget target)
{
    const std::optional<QString> key = pairingKeyFromInput(keyText);
    if (!key) {
        ui::showMessage(page, kInvalidKey, ui::Tone::Failure);
        co_return false;
    }
    std::optional<QString> address;
    try {
        address = co_await pairWithLanHost(*key, target);
        // The switch to client mode shares the try with the search, so a failure in either ends in
        // the error message and false, without a restart.
        if (address && !address->isEmpty())
            co_await becomePairedClient(*address);
    } catch (const std::exception& error) {
        ui::showMessage(page, kPairingError + platform::describeError(error), ui::Tone::Failure);
        co_return false;
    }
    // No answer is a normal result, not an exception. An empty address is treated the same way.
    if (!address || address->isEmpty()) {
        ui::Confirmation notice = noHostNotice();
        co_await ui::confirm(page, std::move(notice));
        co_return false;
    }
    ui::Confirmation notice = pairedNotice(*address);
    // The dialog's result is ignored: the preferences already point at the host, so the restart
    // follows however the notice is closed.
    co_await ui::confirm(page, std::move(notice));
    shell::restartApp();
    co_return true;
}

QCoro::Task<bool> unpairFromHost(QPointer<QWidget> page)
{
    ui::Confirmation question = disconnectQuestion();
    // Nothing has been changed before this point, so declining needs no undoing.
    if (!co_await ui::confirm(page, std::move(question)))
        co_return false;
    co_await shell::leavePairedHost();
    ui::Confirmation notice = disconnectedNotice();
    co_await ui::confirm(page, std::move(notice));
    shell::restartApp();
    co_return true;
}

} // namespace larkmend::sync
