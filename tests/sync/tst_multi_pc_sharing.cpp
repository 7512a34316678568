#include "await.h"
#include "test_registry.h"

#include "platform/app_error.h"
#include "platform/process_runner.h"
#include "sync/multi_pc_sharing.h"

#include <QRegularExpression>
#include <QtTest>

#include <deque>
#include <optional>

using namespace larkmend;
using larkmend::test::await;

// Lets the data tables below hold this type in their columns, both alone and inside a QList. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<larkmend::platform::ProcessResult>)

namespace {

// Answers each run with the next scripted result (none: the program cannot be started) and keeps the commands.
class ScriptedRunner : public platform::ProcessRunner {
public:
    // Registration lasts as long as the object, so keep one alive at a time: the destructor resets
    // the instance to null and does not bring back an earlier runner.
    ScriptedRunner() { setInstanceForTests(this); }
    ~ScriptedRunner() override { setInstanceForTests(nullptr); }

    // This is a coroutine, so a throw in the body is kept in the task and reaches the caller when
    // it awaits, not at the call itself.
    QCoro::Task<platform::ProcessResult> run(QString program, QStringList arguments) override
    {
        // Recorded before either throw, so a program that cannot be started still counts as a
        // command: the "powershell missing" row of shareFailures expects 1.
        commands.push_back({program, arguments});
        if (results.empty())
            throw platform::AppError(QString::fromLatin1("no more scripted results"));
        // Copied, because pop_front destroys the element that front() refers to.
        const std::optional<platform::ProcessResult> next = results.front();
        results.pop_front();
        if (!next)
            throw platform::AppError(QString::fromLatin1("Cannot start ") + program);
        co_return *next;
    }

    std::deque<std::optional<platform::ProcessResult>> results;
    QList<sync::Command> commands;
};

platform::ProcessResult ended(int exitCode, QByteArray output = {})
{
    return {exitCode, std::move(output), {}};
}

// Reverses the form PowerShell's -EncodedCommand takes: base64 over UTF-16 little endian. The size
// is halved because fromUtf16 counts 16-bit units, not bytes. The cast assumes a little-endian
// host.
QString decodeScript(const QString& base64)
{
    const QByteArray utf16 = QByteArray::fromBase64(base64.toLatin1());
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
}

// The script the elevated PowerShell runs, read back out of the launcher that asks for elevation.
QString elevatedScript(const sync::Command& command)
{
    // value(3) gives an empty string when the list is too short, so a malformed command ends in
    // the "not recognised" text instead of an assertion.
    const QString launcher = decodeScript(command.arguments.value(3));
    // The end of the pattern is anchored, so the launcher must finish by passing on the elevated
    // process's exit code. Without that, a failure behind the prompt could not be told from
    // success.
    const QRegularExpressionMatch inner =
        QRegularExpression(
            QStringLiteral("-ArgumentList '-NoProfile','-NonInteractive','-EncodedCommand','([A-Za-z0-9+/=]+)' "
                           "-Verb RunAs -Wait -PassThru; exit \\$p.ExitCode$"))
            .match(launcher);
    // On a mismatch the launcher text is returned, so the failing comparison prints what was
    // really built.
    return inner.hasMatch() ? decodeScript(inner.captured(1)) : QStringLiteral("launcher not recognised: ") + launcher;
}

// Reply of "net share" for an existing share. Its Path line must name the folder being shared for
// the outcome to succeed.
const QByteArray kShareFound = "Share name        Larkmend\r\nPath              D:\\Larkmend\r\nRemark\r\n";

} // namespace

class TestMultiPcSharing : public QObject {
    Q_OBJECT

private slots:
    void shareCommandGrantsTheUserAndTheSubnet()
    {
        ScriptedRunner runner;
        // The first result answers the elevated launcher, the second the query that confirms the
        // share exists.
        runner.results = {ended(0), ended(0, kShareFound)};
        const sync::SharingOutcome outcome = await(
            sync::shareDatabaseFolder(QStringLiteral("D:\\Larkmend\\larkmend.db"), QStringLiteral("SHOP\\o'neil")));
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.message, QStringLiteral("Windows Folder Sharing & Firewall rules configured successfully!"));
        QCOMPARE(runner.commands.size(), 2);
        const sync::Command share = runner.commands.at(0);
        QCOMPARE(share.program, QStringLiteral("powershell"));
        QCOMPARE(share.arguments.mid(0, 3),
                 (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                              QStringLiteral("-EncodedCommand")}));
        QCOMPARE(share.arguments.size(), 4);
        // The folder is the database path without its file name. The quote in o'neil is doubled
        // because it sits inside a PowerShell single-quoted string. A failing net.exe exits at
        // once, so the firewall rule is added only after the share was made, and netsh's code is
        // the final one.
        QCOMPARE(elevatedScript(share),
                 QStringLiteral("& net.exe share 'Larkmend=D:\\Larkmend' '/GRANT:SHOP\\o''neil,CHANGE'; "
                                "if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }; & netsh.exe advfirewall firewall "
                                "add rule 'name=Larkmend File Sharing' dir=in action=allow protocol=TCP localport=445 "
                                "profile=private remoteip=localsubnet; exit $LASTEXITCODE"));
        // The confirming query runs directly, without elevation.
        QCOMPARE(runner.commands.at(1),
                 (sync::Command{QStringLiteral("net"), {QStringLiteral("share"), QStringLiteral("Larkmend")}}));
    }

    void folderWithSpacesIsOneArgument()
    {
        ScriptedRunner runner;
        // The path in the reply holds spaces too, so it has to be read to the end of the line:
        // stopping at the first space would give C:\Shop and no match.
        runner.results = {ended(0), ended(0, "Path              C:\\Shop Data\\Larkmend 2\r\n")};
        QVERIFY(await(sync::shareDatabaseFolder(QStringLiteral("C:\\Shop Data\\Larkmend 2\\larkmend.db"),
                                                QStringLiteral("SHOP\\owner")))
                    .succeeded);
        // The closing quote right after the folder proves that the spaces stay inside one
        // argument.
        QVERIFY(elevatedScript(runner.commands.at(0))
                    .startsWith(QStringLiteral("& net.exe share 'Larkmend=C:\\Shop Data\\Larkmend 2' ")));
    }

    void shareFailures_data()
    {
        QTest::addColumn<QString>("databasePath");
        QTest::addColumn<QList<std::optional<platform::ProcessResult>>>("results");
        QTest::addColumn<int>("commandsRun");
        QTest::addColumn<QString>("message");
        using Results = QList<std::optional<platform::ProcessResult>>;
        const QString good = QStringLiteral("D:\\Larkmend\\larkmend.db");
        const QString failed = QStringLiteral(
            "Windows Folder Sharing could not be configured. Please accept the administrator prompt and try again.");
        // A non-zero code from the launcher ends the work, so the confirming query is not run and
        // the count stays 1.
        QTest::newRow("prompt declined") << good << Results{ended(1)} << 1 << failed;
        QTest::newRow("share not found after") << good << Results{ended(0), ended(2)} << 2 << failed;
        // Exit code 0 is not enough: a share of that name exists but leads to another folder.
        QTest::newRow("share on another folder")
            << good << Results{ended(0), ended(0, "Path              E:\\Old\r\n")} << 2 << failed;
        QTest::newRow("powershell missing")
            << good << Results{std::nullopt} << 1
            << QStringLiteral("Error configuring folder share: Exception: Cannot start powershell");
        // These folders are refused before any process starts, hence no results and 0 commands.
        // The apostrophe is refused here although a user name may hold one, as o'neil does above.
        for (const char* folder : {"D:\\Lark\"mend", "D:\\100%", "D:\\it's", "D:\\a&b", "D:\\x$(y)", "D:\\a;b"}) {
            QTest::newRow(folder) << QString::fromLatin1(folder) + QStringLiteral("\\larkmend.db") << Results{} << 0
                                  << QStringLiteral("The database folder \"%1\" cannot be shared: its name may hold "
                                                    "only letters, digits, spaces and _ - . : \\")
                                         .arg(QString::fromLatin1(folder));
        }
    }
    void shareFailures()
    {
        QFETCH(QString, databasePath);
        QFETCH(QList<std::optional<platform::ProcessResult>>, results);
        QFETCH(int, commandsRun);
        QFETCH(QString, message);
        ScriptedRunner runner;
        runner.results.assign(results.begin(), results.end());
        const sync::SharingOutcome outcome =
            await(sync::shareDatabaseFolder(databasePath, QStringLiteral("SHOP\\owner")));
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.message, message);
        // The count shows at which step the work stopped, which the shared failure message cannot
        // tell.
        QCOMPARE(runner.commands.size(), commandsRun);
    }

    void firewallStatus_data()
    {
        QTest::addColumn<std::optional<platform::ProcessResult>>("result");
        QTest::addColumn<QString>("status");
        QTest::newRow("rule shown") << std::optional(ended(0, "Rule Name: Larkmend Sync Server\r\nEnabled: Yes\r\n"))
                                    << QStringLiteral("Allowed");
        QTest::newRow("no rule") << std::optional(ended(1, "No rules match the specified criteria.\r\n"))
                                 << QStringLiteral("Blocked (Rule Missing)");
        // Here the English text outweighs the exit code: 0 alone would read as "Allowed".
        QTest::newRow("no rule, code 0") << std::optional(ended(0, "No rules match the specified criteria.\r\n"))
                                         << QStringLiteral("Blocked (Rule Missing)");
        // Another system language: the exit code alone decides.
        QTest::newRow("other language, found")
            << std::optional(ended(0, "Regelname: Larkmend Sync Server\r\n")) << QStringLiteral("Allowed");
        QTest::newRow("other language, missing")
            << std::optional(ended(1, "Keine Regeln\r\n")) << QStringLiteral("Blocked (Rule Missing)");
        // The empty optional makes the runner throw. Getting no answer is kept apart from a
        // missing rule.
        QTest::newRow("netsh missing") << std::optional<platform::ProcessResult>() << QStringLiteral("Unknown");
    }
    void firewallStatus()
    {
        QFETCH(std::optional<platform::ProcessResult>, result);
        QFETCH(QString, status);
        ScriptedRunner runner;
        runner.results = {result};
        QCOMPARE(sync::firewallStatusText(await(sync::checkFirewallRule())), status);
        // Comparing the whole list also proves that the check runs one command and asks for no
        // elevation.
        QCOMPARE(runner.commands, (QList<sync::Command>{{QStringLiteral("netsh"),
                                                         {QStringLiteral("advfirewall"), QStringLiteral("firewall"),
                                                          QStringLiteral("show"), QStringLiteral("rule"),
                                                          QStringLiteral("name=Larkmend Sync Server")}}}));
    }

    // The system's runner says at once that a program is missing (the start's own wait would take 30 s): on a
    // PC without netsh the firewall card reads "Unknown" without standing on "Checking..." first.
    void aMissingProgramIsSaidAtOnce()
    {
        try {
            // No ScriptedRunner exists in this test, so instance() is the real one. The ": no such
            // program" ending below is absent from the scripted error.
            await(platform::ProcessRunner::instance().run(QStringLiteral("larkmend-no-such-program"), {}));
            QFAIL("a missing program ran");
        } catch (const platform::AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot start larkmend-no-such-program: no such program"));
        }
    }

    void addFirewallRule_data()
    {
        QTest::addColumn<QList<std::optional<platform::ProcessResult>>>("results");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("message");
        using Results = QList<std::optional<platform::ProcessResult>>;
        // The first result answers the elevation request, the second the rule query that supplies
        // the status.
        QTest::newRow("accepted") << Results{ended(0), ended(0, "Rule Name: Larkmend Sync Server\r\n")}
                                  << QStringLiteral("Allowed") << true
                                  << QStringLiteral("Firewall rule added successfully!");
        QTest::newRow("declined") << Results{ended(1), ended(1, "No rules match the specified criteria.\r\n")}
                                  << QStringLiteral("Blocked (Rule Missing)") << false
                                  << QStringLiteral("UAC prompt was declined or failed. Please try again.");
        // Nothing could be started, so no rule was read and the status is Unknown, not Missing.
        QTest::newRow("powershell missing") << Results{std::nullopt} << QStringLiteral("Unknown") << false
                                            << QStringLiteral("Failed: Exception: Cannot start powershell");
    }
    void addFirewallRule()
    {
        QFETCH(QList<std::optional<platform::ProcessResult>>, results);
        QFETCH(QString, status);
        QFETCH(bool, succeeded);
        QFETCH(QString, message);
        ScriptedRunner runner;
        runner.results.assign(results.begin(), results.end());
        const sync::FirewallOutcome outcome = await(sync::addFirewallRule(std::chrono::milliseconds(0)));
        QCOMPARE(sync::firewallStatusText(outcome.status), status);
        QCOMPARE(outcome.outcome.succeeded, succeeded);
        QCOMPARE(outcome.outcome.message, message);
        // The inner command is itself a single-quoted argument, so the quotes around the display
        // name are doubled and reach the elevated PowerShell as single ones.
        QCOMPARE(
            runner.commands.at(0),
            (sync::Command{QStringLiteral("powershell"),
                           {QStringLiteral("-Command"),
                            QStringLiteral("Start-Process powershell -ArgumentList '-Command','New-NetFirewallRule "
                                           "-DisplayName ''Larkmend Sync Server'' -Direction Inbound -Action Allow "
                                           "-Protocol TCP -LocalPort 8080 -Profile Private -RemoteAddress "
                                           "LocalSubnet' -Verb RunAs -Wait")}}));
    }
};

// The .moc include has to follow the class, since a Q_OBJECT class defined in a .cpp gets its
// meta-object code that way.
LARKMEND_TEST_MAIN(TestMultiPcSharing)
#include "tst_multi_pc_sharing.moc"
