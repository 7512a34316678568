/*
 * Drives the sync settings screen and the LAN host QR dialog as a user would, against real local
 * servers and a throwaway database. A test usually stores preferences first, then calls
 * openScreen(), which builds the screen and waits until it has loaded, and then clicks, types and
 * compares labels, messages and stored values. Network addresses and process results are replaced
 * by fixed ones, so the expected links and firewall texts do not depend on the machine. The
 * preferences, the cloud app and the address overrides are shared state, which is why init() and
 * cleanup() set up and tear down around each test. QR codes are checked by reading back the drawn
 * picture, not only the text behind it.
 */
#include "await.h"
#include "company_session.h"
#include "database_fixture.h"
#include "pdf_reading.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "platform/network_info.h"
#include "platform/preferences.h"
#include "platform/process_runner.h"
#include "shell/app_state.h"
#include "sync/cloud_app.h"
#include "sync/lan_host_qr_dialog.h"
#include "sync/lan_pairing.h"
#include "sync/local_sync_server.h"
#include "sync/sync_settings_screen.h"
#include "ui/navigator.h"
#include "ui/qr_code_view.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::shownLabel;

// The data table keeps its cells by meta type, so the mode column needs this declaration.
Q_DECLARE_METATYPE(larkmend::sync::SyncMode)

namespace {

// Both the local and the Wi-Fi address are set to this in init(). It appears in the expected links
// and labels even though the servers themselves listen on loopback.
const QString kAddress = QStringLiteral("192.168.1.20");

// Port 0 lets the system pick a free port, so servers of several tests do not collide. The screen
// and the dialog are still expected to show 8080, whatever port was bound.
sync::LocalSyncServer::Options loopbackServer(quint16 port = 0)
{
    sync::LocalSyncServer::Options options;
    options.address = QHostAddress(QHostAddress::LocalHost);
    options.port = port;
    return options;
}

// The codes zbarimg reads on the widget as it is drawn on the screen.
QStringList codesOn(QWidget* widget)
{
    // The scan gives one code per line. Empty parts are dropped, so a widget without a code gives
    // an empty list and one code gives exactly one entry despite a closing line break.
    return QString::fromUtf8(test::scanImage(widget->grab().toImage())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Answers every command at once as netsh does when the sync server's rule is missing.
class NoRuleRunner : public platform::ProcessRunner {
public:
    // The runner puts itself in place of the process-wide one for as long as it lives, so no real
    // command is started by code that goes through that instance.
    NoRuleRunner() { setInstanceForTests(this); }
    ~NoRuleRunner() override { setInstanceForTests(nullptr); }
    QCoro::Task<platform::ProcessResult> run(QString, QStringList) override
    {
        // This answer leads to the "Blocked (Rule Missing)" label and the "Allow in Firewall"
        // button that the hosting test looks for.
        co_return platform::ProcessResult{1, "No rules match the specified criteria.", {}};
    }
};

platform::Preferences& preferences()
{
    // Waiting here lets the tests read and write preferences as plain statements.
    return *await(platform::Preferences::instance());
}

} // namespace

class SyncSettingsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The database comes first because the session and the preferences are used only after it
        // is in place.
        m_db = std::make_unique<test::DatabaseFixture>();
        // The current cloud app outlives a screen. Left over from a test that connected, it would
        // break the tests that expect none.
        sync::CloudApp::reset();
        platform::NetworkInfo::setLocalIpv4AddressForTests(kAddress);
        platform::NetworkInfo::setWifiIpv4AddressForTests(kAddress);
    }

    void cleanup()
    {
        // Taken down in the reverse order of use: the screen was built on the session's scope, and
        // the session was opened on the database.
        m_screen.reset();
        m_session.reset();
        platform::NetworkInfo::resetForTests();
        m_db.reset();
    }

    void storedModeOpensItsSection_data()
    {
        // A null "stored" means that nothing is saved at all, and a null "heading" that no section
        // may show. Unknown values fall back to Offline, and the match is case-sensitive:
        // "LocalWifi" is not "localWifi".
        QTest::addColumn<QString>("stored");
        QTest::addColumn<sync::SyncMode>("mode");
        QTest::addColumn<QString>("heading");
        QTest::newRow("none") << QString() << sync::SyncMode::Offline << QString();
        QTest::newRow("unknown") << "bluetooth" << sync::SyncMode::Offline << QString();
        QTest::newRow("wrong case") << "LocalWifi" << sync::SyncMode::Offline << QString();
        QTest::newRow("wi-fi") << "localWifi" << sync::SyncMode::LocalWifi << "Local Wi-Fi Sync Selected";
        QTest::newRow("cloud") << "cloudFirebase" << sync::SyncMode::CloudFirebase << "Firebase Setup Details";
        QTest::newRow("multi-PC") << "multiPcSharing" << sync::SyncMode::MultiPcSharing
                                  << "Multi-PC Real-time Sharing (LAN)";
    }

    void storedModeOpensItsSection()
    {
        QFETCH(QString, stored);
        QFETCH(sync::SyncMode, mode);
        QFETCH(QString, heading);
        // The test is for null, not for empty, so that the "none" row leaves the preference unset
        // and the last check can expect no value.
        if (!stored.isNull())
            await(preferences().setString("syncMode", stored));
        // The screen reads the stored mode while it loads, so the preference has to be written
        // before this.
        openScreen();
        QCOMPARE(m_screen->mode(), mode);
        // Checks all three headings in both directions: for "localWifi" the first must show and
        // the other two must not, for "bluetooth" none may show.
        for (const char* section :
             {"Local Wi-Fi Sync Selected", "Firebase Setup Details", "Multi-PC Real-time Sharing (LAN)"})
            QCOMPARE(shownLabel(m_screen.get(), section), section == heading);
        // Choosing another option changes the page only.
        m_screen->findChildren<QRadioButton*>().at(2)->click();
        // Index 2 is the third radio button, the cloud option. In the "cloud" row it is already
        // chosen and the click changes nothing.
        QCOMPARE(m_screen->mode(), sync::SyncMode::CloudFirebase);
        QVERIFY(shownLabel(m_screen.get(), "Firebase Setup Details"));
        // The store still holds what it held before, so "bluetooth" stays "bluetooth" although the
        // screen treated it as Offline.
        QCOMPARE(preferences().getString("syncMode"), stored.isNull() ? std::nullopt : std::optional(stored));
    }

    // The cloud values are saved, trimmed, only in cloud mode; a save in another mode leaves them.
    void cloudValuesAreSavedOnlyInCloudMode()
    {
        await(preferences().setString("firebase_apiKey", "stored-key"));
        await(preferences().setString("firebase_projectId", "stored-project"));
        openScreen();
        QCOMPARE(field("API Key")->text(), QStringLiteral("stored-key"));
        // Typed while the mode is Offline, so this save must not store it. The text stays in the
        // field and is picked up by the cloud save further down.
        field("API Key")->setText(" typed-key ");
        save();
        // The save goes on after the click has returned. Waiting for its message first means that
        // the values compared below have been written.
        QTRY_COMPARE(test::lastMessage(m_screen.get()), QStringLiteral("green: Settings saved successfully."));
        // Saving stores the mode even when none was stored before.
        QCOMPARE(preferences().getString("syncMode"), std::optional<QString>("offline"));
        QCOMPARE(preferences().getString("firebase_apiKey"), std::optional<QString>("stored-key"));
        QVERIFY(!sync::CloudApp::current());

        // Changing the mode keeps the typed texts, so " typed-key " is now saved as "typed-key"
        // without being entered again.
        m_screen->setMode(sync::SyncMode::CloudFirebase);
        field("Project ID")->setText("  shop-project\t");
        field("App ID")->setText(" 1:123:web:abc ");
        field("Messaging Sender ID")->setText(" 123 ");
        save();
        QTRY_COMPARE(test::lastMessage(m_screen.get()), QStringLiteral("green: Firebase Connected Successfully!"));
        QCOMPARE(preferences().getString("syncMode"), std::optional<QString>("cloudFirebase"));
        QCOMPARE(preferences().getString("firebase_apiKey"), std::optional<QString>("typed-key"));
        QCOMPARE(preferences().getString("firebase_projectId"), std::optional<QString>("shop-project"));
        QCOMPARE(preferences().getString("firebase_appId"), std::optional<QString>("1:123:web:abc"));
        QCOMPARE(preferences().getString("firebase_messagingSenderId"), std::optional<QString>("123"));
        QCOMPARE(sync::CloudApp::current()->projectId, QStringLiteral("shop-project"));
        // The save's own message follows the cloud's.
        QTRY_COMPARE_WITH_TIMEOUT(test::lastMessage(m_screen.get()),
                                  QStringLiteral("green: Settings saved successfully."), 6000);
    }

    void aCloudSetupErrorIsShownAndTheValuesSavedAllTheSame()
    {
        await(preferences().setString("syncMode", "cloudFirebase"));
        openScreen();
        // The API key is left empty, as nothing is stored for it, and that is what makes the setup
        // fail.
        field("Project ID")->setText("shop-project");
        save();
        QTRY_COMPARE(test::lastMessage(m_screen.get()),
                     QStringLiteral("red: Firebase Setup Error: The API key is empty."));
        QCOMPARE(preferences().getString("firebase_projectId"), std::optional<QString>("shop-project"));
        QVERIFY(!sync::CloudApp::current());
    }

    // "Open Firebase Cloud Sync" puts the cloud page over the settings.
    void theCloudButtonOpensTheCloudPage()
    {
        await(preferences().setString("syncMode", "cloudFirebase"));
        ui::Navigator window;
        ui::setAppNavigator(&window);
        openScreen();
        // release() gives the screen up to the navigator, so m_screen is null afterwards and
        // cleanup() does not delete it a second time.
        window.push(m_screen.release());
        window.show();
        test::buttonLabelled(window.currentPage(), "Open Firebase Cloud Sync")->click();
        // One level for the settings and one for the cloud page above them.
        QCOMPARE(window.depth(), 2);
        // init() has reset the cloud app, so the page opens in its unconnected state.
        QVERIFY(shownLabel(window.currentPage(), "Firebase Not Initialized"));
    }

    // The switch hosts at once: a new key and the mobile code while on, neither once off.
    void hostingSwitchShowsTheKeyAndTheMobileCode()
    {
        await(preferences().setString("syncMode", "multiPcSharing"));
        // The test uses its own responder and server in place of the shared members, so that it
        // can watch both and stop the server itself.
        sync::LanPairingHost responder(0);
        sync::LocalSyncServer server(loopbackServer());
        openScreen(&responder, &server);
        QVERIFY(test::buttonLabelled(m_screen.get(), "Pair & Connect")->isVisible());
        auto* hosting = m_screen->findChild<QCheckBox*>("hostingSwitch");
        auto* code = m_screen->findChild<ui::QrCodeView*>();

        hosting->click();
        // Hosting starts asynchronously after the click, and the key exists only once it is on.
        QTRY_VERIFY(m_screen->isHosting());
        const QString key = m_screen->pairingKey();
        // Six digits without a leading zero, so 100000 to 999999.
        QVERIFY(QRegularExpression("^[1-9][0-9]{5}$").match(key).hasMatch());
        QCOMPARE(preferences().getString("lanHostKey"), std::optional(key));
        QVERIFY(shownLabel(m_screen.get(), key));
        QVERIFY(responder.isRunning() && server.isRunning());
        // The link carries the server's access key, while the label shows the pairing key. The two
        // are read from different places and compared separately.
        const QString access = sync::LocalSyncServer::syncAccessKey();
        QCOMPARE(code->text(), "larkmend://sync?ip=192.168.1.20&port=8080&mode=direct&key=" + access);
        QVERIFY(code->isVisible());
        QVERIFY(shownLabel(m_screen.get(), "Server Active: 192.168.1.20:8080"));
        QVERIFY(shownLabel(m_screen.get(), "Blocked (Rule Missing)"));
        const QList<QPushButton*> buttons = m_screen->findChildren<QPushButton*>();
        QVERIFY(std::any_of(buttons.cbegin(), buttons.cend(), [](const QPushButton* button) {
            return button->isVisible() && button->text() == "Allow in Firewall";
        }));
        // Pairing as a client is offered only while this PC is not hosting.
        QVERIFY(!test::buttonLabelled(m_screen.get(), "Pair & Connect")->isVisible());

        // The direct switch starts on, as "mode=direct" above shows. One click turns it off, and
        // the link changes at once to "mode=pushpull" with the other parts unchanged.
        m_screen->findChild<QCheckBox*>("directSwitch")->click();
        QCOMPARE(code->text(), "larkmend://sync?ip=192.168.1.20&port=8080&mode=pushpull&key=" + access);
        // Scans the drawn code to prove that the picture was renewed together with its text.
        QCOMPARE(codesOn(code), QStringList{code->text()});

        // The status follows the server, whoever stops it.
        server.stopLocalSyncServer();
        QVERIFY(shownLabel(m_screen.get(), "Server Not Running"));

        // Stopping the server has left the switch on, so this click turns hosting off.
        hosting->click();
        QTRY_VERIFY(!m_screen->isHosting());
        QVERIFY(!code->isVisible());
        QVERIFY(!shownLabel(m_screen.get(), key));
        // The preference is set to false, not removed.
        QCOMPARE(preferences().getBool("isLanHost"), std::optional(false));
        QVERIFY(!responder.isRunning());
    }

    void aPairedClientSeesOnlyItsHost()
    {
        m_session = std::make_unique<test::CompanySession>(); // on this PC's database, before the pairing
        await(preferences().setString("syncMode", "multiPcSharing"));
        // The pairing has to be stored before the screen opens, since it decides which section is
        // shown. openScreen() keeps the session made above instead of opening another.
        await(preferences().setBool("isPairedClient", true));
        await(preferences().setString("pairedHostIp", "10.0.0.5"));
        openScreen();
        QVERIFY(shownLabel(m_screen.get(), "This PC is accessing the shared database on Host IP: 10.0.0.5"));
        QVERIFY(test::buttonLabelled(m_screen.get(), "Disconnect & Switch to Local DB")->isVisible());
        // The hosting switch and the pairing button still exist for a paired client and are only
        // hidden, so they can be found and asked for their visibility.
        QVERIFY(!m_screen->findChild<QCheckBox*>("hostingSwitch")->isVisible());
        QVERIFY(!test::buttonLabelled(m_screen.get(), "Pair & Connect")->isVisible());
    }

    // The dialog's code carries the server's link; closing it stops the server it started.
    void qrDialogShowsTheLinkAndStopsItsServer()
    {
        m_session = std::make_unique<test::CompanySession>();
        shell::AppState& state = m_session->scope().appState();
        // Starts on another page, so that the later "sync_settings" can only come from closing the
        // dialog.
        state.navigation().selectPage("dashboard");
        sync::LocalSyncServer server(loopbackServer());
        QPointer<sync::LanHostQrDialog> dialog = openDialog(server, &state.navigation());
        QVERIFY(server.isRunning());
        QVERIFY(shownLabel(dialog, "Scan this QR code from the Android app"));
        QVERIFY(shownLabel(dialog, "Host IP: 192.168.1.20:8080"));
        // Unlike the link on the settings screen, this one has no "mode" part.
        QCOMPARE(codesOn(dialog), QStringList{"larkmend://sync?ip=192.168.1.20&port=8080&key=" +
                                              sync::LocalSyncServer::syncAccessKey()});

        dialog->findChild<QToolButton*>("close")->click();
        QCOMPARE(state.navigation().pageKey(), QStringLiteral("sync_settings"));
        // The QPointer is null if the dialog has already deleted itself on closing, and deleting
        // null does nothing. Otherwise this destroys it at once, so the server can be checked on
        // the next line.
        delete dialog.data();
        QVERIFY(!server.isRunning());
    }

    void qrDialogLeavesAServerItDidNotStart()
    {
        sync::LocalSyncServer server(loopbackServer());
        // Already running when the dialog opens, so the dialog does not count as the one that
        // started it and must leave it alone.
        server.startLocalSyncServer();
        delete openDialog(server).data();
        QVERIFY(server.isRunning());
    }

    void qrDialogWithoutACode_data()
    {
        QTest::addColumn<bool>("wifi");
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<QString>("shown");
        // The second text stops at the colon because the port after it is chosen by the system and
        // differs on each run.
        QTest::newRow("no Wi-Fi address") << false << false << "Could not determine IP Address.";
        QTest::newRow("port taken") << true << true << "Failed to get IP: Exception: Cannot listen on 127.0.0.1:";
    }

    void qrDialogWithoutACode()
    {
        QFETCH(bool, wifi);
        QFETCH(bool, portTaken);
        QFETCH(QString, shown);
        // Only the Wi-Fi address is removed. The local one set in init() stays, so the dialog must
        // not fall back to it.
        if (!wifi)
            platform::NetworkInfo::setWifiIpv4AddressForTests(std::nullopt);
        // Holds a loopback port until the test ends. With portTaken the sync server is told to use
        // that same port and cannot listen, otherwise it gets 0 and finds a free one.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress(QHostAddress::LocalHost), 0));
        sync::LocalSyncServer server(loopbackServer(portTaken ? taken.serverPort() : 0));
        QPointer<sync::LanHostQrDialog> dialog = openDialog(server);
        const QLabel* failure = dialog->findChild<QLabel*>("failure");
        QVERIFY(failure->isVisible());
        QVERIFY2(failure->text().startsWith(shown), qPrintable(failure->text()));
        QVERIFY(!dialog->findChild<QLabel*>("hostAddress")->isVisible());
        QVERIFY(codesOn(dialog).isEmpty());
        // Without an address the server runs all the same while the dialog is open.
        QCOMPARE(server.isRunning(), !portTaken);
        delete dialog.data();
        QVERIFY(!server.isRunning());
    }

private:
    // A null argument means the shared member is used. A session made earlier by the test is kept,
    // which matters when it had to be opened before the preferences were changed.
    void openScreen(sync::LanPairingHost* responder = nullptr, sync::LocalSyncServer* server = nullptr)
    {
        if (!m_session)
            m_session = std::make_unique<test::CompanySession>();
        m_screen = std::make_unique<sync::SyncSettingsScreen>(m_session->scope(), responder ? *responder : m_responder,
                                                              server ? *server : m_server);
        m_screen->resize(1200, 680);
        m_screen->show();
        // Returns once the stored values are in the fields, so callers can read and edit them
        // straight away.
        QTRY_VERIFY(!m_screen->isLoading());
    }

    ui::TextField* field(const QString& label) const
    {
        return test::fieldLabelled<ui::TextField>(m_screen.get(), label);
    }

    void save()
    {
        // Earlier messages are removed first, so that a later lastMessage() cannot be satisfied by
        // the result of a previous save.
        test::clearMessages(m_screen.get());
        test::buttonLabelled(m_screen.get(), "Save & Apply Settings")->click();
    }

    static QPointer<sync::LanHostQrDialog> openDialog(sync::LocalSyncServer& server,
                                                      QPointer<shell::NavigationState> navigation = nullptr)
    {
        QPointer<sync::LanHostQrDialog> dialog = new sync::LanHostQrDialog(server, navigation);
        dialog->show();
        // On failure QTRY_VERIFY leaves its function with a plain return, which a function
        // returning a value does not allow. The lambda gives it a void function to leave.
        [&] { QTRY_VERIFY(!dialog->isLoading()); }();
        return dialog;
    }

    // Declared first, so it is in place before the servers and the screen are made and is
    // destroyed after them.
    NoRuleRunner m_runner;
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::CompanySession> m_session;
    sync::LanPairingHost m_responder{0};
    sync::LocalSyncServer m_server{loopbackServer()};
    std::unique_ptr<sync::SyncSettingsScreen> m_screen;
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file.
LARKMEND_TEST_MAIN(SyncSettingsScreenTest)
#include "tst_sync_settings_screen.moc"
