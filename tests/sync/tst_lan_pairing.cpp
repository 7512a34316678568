/*
 * Tests the pairing of two PCs over UDP, from the host that answers a six-digit key to the client
 * that asks for it, and the dialogs and preferences around both. The protocol tests run over
 * loopback with ports picked by the system: askHost plays a raw client against the real host,
 * ScriptedResponder a host with a fixed answer against the real client. Time and the local network
 * address are replaced in init, so the limit on guesses is tested by moving m_now instead of
 * waiting. The later tests add a database fixture and a page, and check that a change of role
 * leaves database, preferences and user messages in agreement.
 */
#include "await.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/database_location.h"
#include "platform/host_share.h"
#include "platform/preferences.h"
#include "platform/sqlite/database.h"

#include "platform/clock.h"
#include "platform/network_info.h"
#include "shell/app_state.h"
#include "sync/lan_pairing.h"
#include "sync/lan_pairing_actions.h"
#include "sync/local_sync_server.h"
#include "ui/message_bar.h"

#include <QCoroSignal>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

// Lets a test table have columns of optional strings, in which an empty value stands for "no
// address" or "no valid key".
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Silence can only be shown by waiting, so each test of a missing answer takes this long. It is
// short because loopback answers come almost at once.
constexpr std::chrono::milliseconds kNoAnswerWait{300};

// Sends the requests one after another from one loopback socket (bound to `source`) and returns the first
// answer, or none.
QCoro::Task<std::optional<QByteArray>> askHost(QList<QByteArray> requests, quint16 port,
                                               QHostAddress source = QHostAddress(QHostAddress::LocalHost))
{
    // One socket for all requests, so the host sees them coming from one address and port. Port 0
    // lets the system choose a free one.
    QUdpSocket socket;
    socket.bind(source, 0);
    for (const QByteArray& request : requests)
        socket.writeDatagram(request, QHostAddress(QHostAddress::LocalHost), port);
    // Waits for the signal only when nothing has arrived yet, and no longer than kNoAnswerWait.
    // The second check then tells an answer from a timeout.
    if (!socket.hasPendingDatagrams())
        co_await qCoro(&socket, &QUdpSocket::readyRead, kNoAnswerWait);
    if (!socket.hasPendingDatagrams())
        co_return std::nullopt;
    co_return socket.receiveDatagram().data();
}

// A stand-in host on loopback that answers every datagram with the same text.
class ScriptedResponder {
public:
    explicit ScriptedResponder(QByteArray answer)
    {
        m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this, answer] {
            // Several datagrams can be waiting behind one readyRead, and the signal does not come
            // again while they are unread. Reading just one would leave the others without an
            // answer.
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = m_socket.receiveDatagram();
                m_requests << request.data();
                m_socket.writeDatagram(answer, request.senderAddress(), quint16(request.senderPort()));
            }
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    const QList<QByteArray>& requests() const { return m_requests; }

private:
    QUdpSocket m_socket;
    QList<QByteArray> m_requests;
};

// A target with short times: 10 ms between requests and 300 ms of waiting, so that a search
// without an answer ends quickly.
sync::PairingTarget loopback(quint16 port)
{
    return {.address = QHostAddress(QHostAddress::LocalHost),
            .port = port,
            .sendInterval = std::chrono::milliseconds(10),
            .answerWait = kNoAnswerWait};
}

} // namespace

// init and cleanup run around each test and each table row. The tests that need a database create
// their own fixture, so the pure protocol tests do without one.
class TestLanPairing : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        platform::NetworkInfo::setLocalIpv4AddressForTests(QStringLiteral("127.0.0.1"));
        m_now = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        // The lambda reads m_now at each call, so a test moves time for the host by assigning to
        // m_now.
        platform::Clock::setForTests([this] { return m_now; });
    }
    // The clock's lambda points into this object, so it must not stay installed after the tests.
    void cleanup()
    {
        platform::NetworkInfo::resetForTests();
        platform::Clock::setForTests({});
    }

    // White space around the request is ignored, the rest has to match exactly, prefix included. A
    // request that is not valid UTF-8 gets no answer even though the right key is in it.
    void responderAnswersOnlyItsKey_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("answered");
        QTest::newRow("key") << QByteArray("PAIR:482913") << true;
        QTest::newRow("key with line feed") << QByteArray("PAIR:482913\n") << true;
        QTest::newRow("key with spaces around") << QByteArray("  PAIR:482913 \r\n") << true;
        QTest::newRow("other key") << QByteArray("PAIR:482914") << false;
        QTest::newRow("lower-case prefix") << QByteArray("pair:482913") << false;
        QTest::newRow("key alone") << QByteArray("482913") << false;
        QTest::newRow("not UTF-8") << QByteArray("PAIR:482913\xff") << false;
    }
    void responderAnswersOnlyItsKey()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, answered);
        // Port 0 asks the system for a free port, which boundPort then reports. Tests run side by
        // side do not get in each other's way like this.
        sync::LanPairingHost host(0);
        host.startPairingHost(QStringLiteral("482913"));
        QVERIFY(host.isRunning());
        // A wrong request gets silence, not an error reply, so the sender does not even learn that
        // a host is there.
        const std::optional<QByteArray> answer = await(askHost({request}, host.boundPort()));
        QCOMPARE(answer.has_value(), answered);
        if (answered)
            QCOMPARE(*answer, QByteArray("PAIR_OK:127.0.0.1"));
    }

    // A host that does not know its own address still answers a right key, with nothing after the
    // colon.
    void responderWithoutAddressAnswersEmpty()
    {
        platform::NetworkInfo::setLocalIpv4AddressForTests(std::nullopt);
        sync::LanPairingHost host(0);
        host.startPairingHost(QStringLiteral("482913"));
        QCOMPARE(await(askHost({"PAIR:482913"}, host.boundPort())), std::optional<QByteArray>("PAIR_OK:"));
        // A client takes an empty address for no answer.
        QCOMPARE(await(sync::pairWithLanHost(QStringLiteral("482913"), loopback(host.boundPort()))), std::nullopt);
    }

    // Guessing the key: after five wrong keys within a minute the source is ignored, even with the right key,
    // until those tries are a minute old.
    void responderIgnoresASourceThatGuesses()
    {
        sync::LanPairingHost host(0);
        host.startPairingHost(QStringLiteral("482913"));
        const QList<QByteArray> fourWrong{"PAIR:000001", "PAIR:000002", "PAIR:000003", "PAIR:000004"};
        // Four wrong keys stay under the limit, so the right one is answered. It does not wipe the
        // count, though, as the next step shows.
        QVERIFY(await(askHost(fourWrong + QList<QByteArray>{"PAIR:482913"}, host.boundPort())));

        m_now = m_now.addSecs(30);
        // The fifth wrong key within the minute, 30 seconds after the other four. From here on
        // even the right key gets no answer. The new socket has another port, so the tries are
        // counted by address.
        QVERIFY(!await(askHost({"PAIR:000005", "PAIR:482913"}, host.boundPort())));
        m_now = m_now.addSecs(20);
        // At 50 seconds all five tries are still younger than a minute.
        QVERIFY(!await(askHost({"PAIR:482913"}, host.boundPort())));
        m_now = m_now.addSecs(11);
        // At 61 seconds the first four have run out and only the one from second 30 counts, so the
        // source is heard again.
        QVERIFY(await(askHost({"PAIR:482913"}, host.boundPort())));
    }

    // Forged sources cannot grow the table of guessing sources without end: the one whose last try is the oldest
    // is forgotten first.
    void responderForgetsTheOldestGuessingSourceFirst()
    {
        // Room for four guessing sources, so that 40 others are far more than enough to push the
        // first one out.
        sync::LanPairingHost host(0, 4);
        host.startPairingHost(QStringLiteral("482913"));
        const QHostAddress guesser(QStringLiteral("127.0.0.2"));
        const QList<QByteArray> fiveWrong{"PAIR:000001", "PAIR:000002", "PAIR:000003", "PAIR:000004", "PAIR:000005"};
        QVERIFY(!await(askHost(fiveWrong + QList<QByteArray>{"PAIR:482913"}, host.boundPort(), guesser)));

        // Makes the guesser's last try older than all that follow, so it is the first to be
        // forgotten.
        m_now = m_now.addSecs(1);
        for (int source = 1; source <= 40; ++source) {
            // The host counts by address, so each source needs a socket bound to its own loopback
            // address. The datagram is already with the system when the socket goes at the end of
            // the pass.
            QUdpSocket other;
            QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(source)), 0));
            other.writeDatagram("PAIR:000009", QHostAddress(QHostAddress::LocalHost), host.boundPort());
        }
        // The datagrams of the other sources are waiting ahead of this one in the host's socket,
        // so they are handled first. Only one second has passed, so the answer comes from the
        // forgotten entry and not from tries running out.
        QVERIFY(await(askHost({"PAIR:482913"}, host.boundPort(), guesser)));
    }

    // Starting again while running replaces the key: the old one is no longer answered. A key lets
    // a PC in, so neither may appear in the console output.
    void responderStartsAnewAndStops()
    {
        QStringList lines;
        test::ConsoleCapture capture(lines);
        sync::LanPairingHost host(0);
        host.startPairingHost(QStringLiteral("482913"));
        host.startPairingHost(QStringLiteral("771204"));
        QVERIFY(!await(askHost({"PAIR:482913"}, host.boundPort())));
        QVERIFY(await(askHost({"PAIR:771204"}, host.boundPort())));
        host.stopPairingHost();
        QVERIFY(!host.isRunning());
        QVERIFY(lines.contains(QStringLiteral("LAN Pairing UDP host stopped")));
        for (const QString& line : lines)
            QVERIFY2(!line.contains(QStringLiteral("771204")) && !line.contains(QStringLiteral("482913")),
                     qPrintable(line));
    }

    // A taken port is an everyday failure and must not throw into the caller. The host stays
    // stopped and the error is the second of two printed lines.
    void responderOnATakenPortIsPrintedNotThrown()
    {
        QUdpSocket taken;
        QVERIFY(taken.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        QStringList lines;
        test::ConsoleCapture capture(lines);
        sync::LanPairingHost host(taken.localPort());
        host.startPairingHost(QStringLiteral("482913"));
        QVERIFY(!host.isRunning());
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Error starting UDP host: ")));
    }

    // Real client against real host, once with the right key and once with a wrong one, which ends
    // without an address after the wait.
    void clientFindsTheHost()
    {
        sync::LanPairingHost host(0);
        host.startPairingHost(QStringLiteral("482913"));
        QCOMPARE(await(sync::pairWithLanHost(QStringLiteral("482913"), loopback(host.boundPort()))),
                 std::optional<QString>(QStringLiteral("127.0.0.1")));
        QCOMPARE(await(sync::pairWithLanHost(QStringLiteral("482914"), loopback(host.boundPort()))), std::nullopt);
    }

    // The address in the answer has to be the one the datagram came from. Otherwise a machine
    // could send the client on to a third one. A host name does not count, even when it would lead
    // to the same machine.
    void clientBelievesAnAnswerOnlyFromItsSender_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::newRow("own address") << QByteArray("PAIR_OK:127.0.0.1") << std::optional<QString>("127.0.0.1");
        QTest::newRow("own address, line feed")
            << QByteArray("PAIR_OK:127.0.0.1\n") << std::optional<QString>("127.0.0.1");
        QTest::newRow("another machine") << QByteArray("PAIR_OK:192.168.1.50") << std::optional<QString>();
        QTest::newRow("empty address") << QByteArray("PAIR_OK:") << std::optional<QString>();
        QTest::newRow("lower-case prefix") << QByteArray("pair_ok:127.0.0.1") << std::optional<QString>();
        QTest::newRow("not an address") << QByteArray("PAIR_OK:localhost") << std::optional<QString>();
    }
    void clientBelievesAnAnswerOnlyFromItsSender()
    {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<QString>, address);
        ScriptedResponder responder(answer);
        QCOMPARE(await(sync::pairWithLanHost(QStringLiteral("482913"), loopback(responder.port()))), address);
        // Three requests in each row, also when the first was answered well. UDP may lose a
        // datagram, so the client does not rely on a single one.
        QCOMPARE(responder.requests(), QList<QByteArray>(3, "PAIR:482913"));
    }

    // Joining a host closes the local database while still unpaired (so it is encrypted at rest); leaving closes
    // the host's database while still paired (so the client never encrypts the host's file).
    void switchingRolesClosesTheDatabaseFirst()
    {
        test::DatabaseFixture fixture;
        const QString shares = fixture.environment().filePath(QStringLiteral("shares"));
        // Host shares become folders below this directory, named after the host's address, so the
        // test needs no real network share.
        platform::HostShare::setRootForTests(shares);
        const QString localFile = await(data::resolveDatabasePath());
        // Opens the local database. Without an open one, joining the host would have nothing to
        // close and encrypt.
        fixture.database();

        await(sync::becomePairedClient(QStringLiteral("10.0.0.5")));
        QCOMPARE(test::readFile(localFile).left(5), QByteArray("LMENC"));
        platform::Preferences* preferences = await(platform::Preferences::instance());
        QCOMPARE(preferences->getBool(QStringLiteral("isPairedClient")), std::optional<bool>(true));
        QCOMPARE(preferences->getString(QStringLiteral("pairedHostIp")), std::optional<QString>("10.0.0.5"));

        const QString hostFile = shares + QStringLiteral("/10.0.0.5/Larkmend/larkmend.db");
        QVERIFY(QDir().mkpath(QFileInfo(hostFile).absolutePath()));
        // Opening and closing creates the host's file, so that a database is there when the path
        // is resolved to it.
        await(await(sqlite::Database::open(hostFile)).close());
        QCOMPARE(await(data::resolveDatabasePath()), hostFile);
        fixture.database();

        QList<std::optional<bool>> pairedWhenClosed;
        // Notes the pairing flag at the moment the database has settled. The final value alone
        // would not show whether the closing came before or after the change of role.
        connect(&data::AppDatabase::instance(), &data::AppDatabase::settled, this,
                [&] { pairedWhenClosed << preferences->getBool(QStringLiteral("isPairedClient")); });
        await(shell::leavePairedHost());
        // The lambda refers to local variables, so it has to be disconnected before they go, and
        // before later closings add to the list.
        disconnect(&data::AppDatabase::instance(), &data::AppDatabase::settled, this, nullptr);
        // One entry, and it is true: the database was closed once, while this PC still counted as
        // a client.
        QCOMPARE(pairedWhenClosed, QList<std::optional<bool>>{true});
        // The plain SQLite header shows that the host's file was left unencrypted and so stays
        // readable for the host.
        QCOMPARE(test::readFile(hostFile).left(15), QByteArray("SQLite format 3"));
        QCOMPARE(preferences->getBool(QStringLiteral("isPairedClient")), std::optional<bool>(false));
        // The address is stored as an empty text, not removed, so "contains" would still find it
        // after leaving.
        QCOMPARE(preferences->getString(QStringLiteral("pairedHostIp")), std::optional<QString>(QString()));
        QCOMPARE(await(data::resolveDatabasePath()), localFile);
        platform::HostShare::setRootForTests({});
    }

    // A key with a letter is turned down by a message on the page, before any dialog, so the test
    // can await the call directly.
    void pairAsClientRefusesAMalformedKey()
    {
        QWidget page;
        page.show();
        QVERIFY(!await(sync::pairAsClient(&page, QStringLiteral("48a913"))));
        const auto* bar = page.findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Please enter a valid 6-digit numeric key."));
        QCOMPARE(bar->tone(), ui::Tone::Failure);
    }

    // Goes through the client's dialogs in order: a failed search, a successful pairing, a
    // cancelled disconnect and a confirmed one. The preferences are checked after each, since they
    // decide which database the next start opens.
    void pairAsClientThenUnpair()
    {
        test::DatabaseFixture fixture;
        QWidget page;
        page.show();
        platform::Preferences* preferences = await(platform::Preferences::instance());

        // No host answers: nothing changes.
        QUdpSocket silent;
        // Bound but never read, so the port is taken and certain to stay silent.
        QVERIFY(silent.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // Started but not awaited yet. The coroutine waits for its dialog, so awaiting it before
        // answerDialog has pressed the button would never end. The calls below follow the same
        // pattern.
        auto failing = sync::pairAsClient(&page, QStringLiteral("482913"), loopback(silent.localPort()));
        QVERIFY(test::answerDialog(page, QStringLiteral("Connection Failed"),
                                   QStringLiteral("Could not find Host PC. Please ensure:\n"
                                                  "1. Both PCs are on the same Wi-Fi/local network.\n"
                                                  "2. Host PC has enabled \"Database Hosting\" and folder sharing.\n"
                                                  "3. Firewall rule is allowed on the Host PC."),
                                   QStringLiteral("OK")));
        QVERIFY(!await(std::move(failing)));
        // The entry must be absent, not just false: a failed search writes nothing.
        QVERIFY(!preferences->contains(QStringLiteral("isPairedClient")));

        sync::LanPairingHost host(0);
        host.startPairingHost(QStringLiteral("482913"));
        fixture.database();
        // The spaces around the key are dropped before it is sent, as when a user pastes it.
        auto pairing = sync::pairAsClient(&page, QStringLiteral(" 482913 "), loopback(host.boundPort()));
        QVERIFY(test::answerDialog(
            page, QStringLiteral("Paired Successfully!"),
            QStringLiteral("Connected to Host PC at 127.0.0.1.\nLarkmend will now restart to load the host database."),
            QStringLiteral("OK")));
        QVERIFY(await(std::move(pairing)));
        QCOMPARE(preferences->getBool(QStringLiteral("isPairedClient")), std::optional<bool>(true));
        QCOMPARE(preferences->getString(QStringLiteral("pairedHostIp")), std::optional<QString>("127.0.0.1"));

        const QString question = QStringLiteral(
            "Are you sure you want to disconnect from Host database and switch back to your local database?");
        auto kept = sync::unpairFromHost(&page);
        QVERIFY(test::answerDialog(page, QStringLiteral("Confirm Disconnect"), question, QStringLiteral("Cancel")));
        QVERIFY(!await(std::move(kept)));
        QCOMPARE(preferences->getBool(QStringLiteral("isPairedClient")), std::optional<bool>(true));

        // Two dialogs in a row, the question and then the notice, so two answers are needed before
        // the task can finish.
        auto leaving = sync::unpairFromHost(&page);
        QVERIFY(test::answerDialog(page, QStringLiteral("Confirm Disconnect"), question, QStringLiteral("Disconnect")));
        QVERIFY(test::answerDialog(page, QStringLiteral("Disconnected"),
                                   QStringLiteral("App will now restart to use your local database."),
                                   QStringLiteral("OK")));
        QVERIFY(await(std::move(leaving)));
        QCOMPARE(preferences->getBool(QStringLiteral("isPairedClient")), std::optional<bool>(false));
        QCOMPARE(preferences->getString(QStringLiteral("pairedHostIp")), std::optional<QString>(QString()));
    }

    // Hosting that failed to start is off again, preferences included, and says why.
    void hostingSwitch_data()
    {
        QTest::addColumn<bool>("responderPortTaken");
        QTest::addColumn<bool>("serverPortTaken");
        QTest::newRow("both start") << false << false;
        QTest::newRow("pairing port taken") << true << false;
        QTest::newRow("server port taken") << false << true;
    }
    void hostingSwitch()
    {
        QFETCH(bool, responderPortTaken);
        QFETCH(bool, serverPortTaken);
        test::DatabaseFixture fixture;
        QWidget page;
        page.show();
        QUdpSocket takenUdp;
        // Both ports are occupied in every row, but handed to the services only where the row asks
        // for it. Otherwise they get port 0 and start on a free one.
        QVERIFY(takenUdp.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        QTcpServer takenTcp;
        QVERIFY(takenTcp.listen(QHostAddress(QHostAddress::LocalHost), 0));
        sync::LanPairingHost responder(responderPortTaken ? takenUdp.localPort() : 0);
        sync::LocalSyncServer server({.address = QHostAddress(QHostAddress::LocalHost),
                                      .port = serverPortTaken ? takenTcp.serverPort() : quint16(0)});
        platform::Preferences* preferences = await(platform::Preferences::instance());

        const sync::HostingState on = await(sync::toggleLanHosting(&page, true, responder, server));
        // Hosting is all or nothing. With only the server's port taken, the responder could run,
        // yet it must be stopped as well, or clients would pair with a host that does not serve
        // them.
        const bool started = !responderPortTaken && !serverPortTaken;
        QCOMPARE(on.hosting, started);
        QCOMPARE(responder.isRunning(), started);
        QCOMPARE(server.isRunning(), started);
        QCOMPARE(preferences->getBool(QStringLiteral("isLanHost")), std::optional<bool>(started));
        // The stored key and the returned one have to agree: six digits after a start, an empty
        // text after a failure.
        QCOMPARE(preferences->getString(QStringLiteral("lanHostKey")), std::optional<QString>(on.key));
        const auto* bar = page.findChild<ui::MessageBar*>();
        QCOMPARE(bar != nullptr, !started);
        if (!started) {
            QVERIFY(on.key.isEmpty());
            QVERIFY2(bar->text().startsWith(QStringLiteral("Database Hosting could not be started: ")),
                     qPrintable(bar->text()));
            // Nothing was started, so there is nothing to switch off in these rows.
            return;
        }
        QCOMPARE(on.key.size(), 6);
        QCOMPARE(on.localAddress, QStringLiteral("127.0.0.1"));
        // Shows that the key given to the user is the one the responder was started with.
        QVERIFY(await(askHost({"PAIR:" + on.key.toUtf8()}, responder.boundPort())));

        const sync::HostingState off = await(sync::toggleLanHosting(&page, false, responder, server));
        QVERIFY(!off.hosting);
        QVERIFY(!responder.isRunning());
        QVERIFY(!server.isRunning());
        QCOMPARE(preferences->getBool(QStringLiteral("isLanHost")), std::optional<bool>(false));
        QCOMPARE(preferences->getString(QStringLiteral("lanHostKey")), std::optional<QString>(QString()));
    }

    // The input is trimmed, then has to be six characters long and read as a whole number. Length
    // and number are separate conditions: "48a913" fails the second, "4829131" the first.
    void keyFromInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::newRow("six digits") << QStringLiteral("482913") << std::optional<QString>("482913");
        QTest::newRow("spaces around") << QStringLiteral("  482913 ") << std::optional<QString>("482913");
        QTest::newRow("five digits") << QStringLiteral("48291") << std::optional<QString>();
        QTest::newRow("seven digits") << QStringLiteral("4829131") << std::optional<QString>();
        QTest::newRow("a letter") << QStringLiteral("48a913") << std::optional<QString>();
        QTest::newRow("empty") << QString() << std::optional<QString>();
        // Six characters that read as an integer: passes here, matches no host key.
        QTest::newRow("plus sign") << QStringLiteral("+48291") << std::optional<QString>("+48291");
    }
    void keyFromInput()
    {
        QFETCH(QString, input);
        QFETCH(std::optional<QString>, key);
        QCOMPARE(sync::pairingKeyFromInput(input), key);
    }

    // Keys start at 100000, so none has a leading zero and the number always has six digits. toInt
    // gives 0 for text that is no number, which the lower bound catches.
    void keysAreSixDigitsAndVary()
    {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString key = sync::makePairingKey();
            QVERIFY2(key.size() == 6 && key.toInt() >= 100000 && key.toInt() <= 999999, qPrintable(key));
            seen.insert(key);
        }
        // 200 draws from 900000 keys make about 0.02 repeats on average (19900 pairs / 900000).
        // Allowing for a few keeps chance from failing the test, while a generator stuck on few
        // values still does.
        QVERIFY(seen.size() > 190);
    }

private:
    // The time the code under test is given. It stands still unless a test moves it, so no time
    // limit runs out by itself.
    QDateTime m_now;
};

LARKMEND_TEST_MAIN(TestLanPairing)
#include "tst_lan_pairing.moc"
