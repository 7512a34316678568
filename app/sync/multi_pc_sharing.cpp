/*
 * Prepares Windows so that other PCs can reach this one's database: it shares the database folder,
 * adds firewall rules and looks up whether they took effect. The command builders merely return a
 * program with its arguments; the coroutines run these through ProcessRunner and turn the results
 * into a status or a text for the user. Changes go through the administrator prompt, while the
 * look-ups run without it. Success is reported after such a look-up has confirmed it.
 */
#include "sync/multi_pc_sharing.h"

#include "platform/app_error.h"
#include "platform/process_runner.h"

#include <QCoroTimer>
#include <QRegularExpression>

namespace larkmend::sync {

namespace {

// The look-up searches for this name, while syncServerRuleCommand() spells it out again inside its
// script. Change both together, or an added rule will not be found.
const QString kSyncServerRule = QStringLiteral("Larkmend Sync Server");
// GCC cannot take QStringLiteral inside a coroutine, so the texts the coroutines use are kept here.
const QString kFolderRefused = QStringLiteral("The database folder \"%1\" cannot be shared: its name may hold only "
                                              "letters, digits, spaces and _ - . : \\");
const QString kShareFailed = QStringLiteral("Windows Folder Sharing could not be configured. Please accept the "
                                            "administrator prompt and try again.");
const QString kShareDone = QStringLiteral("Windows Folder Sharing & Firewall rules configured successfully!");
const QString kNoRulesMatch = QStringLiteral("No rules match");
const QString kRuleFailed = QStringLiteral("Failed: ");
const QString kRuleAdded = QStringLiteral("Firewall rule added successfully!");
const QString kRuleDeclined = QStringLiteral("UAC prompt was declined or failed. Please try again.");

// A PowerShell literal: single quotes take everything verbatim except a single quote, written twice.
QString powerShellLiteral(const QString& text)
{
    // For example, O'Neil becomes 'O''Neil'. The text is copied first because replace() works in
    // place.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// PowerShell's -EncodedCommand form: the script as base64 of UTF-16LE, so nothing in it is parsed by a command
// line on its way.
QString encodedScript(const QString& script)
{
    // QString counts 16-bit units, hence two bytes for each. They are taken in the machine's byte
    // order, which is little-endian on Windows PCs: "A" gives the bytes 41 00 and the text "QQA=".
    const QByteArray utf16(reinterpret_cast<const char*>(script.utf16()), script.size() * 2);
    return QString::fromLatin1(utf16.toBase64());
}

// Runs `script` in an elevated PowerShell (the administrator prompt) and ends with its exit code.
Command elevated(const QString& script)
{
    // There are two shells: an ordinary one runs this launcher, which starts the elevated one
    // through -Verb RunAs. The inner script is already base64 and contains no quotes, so it fits
    // between the single quotes. -PassThru supplies the process object whose exit code is passed
    // on, and -Wait makes sure it has ended by then.
    const QString launcher = QStringLiteral("$p = Start-Process -FilePath 'powershell.exe' -ArgumentList "
                                            "'-NoProfile','-NonInteractive','-EncodedCommand','%1' -Verb RunAs "
                                            "-Wait -PassThru; exit $p.ExitCode")
                                 .arg(encodedScript(script));
    return {QStringLiteral("powershell"),
            {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-EncodedCommand"),
             encodedScript(launcher)}};
}

QString parentFolder(const QString& path)
{
    // The later of the two separators counts, so mixed paths work: C:\data/shop.db gives C:\data.
    // A bare file name gives an empty folder, which isShareableFolder() refuses.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : path.left(cut);
}

} // namespace

QString firewallStatusText(FirewallStatus status)
{
    // There is no default label, so a compiler can warn when a new status is left out. Unknown
    // leaves the switch and shares the final return.
    switch (status) {
    case FirewallStatus::Checking:
        return QStringLiteral("Checking...");
    case FirewallStatus::Allowed:
        return QStringLiteral("Allowed");
    case FirewallStatus::Blocked:
        return QStringLiteral("Blocked (Rule Missing)");
    case FirewallStatus::Unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

SharingOutcome shareFailure(const std::exception& error)
{
    return {false, QStringLiteral("Error configuring folder share: ") + platform::describeError(error)};
}

bool isShareableFolder(const QString& folder)
{
    // At least one character is required, so an empty folder fails. D:\Shop Data passes, while
    // D:/data fails because the forward slash is not in the set.
    static const QRegularExpression allowed(QStringLiteral(R"(^[A-Za-z0-9 _\-.:\\]+$)"));
    return allowed.match(folder).hasMatch();
}

Command shareFolderCommand(const QString& folder, const QString& account)
{
    // When the share cannot be made, the script exits with that code before touching the firewall.
    // Each share argument is a single quoted literal, so spaces in the folder or account do not
    // split it. Both go in through one arg() call, which keeps a "%2" inside the first from being
    // replaced by the second.
    const QString script =
        QStringLiteral("& net.exe share %1 %2; if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }; "
                       "& netsh.exe advfirewall firewall add rule 'name=Larkmend File Sharing' dir=in action=allow "
                       "protocol=TCP localport=445 profile=private remoteip=localsubnet; exit $LASTEXITCODE")
            .arg(powerShellLiteral(kShareName + QLatin1Char('=') + folder),
                 powerShellLiteral(QStringLiteral("/GRANT:") + account + QStringLiteral(",CHANGE")));
    return elevated(script);
}

Command syncServerRuleCommand()
{
    // The doubled quotes sit inside a single-quoted string, so the elevated shell sees 'Larkmend
    // Sync Server' as one name. Port 8080 repeats LocalSyncServer::kDefaultPort and must follow it
    // if that changes.
    return {QStringLiteral("powershell"),
            {QStringLiteral("-Command"),
             QStringLiteral("Start-Process powershell -ArgumentList '-Command','New-NetFirewallRule -DisplayName "
                            "''Larkmend Sync Server'' -Direction Inbound -Action Allow -Protocol TCP -LocalPort 8080 "
                            "-Profile Private -RemoteAddress LocalSubnet' -Verb RunAs -Wait")}};
}

Command showSyncServerRuleCommand()
{
    return {QStringLiteral("netsh"),
            {QStringLiteral("advfirewall"), QStringLiteral("firewall"), QStringLiteral("show"), QStringLiteral("rule"),
             QStringLiteral("name=") + kSyncServerRule}};
}

Command shareLookupCommand()
{
    return {QStringLiteral("net"), {QStringLiteral("share"), kShareName}};
}

QCoro::Task<SharingOutcome> shareDatabaseFolder(QString databasePath, QString account)
{
    const QString folder = parentFolder(databasePath);
    // Refused before any command runs, so the user sees no administrator prompt for a folder that
    // cannot be shared.
    if (!isShareableFolder(folder))
        co_return SharingOutcome{false, kFolderRefused.arg(folder)};
    const SharingOutcome failed{false, kShareFailed};
    platform::ProcessRunner& runner = platform::ProcessRunner::instance();
    try {
        const Command share = shareFolderCommand(folder, account);
        const platform::ProcessResult shared = co_await runner.run(share.program, share.arguments);
        if (shared.exitCode != 0)
            co_return failed;
        // The elevated command's exit code alone does not prove the share: look it up as a client would see it.
        const Command lookUp = shareLookupCommand();
        const platform::ProcessResult found = co_await runner.run(lookUp.program, lookUp.arguments);
        // The folder is compared as well as the exit code, because a share of this name may
        // already exist for another folder. Case is ignored, as Windows ignores it in paths.
        if (found.exitCode != 0 || !QString::fromLocal8Bit(found.standardOutput).contains(folder, Qt::CaseInsensitive))
            co_return failed;
    } catch (const std::exception& error) {
        co_return shareFailure(error);
    }
    co_return SharingOutcome{true, kShareDone};
}

QCoro::Task<FirewallStatus> checkFirewallRule()
{
    const Command show = showSyncServerRuleCommand();
    try {
        const platform::ProcessResult result =
            co_await platform::ProcessRunner::instance().run(show.program, show.arguments);
        // Allowed needs both signs, exit code 0 and no such phrase in the output; either one
        // failing means Blocked.
        const bool missing = QString::fromLocal8Bit(result.standardOutput).contains(kNoRulesMatch);
        co_return !missing && result.exitCode == 0 ? FirewallStatus::Allowed : FirewallStatus::Blocked;
    } catch (const std::exception&) {
        // A look-up that could not be run says nothing about the rule, so it is reported as
        // neither allowed nor blocked.
        co_return FirewallStatus::Unknown;
    }
}

QCoro::Task<FirewallOutcome> addFirewallRule(std::chrono::milliseconds settle)
{
    const Command add = syncServerRuleCommand();
    try {
        // The result is dropped, because this command does not pass on the elevated shell's exit
        // code. A declined prompt shows up below, when the rule is looked up.
        co_await platform::ProcessRunner::instance().run(add.program, add.arguments);
    } catch (const std::exception& error) {
        co_return FirewallOutcome{FirewallStatus::Unknown, {false, kRuleFailed + platform::describeError(error)}};
    }
    co_await QCoro::sleepFor(settle);
    const FirewallStatus status = co_await checkFirewallRule();
    if (status == FirewallStatus::Allowed)
        co_return FirewallOutcome{status, {true, kRuleAdded}};
    // Blocked and Unknown share this text; the returned status still tells them apart.
    co_return FirewallOutcome{status, {false, kRuleDeclined}};
}

QString currentUserAccount()
{
    // USER is the fallback when USERNAME is not set. With the domain SHOP and the user clerk the
    // result is SHOP\clerk, the form that the share's /GRANT option takes.
    const QString user = qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
    const QString domain = qEnvironmentVariable("USERDOMAIN");
    return domain.isEmpty() ? user : domain + QLatin1Char('\\') + user;
}

} // namespace larkmend::sync
