#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>

namespace larkmend::sync {

// The Windows share under which paired PCs find the host's database folder.
inline constexpr QLatin1String kShareName{"Larkmend"};

enum class FirewallStatus { Checking, Allowed, Blocked, Unknown };
// "Checking...", "Allowed", "Blocked (Rule Missing)", "Unknown".
QString firewallStatusText(FirewallStatus status);

// What an operation did, in words for the message bar.
struct SharingOutcome {
    bool succeeded = false;
    QString message;
};

// "Error configuring folder share: " and what went wrong.
SharingOutcome shareFailure(const std::exception& error);

// A Windows command: the program and its arguments, run without any shell.
struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// Whether a database folder can be put into the elevated command: letters, digits, space and _-.:\ only.
bool isShareableFolder(const QString& folder);
// The elevated command that shares `folder` as "Larkmend" with change access for `account` alone and opens
// file sharing (TCP 445) to the local subnet. The folder must be shareable.
Command shareFolderCommand(const QString& folder, const QString& account);
// The elevated command that lets the local subnet reach the sync server (TCP 8080) on private networks.
Command syncServerRuleCommand();
// The command that shows the share as Windows has it.
Command shareLookupCommand();
// The command that shows the sync server's firewall rule.
Command showSyncServerRuleCommand();

// Shares the folder of `databasePath` for `account` ("DOMAIN\user") and adds the file-sharing rule; succeeds
// only when the elevated command ended with code 0 and the share is then found on that folder.
QCoro::Task<SharingOutcome> shareDatabaseFolder(QString databasePath, QString account);
// Whether the sync server's firewall rule exists.
QCoro::Task<FirewallStatus> checkFirewallRule();
// Adds the sync server's rule, waits `settle` for Windows to apply it, then checks it again.
struct FirewallOutcome {
    FirewallStatus status = FirewallStatus::Unknown;
    SharingOutcome outcome;
};
QCoro::Task<FirewallOutcome> addFirewallRule(std::chrono::milliseconds settle = std::chrono::seconds(2));

// "DOMAIN\user" of the user running the application.
QString currentUserAccount();

} // namespace larkmend::sync
