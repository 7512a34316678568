/*
 * Runs a LocalSyncServer on loopback and checks what it answers over HTTP against what it left in
 * the database, the images folder and the console. For each test, init builds a new database, log
 * capture and server, and cleanup takes them down again. Ordinary requests go from result to query
 * to send to exchange, and await turns the UI thread's event loop until the reply is in. The
 * server answers on that same loop, so blocking socket work has to run on a worker thread, as
 * rawExchange does. Tests use rawExchange where the exact bytes matter and a client library would
 * correct or refuse them.
 */
#include "await.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "data/database_encryption.h"
#include "data/database_location.h"
#include "data/database_passphrase.h"
#include "sync/local_sync_server.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::fileChecksum;

namespace {

// One reply, copied out of the QNetworkReply so that it outlives it. A status of 0 means that no
// HTTP status was received.
struct ServerAnswer {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names

    // A body that is not a JSON object gives an empty object here, so a later value() returns
    // Undefined instead of failing.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The request, method and body are taken by value because a coroutine keeps its own copies of such
// parameters while it is suspended; references could dangle. The network manager is a pointer and
// must outlive the exchange. A HEAD request goes through head(), and its body argument is dropped.
QCoro::Task<ServerAnswer> exchange(QNetworkAccessManager* network, QNetworkRequest request, QByteArray method,
                                   QByteArray body)
{
    QNetworkReply* reply =
        method == "HEAD" ? network->head(request) : network->sendCustomRequest(request, method, body);
    // This resumes when the reply has finished, whatever its status, so a 401 or 500 comes back as
    // an ordinary answer for the test to compare.
    co_await reply;
    ServerAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    // Names are lower-cased so that tests can look up "content-type" however the server writes it.
    // If two headers share a name, the later one replaces the earlier.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        answer.headers.insert(name.toLower(), value);
    // The deletion waits for the event loop; by then the status, body and headers have been copied
    // into the answer.
    reply->deleteLater();
    co_return answer;
}

// Waits for work off the UI thread while the UI thread's event loop turns.
template<typename T>
QList<T> finished(QFuture<T> future)
{
    // The lambda captures nothing and takes the future as a parameter. The closure is a temporary,
    // so a capture could dangle once the coroutine is suspended, while a parameter lives in the
    // coroutine's frame.
    return await([](QFuture<T> running) -> QCoro::Task<QList<T>> {
        co_await running;
        // results() would block on an unfinished future. After the co_await above it returns at
        // once, with one entry for a plain run and one per input for a mapped sequence.
        co_return running.results();
    }(future));
}

// Sends raw bytes on a connection of its own, off the UI thread (the server serves there), and returns what
// came back before the server closed the connection or the wait ran out.
QByteArray rawExchange(quint16 port, QByteArray bytes, int waitMs = 3000)
{
    // Everything is captured by value, because the work runs on a pool thread.
    auto sending = QtConcurrent::run([port, bytes, waitMs] {
        // The socket is created inside the worker, since a QTcpSocket belongs to the thread that
        // makes it. Its waitFor calls then do their work without an event loop.
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(QHostAddress::LocalHost, port);
        // No connection gives an empty array, the same result as a connection that closed without
        // sending anything.
        if (!socket.waitForConnected(waitMs))
            return QByteArray();
        socket.write(bytes);
        socket.waitForBytesWritten(waitMs);
        QByteArray received;
        // The clock starts after connecting and writing, which have waits of their own, so a call
        // can take longer than waitMs in total.
        QElapsedTimer waited;
        waited.start();
        // Reading goes on in steps of up to 100 ms. It ends when the server closes, when waitMs
        // has passed, or when a whole response head is in and a step brings nothing more. That
        // last case keeps a connection the server leaves open from costing the full wait. An
        // interim "100 Continue" does not count, because the real answer is still to come.
        while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < waitMs) {
            if (socket.waitForReadyRead(100))
                received += socket.readAll();
            else if (received.contains("\r\n\r\n") && !received.startsWith("HTTP/1.1 100"))
                break;
        }
        // Bytes that arrived together with the close are still in the socket's buffer when the
        // loop ends, so they are collected here.
        return received + socket.readAll();
    });
    // The worker returns exactly one value on each of its paths, so the list is not empty.
    return finished(sending).first();
}

// Gives the full Authorization value for the current key. The key is lower-case hex, so Latin-1
// loses nothing.
QByteArray bearer()
{
    return "Bearer " + sync::LocalSyncServer::syncAccessKey().toLatin1();
}

// The default txId is a JSON null, not Undefined, so a plain call sends "txId":null, which the
// server must treat as no transaction. Passing QJsonValue::Undefined leaves the member out.
QByteArray queryBody(const QString& method, const QJsonObject& params = {}, const QJsonValue& txId = QJsonValue())
{
    QJsonObject request{{"method", method}, {"params", params}};
    if (!txId.isUndefined())
        request.insert("txId", txId);
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

} // namespace

// QtTest runs init and cleanup around each test function, and around each row where a function has
// a _data partner. A _data function runs before init has prepared its first row, so it must not
// use m_server, m_db or the two paths.
class LocalSyncServerTest : public QObject {
    Q_OBJECT

private:
    // The path must already be percent-encoded. The default authorization is evaluated at each
    // call and is the right key; std::nullopt sends the request without the header.
    ServerAnswer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                      std::optional<QByteArray> authorization = bearer())
    {
        // The port is filled in before the path is appended. The other way round, arg() could take
        // a percent sequence in the path for a placeholder.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()) + path));
        if (authorization)
            request.setRawHeader("Authorization", *authorization);
        // Uploaded images carry this type too, so the server cannot depend on it to tell a picture
        // from a query.
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return await(exchange(&m_network, request, method, body));
    }

    // Returns the whole answer, successful or not, for tests that expect a failure. The HTTP
    // status must be 200 even then, because the server reports query errors in the body.
    QJsonObject query(const QString& method, const QJsonObject& params = {}, const QJsonValue& txId = QJsonValue())
    {
        const ServerAnswer answer = send("POST", "/db-query", queryBody(method, params, txId));
        // QCOMPARE leaves its function with a bare return, which a function with a return value
        // does not allow. Inside the lambda it records the failure, and the method carries on.
        [&] { QCOMPARE(answer.status, 200); }();
        return answer.json();
    }

    // For calls that must succeed; a failure is reported with the server's own error text. A
    // missing "result" is Undefined, which does not equal a JSON null, so tests that expect
    // QJsonValue() require the server to send an explicit null.
    QJsonValue result(const QString& method, const QJsonObject& params = {}, const QJsonValue& txId = QJsonValue())
    {
        const QJsonObject answer = query(method, params, txId);
        [&] { QVERIFY2(answer.value("success").toBool(), qPrintable(answer.value("error").toString())); }();
        return answer.value("result");
    }

    // Counts through the server and outside any transaction, so it also shows that the server
    // still answers. A query that fails reads as 0, which differs from the one note init inserts.
    int noteCount() { return result("rawQuery", {{"sql", "SELECT COUNT(*) AS n FROM notes"}})[0]["n"].toInt(); }

    // Tests call this again when they need their own clock, time limits or request limits. Port 0
    // lets the system choose a free port, so the port can change with each call and has to be read
    // from m_server->port().
    void startServer(sync::PeerTransactions::Timing timing = {}, sync::SyncHttpDaemon::Limits limits = {})
    {
        // The old server is destroyed before the new one is built. With the assignment alone, both
        // would exist for a moment on the same database.
        m_server.reset();
        m_server = std::make_unique<sync::LocalSyncServer>(sync::LocalSyncServer::Options{
            .address = QHostAddress::LocalHost, .port = 0, .timing = std::move(timing), .limits = limits});
        m_server->startLocalSyncServer();
    }

    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::ConsoleCapture> m_console;
    std::unique_ptr<sync::LocalSyncServer> m_server;
    QNetworkAccessManager m_network;
    // The live database file, whose checksum tells a test whether a refused request changed it.
    QString m_path;
    // The folder in which uploaded images must appear, and from which downloads are read.
    QString m_images;

private slots:
    // Without this, a proxy set on the machine could receive the requests meant for 127.0.0.1.
    void initTestCase() { m_network.setProxy(QNetworkProxy::NoProxy); }

    void init()
    {
        // The capture starts before the server does, so the server's "running on port" line is
        // among the captured ones; a later test counts it.
        m_console = std::make_unique<test::ConsoleCapture>();
        m_db = std::make_unique<test::DatabaseFixture>();
        // The note inserted below refers to this company as number 1, so it has to exist first.
        m_db->addCompany("Sharma Repairs");
        // A small table of the test's own, so that every method can write it freely.
        await(m_db->database().execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, company_id INTEGER REFERENCES "
                                       "companies(id), body TEXT, state TEXT)"));
        // This one note is the baseline: in many tests a noteCount() of 1 means that nothing was
        // added or deleted.
        await(m_db->database().execute("INSERT INTO notes (id, company_id, body) VALUES (1, 1, 'first')"));
        m_path = await(data::resolveDatabasePath());
        m_images = await(data::resolveImagesFolder());
        startServer();
    }

    void cleanup()
    {
        // The server goes first, while the database it serves still exists. The console capture
        // goes last, so lines written during the shutdown are still caught.
        m_server.reset();
        m_db.reset();
        m_console.reset();
    }

    void theKeyIsMadeOnceAsHexOf128Bits()
    {
        // 32 hex digits of 4 bits each make the 128 bits.
        const QString key = sync::LocalSyncServer::syncAccessKey();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch());
        QCOMPARE(sync::LocalSyncServer::syncAccessKey(), key);
    }

    // The last two rows name a route and a method the server does not know. They must give 401 as
    // well, so the key is checked before the routing and a caller without it cannot learn which
    // routes exist.
    void everyRouteRefusesAWrongKey_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("query") << QByteArray("POST") << "/db-query";
        QTest::newRow("download") << QByteArray("GET") << "/db";
        QTest::newRow("download head") << QByteArray("HEAD") << "/db";
        QTest::newRow("replace") << QByteArray("POST") << "/db";
        QTest::newRow("image") << QByteArray("GET") << "/images/a.jpg";
        QTest::newRow("upload") << QByteArray("POST") << "/upload-image/a.jpg";
        QTest::newRow("no such route") << QByteArray("GET") << "/no-such-route";
        QTest::newRow("no such method") << QByteArray("DELETE") << "/db";
    }

    void everyRouteRefusesAWrongKey()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const QByteArray key = sync::LocalSyncServer::syncAccessKey().toLatin1();
        // The header has to match exactly. These are no header, a different key of the right
        // length, the key without its scheme, the scheme in lower case, two spaces, one digit too
        // many (33) and one too few (31).
        const QList<std::optional<QByteArray>> wrongKeys{std::nullopt,
                                                         QByteArray("Bearer 0123456789abcdef0123456789abcdef"),
                                                         key,
                                                         "bearer " + key,
                                                         "Bearer  " + key,
                                                         "Bearer " + key + "0",
                                                         "Bearer " + key.left(31)};
        const QByteArray before = fileChecksum(m_path);
        // These bodies would leave a trace if they were used: the DELETE would empty notes, and
        // "not a db" would arrive as a database or as a.jpg. The checks after the loop therefore
        // catch a server that answers 401 but does the work anyway.
        const QByteArray body =
            path == "/db-query" ? queryBody("execute", {{"sql", "DELETE FROM notes"}}) : QByteArray("not a db");
        for (const std::optional<QByteArray>& authorization : wrongKeys) {
            const ServerAnswer answer = send(method, path, method == "POST" ? body : QByteArray(), authorization);
            QCOMPARE(answer.status, 401);
            QVERIFY(answer.body.isEmpty());
        }
        QCOMPARE(noteCount(), 1);
        QCOMPARE(fileChecksum(m_path), before);
        QVERIFY(!QFile::exists(QDir(m_images).filePath("a.jpg")));
    }

    // Each row gives a call and the exact "result" it must return. Where the call could write, it
    // also gives a query that reads the table afterwards, since a right return value alone does
    // not prove the write.
    void queryMethodsAnswerAsTheClientExpects_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QJsonValue>("expected");
        QTest::addColumn<QString>("check"); // a query whose first row's "v" then holds `checked`
        QTest::addColumn<QJsonValue>("checked");

        // For example, count("id = 41") gives SELECT COUNT(*) AS v FROM notes WHERE id = 41, and
        // count("1") counts the whole table.
        const auto count = [](const QString& where) {
            return QStringLiteral("SELECT COUNT(*) AS v FROM notes WHERE ") + where;
        };
        QTest::newRow("rawQuery") << "rawQuery" << QJsonObject{{"sql", "SELECT 1 AS x"}}
                                  << QJsonValue(QJsonArray{QJsonObject{{"x", 1}}}) << QString() << QJsonValue();
        // Pins how JSON values pass through SQLite and back: text beyond ASCII and 2.5 come back
        // unchanged, null stays null, and true comes back as the number 1, since SQLite has no
        // boolean type.
        QTest::newRow("rawQuery with arguments")
            << "rawQuery"
            << QJsonObject{{"sql", "SELECT ? AS t, ? AS r, ? AS n, ? AS b"},
                           {"arguments", QJsonArray{"नमस्ते", 2.5, QJsonValue(), true}}}
            << QJsonValue(QJsonArray{QJsonObject{{"t", "नमस्ते"}, {"r", 2.5}, {"n", QJsonValue()}, {"b", 1}}})
            << QString() << QJsonValue();
        QTest::newRow("execute") << "execute"
                                 << QJsonObject{{"sql", "UPDATE notes SET body = ?"},
                                                {"arguments", QJsonArray{"MG Road"}}}
                                 << QJsonValue() << count("body = 'MG Road'") << QJsonValue(1);
        // Inserts return the id of the new row, here 40, while execute above returns null.
        QTest::newRow("rawInsert") << "rawInsert"
                                   << QJsonObject{{"sql", "INSERT INTO notes (id, body) VALUES (40, ?)"},
                                                  {"arguments", QJsonArray{"Verma"}}}
                                   << QJsonValue(40) << count("body = 'Verma'") << QJsonValue(1);
        QTest::newRow("insert") << "insert"
                                << QJsonObject{{"table", "notes"}, {"values", QJsonObject{{"id", 41}, {"body", "Zed"}}}}
                                << QJsonValue(41) << count("id = 41") << QJsonValue(1);
        // Note 1 already exists, so the insert is skipped, and 0 stands for "no row inserted".
        QTest::newRow("insert ignoring a conflict")
            << "insert"
            << QJsonObject{{"table", "notes"},
                           {"values", QJsonObject{{"id", 1}, {"body", "Clash"}}},
                           {"conflictAlgorithm", "ignore"}}
            << QJsonValue(0) << count("body = 'Clash'") << QJsonValue(0);
        // The algorithm's name is matched by case. "REPLACE" is not taken for "replace", so note 1
        // keeps its body 'first' and the result is 0.
        QTest::newRow("REPLACE in capitals counts as ignore")
            << "insert"
            << QJsonObject{{"table", "notes"},
                           {"values", QJsonObject{{"id", 1}, {"body", "Clash"}}},
                           {"conflictAlgorithm", "REPLACE"}}
            << QJsonValue(0) << count("body = 'first'") << QJsonValue(1);
        QTest::newRow("replace") << "insert"
                                 << QJsonObject{{"table", "notes"},
                                                {"values", QJsonObject{{"id", 1}, {"body", "Renamed"}}},
                                                {"conflictAlgorithm", "replace"}}
                                 << QJsonValue(1) << count("body = 'Renamed'") << QJsonValue(1);
        QTest::newRow("query") << "query"
                               << QJsonObject{{"table", "notes"},
                                              {"columns", QJsonArray{"body"}},
                                              {"where", "id = ?"},
                                              {"whereArgs", QJsonArray{1}},
                                              {"limit", 5}}
                               << QJsonValue(QJsonArray{QJsonObject{{"body", "first"}}}) << QString() << QJsonValue();
        // Updates and deletes return the number of rows they changed. The table holds one note, so
        // an UPDATE without a WHERE gives 1.
        QTest::newRow("rawUpdate") << "rawUpdate" << QJsonObject{{"sql", "UPDATE notes SET state = 'Goa'"}}
                                   << QJsonValue(1) << count("state = 'Goa'") << QJsonValue(1);
        QTest::newRow("update") << "update"
                                << QJsonObject{{"table", "notes"},
                                               {"values", QJsonObject{{"state", "Kerala"}}},
                                               {"where", "id = ?"},
                                               {"whereArgs", QJsonArray{1}}}
                                << QJsonValue(1) << count("state = 'Kerala'") << QJsonValue(1);
        // No note has id 99, so the result is 0, and the count over the whole table still finds
        // the one note.
        QTest::newRow("rawDelete") << "rawDelete" << QJsonObject{{"sql", "DELETE FROM notes WHERE id = 99"}}
                                   << QJsonValue(0) << count("1") << QJsonValue(1);
        QTest::newRow("delete") << "delete"
                                << QJsonObject{{"table", "notes"}, {"where", "id = ?"}, {"whereArgs", QJsonArray{1}}}
                                << QJsonValue(1) << count("1") << QJsonValue(0);
        // Committing an id that is not open succeeds with null. A statement on such an id fails
        // instead, as the bad requests below show.
        QTest::newRow("txCommit of an unknown id")
            << "txCommit" << QJsonObject{} << QJsonValue() << QString() << QJsonValue();
    }

    void queryMethodsAnswerAsTheClientExpects()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, params);
        QFETCH(QJsonValue, expected);
        QFETCH(QString, check);
        QFETCH(QJsonValue, checked);
        // Only the txCommit row needs a transaction id. "123" was never handed out by txBegin; the
        // other rows run outside a transaction.
        QCOMPARE(result(method, params, method == "txCommit" ? QJsonValue("123") : QJsonValue()), expected);
        if (!check.isEmpty())
            QCOMPARE(result("rawQuery", {{"sql", check}})[0]["v"], checked);
    }

    // The bodies are written by hand because queryBody can build only well-formed requests.
    void badRequestsFailInTheBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("params as a list")
            << QByteArray(R"({"method":"rawQuery","params":[1]})") << "\"params\" must be an object";
        QTest::newRow("method missing") << QByteArray(R"({"params":{}})") << "\"method\" is missing";
        QTest::newRow("not JSON") << QByteArray("{method") << "Invalid JSON";
        QTest::newRow("unknown method") << QByteArray(R"({"method":"vacuum"})")
                                        << "Method vacuum is not supported by LocalSyncServer";
        QTest::newRow("sql of the wrong type")
            << QByteArray(R"({"method":"rawQuery","params":{"sql":5}})") << "\"sql\" must be a text";
        QTest::newRow("a database error")
            << QByteArray(R"({"method":"rawQuery","params":{"sql":"SELECT * FROM nowhere"}})")
            << "no such table: nowhere";
        // The id has the right form, 16 digits, but no transaction is open under it. The SQL is a
        // DELETE, so running it outside a transaction instead of refusing it would show in
        // noteCount().
        QTest::newRow("a statement on an unknown transaction")
            << QByteArray(R"({"method":"rawInsert","txId":"1700000000000000","params":{"sql":"DELETE FROM notes"}})")
            << "Transaction 1700000000000000 not found or expired";
    }

    void badRequestsFailInTheBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const ServerAnswer answer = send("POST", "/db-query", body);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.headers.value("content-type"), QByteArray("application/json"));
        // Compared as a JSON value and not with toBool(), which would also accept an answer
        // without any "success" member.
        QCOMPARE(answer.json().value("success"), QJsonValue(false));
        QVERIFY2(answer.json().value("error").toString().contains(error), answer.body.constData());
        QCOMPARE(noteCount(), 1);
    }

    // The notes start at 1 and the transaction adds one, so 1 is left after a rollback and 2 after
    // a commit.
    void aTransactionKeepsItsRowsOnlyWhenCommitted_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("notes");
        QTest::newRow("rolled back") << "txRollback" << 1;
        QTest::newRow("committed") << "txCommit" << 2;
    }

    void aTransactionKeepsItsRowsOnlyWhenCommitted()
    {
        QFETCH(QString, end);
        QFETCH(int, notes);
        const QString id = result("txBegin").toString();
        QVERIFY(QRegularExpression("^[0-9]{16}$").match(id).hasMatch());
        result("rawInsert", {{"sql", "INSERT INTO notes (body) VALUES ('Peer')"}}, id);
        // Asked with the transaction's own id, the count already includes the uncommitted row: 1 +
        // 1 = 2.
        QCOMPARE(result("rawQuery", {{"sql", "SELECT COUNT(*) AS n FROM notes"}}, id)[0]["n"], QJsonValue(2));
        QCOMPARE(result(end, {}, id), QJsonValue());
        QCOMPARE(noteCount(), notes);
        // Either ending must also remove the transaction from the server's list of open ones.
        QCOMPARE(m_server->transactions().openCount(), 0);
    }

    void aTransactionChecksForeignKeysAtItsCommit()
    {
        const QString company =
            "INSERT INTO companies (id, name, username, password, created_at) VALUES (77, 'Parent', 'p', 'x', 'now')";
        // Note 7 names company 77 before that company exists. Both inserts must succeed, which
        // works only if foreign keys are checked at the commit and not after each statement.
        const QString id = result("txBegin").toString();
        // A child before its parent is fine inside the transaction...
        result("rawInsert", {{"sql", "INSERT INTO notes (id, company_id) VALUES (7, 77)"}}, id);
        result("rawInsert", {{"sql", company}}, id);
        QCOMPARE(result("txCommit", {}, id), QJsonValue());
        QCOMPARE(noteCount(), 2);
        // ...but a child left without one fails the commit, which rolls everything back.
        const QString second = result("txBegin").toString();
        result("rawInsert", {{"sql", "INSERT INTO notes (id, company_id) VALUES (8, 88)"}}, second);
        // Company 88 is never added. This uses query because result would report the expected
        // failure as a test failure.
        QCOMPARE(query("txCommit", {}, second).value("success"), QJsonValue(false));
        QCOMPARE(noteCount(), 2);
        // A failed commit must also close the transaction. If it stayed open, it could go on
        // blocking other writers.
        QCOMPARE(m_server->transactions().openCount(), 0);
    }

    void anIdleTransactionIsRolledBack()
    {
        // The lifetime of 60 s is far beyond the length of the test, so only the idle limit can
        // end this transaction.
        startServer({.idle = std::chrono::milliseconds(1500), .lifetime = std::chrono::seconds(60)});
        const QString id = result("txBegin").toString();
        result("rawInsert", {{"sql", "INSERT INTO notes (body) VALUES ('Peer')"}}, id);
        // Statements closer together than the idle time keep it open.
        for (int i = 0; i < 4; ++i) {
            // Four pauses of 500 ms make 2000 ms, more than the idle limit of 1500 ms. The
            // transaction survives only if each statement starts the idle time again; otherwise a
            // later result() would fail.
            QTest::qWait(500);
            result("rawQuery", {{"sql", "SELECT 1"}}, id);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_server->transactions().openCount(), 0, 10000);
        // The late statement must be refused, not run outside the transaction. Its error repeats
        // the id that the peer sent.
        QCOMPARE(query("rawQuery", {{"sql", "SELECT 1"}}, id).value("error").toString(),
                 QStringLiteral("Transaction %1 not found or expired").arg(id));
        QCOMPARE(noteCount(), 1);
        // The shop can write again.
        m_db->addCompany("Verma Electronics");
    }

    void aBusyTransactionStillEndsAtItsLifetime()
    {
        // The idle limit of 15 s is longer than the 10 s this test waits, so a transaction that
        // ends within the wait was ended by its lifetime of 1.5 s.
        startServer({.idle = std::chrono::seconds(15), .lifetime = std::chrono::milliseconds(1500)});
        const QString id = result("txBegin").toString();
        result("rawInsert", {{"sql", "INSERT INTO notes (body) VALUES ('Peer')"}}, id);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->transactions().openCount(), 0, 10000);
        QCOMPARE(noteCount(), 1);
    }

    void beginsInOneMicrosecondGetTheirOwnIds()
    {
        // The clock stands still, so both transactions begin at the same microsecond. The first
        // takes the time itself as its id; the second gets that number plus one, although the
        // first has already ended. A late statement for the first can therefore never land in the
        // second.
        startServer({.now = [] { return qint64(1765000000000000); }});
        const QString first = result("txBegin").toString();
        QCOMPARE(first, QString("1765000000000000"));
        result("txRollback", {}, first);
        const QString second = result("txBegin").toString();
        QCOMPARE(second, QString("1765000000000001"));
        result("txRollback", {}, second);
    }

    void peerSqlStaysInsideTheDatabase_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QJsonArray>("arguments");
        QTest::addColumn<bool>("allowed");
        // The test function builds the same path again to check that no file appeared there, so
        // the two have to stay equal.
        const QString outside = QDir::temp().filePath("larkmend-peer-outside.db");
        QTest::newRow("ATTACH") << "ATTACH DATABASE ? AS other" << QJsonArray{outside} << false;
        QTest::newRow("VACUUM INTO") << "VACUUM INTO ?" << QJsonArray{outside} << false;
        QTest::newRow("VACUUM") << "VACUUM" << QJsonArray{} << false;
        QTest::newRow("load_extension") << "SELECT load_extension(?)" << QJsonArray{"libc.so.6"} << false;
        QTest::newRow("writing PRAGMA") << "PRAGMA foreign_keys = OFF" << QJsonArray{} << false;
        QTest::newRow("writing PRAGMA user_version") << "PRAGMA user_version = 99" << QJsonArray{} << false;
        QTest::newRow("writable_schema") << "PRAGMA writable_schema = 1" << QJsonArray{} << false;
        QTest::newRow("BEGIN") << "BEGIN" << QJsonArray{} << false;
        QTest::newRow("SAVEPOINT") << "SAVEPOINT s" << QJsonArray{} << false;
        QTest::newRow("reading PRAGMA") << "PRAGMA user_version" << QJsonArray{} << true;
        QTest::newRow("table_info") << "PRAGMA table_info(companies)" << QJsonArray{} << true;
        QTest::newRow("plain CRUD") << "UPDATE notes SET state = ?" << QJsonArray{"Goa"} << true;
    }

    void peerSqlStaysInsideTheDatabase()
    {
        QFETCH(QString, sql);
        QFETCH(QJsonArray, arguments);
        QFETCH(bool, allowed);
        const QString outside = QDir::temp().filePath("larkmend-peer-outside.db");
        // A file left by an earlier run would make the check for its absence fail.
        QFile::remove(outside);
        // The application's own backup has run the same statement text before, so it sits prepared in the cache.
        const QString backup = m_db->environment().filePath("backup.db");
        await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), backup));

        const QJsonObject params{{"sql", sql}, {"arguments", arguments}};
        // The same statement is tried twice, here on its own and below inside a transaction,
        // because the rule has to hold on both routes.
        QCOMPARE(query("execute", params).value("success").toBool(), allowed);
        const QString id = result("txBegin").toString();
        QCOMPARE(query("execute", params, id).value("success").toBool(), allowed);
        result("txRollback", {}, id);
        QVERIFY(!QFile::exists(outside));
        // A refusal must also have no effect: foreign keys are still on and the schema version is
        // still 26, not the 99 one row tried to set.
        QCOMPARE(result("rawQuery", {{"sql", "PRAGMA foreign_keys"}})[0]["foreign_keys"], QJsonValue(1));
        QCOMPARE(result("rawQuery", {{"sql", "PRAGMA user_version"}})[0]["user_version"], QJsonValue(26));

        // The application's own snapshot still works afterwards.
        QFile::remove(backup);
        await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), backup));
        // The first backup was deleted before the second export, so this file proves that the
        // second one worked.
        QVERIFY(QFile::exists(backup));
    }

    void aReplacementThatFailsItsCheckChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text") << "text"
                              << "not a Larkmend database";
        QTest::newRow("truncated") << "truncated"
                                   << "";
        QTest::newRow("version 27") << "version 27"
                                    << "newer version";
        QTest::newRow("encrypted elsewhere") << "foreign"
                                             << "";
        QTest::newRow("no companies") << "no companies"
                                      << "holds no table \"companies\"";
    }

    void aReplacementThatFailsItsCheckChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString made = m_db->environment().filePath("upload.db");
        if (kind == "text") {
            test::writeFile(made, "hello, this is not a database\n");
        } else {
            await(data::exportDatabaseSnapshot(data::AppDatabase::instance(), made));
            // The export is encrypted, so it is turned into a plain database first. The changes
            // below can then be made with ordinary SQL, and the upload has the plain form a
            // download has.
            await(data::decryptDatabaseFile(made, await(data::databasePassphrase())));
            sqlite::Database copy = await(sqlite::Database::open(made, {.singleInstance = false}));
            // 27 is one above the schema version this application uses, so it stands for a
            // database from a newer release.
            if (kind == "version 27")
                await(copy.execute("PRAGMA user_version = 27"));
            if (kind == "no companies")
                await(copy.execute("ALTER TABLE companies RENAME TO firms"));
            // Closed before the file is cut, encrypted or read, so that the bytes on disk are
            // complete.
            await(copy.close());
            // The first 6000 bytes still begin with a valid SQLite header, so looking at the start
            // of the file is not enough to find this one.
            if (kind == "truncated")
                test::writeFile(made, test::readFile(made).left(6000));
            if (kind == "foreign")
                await(data::encryptDatabaseFile(made, "another shop's passphrase"));
        }
        m_db->database(); // open
        const QByteArray before = fileChecksum(m_path);
        const ServerAnswer answer = send("POST", "/db", test::readFile(made));
        QCOMPARE(answer.status, 500);
        QVERIFY2(answer.body.startsWith("Failed to replace database: "), answer.body.constData());
        QVERIFY2(QString::fromUtf8(answer.body).contains(reason), answer.body.constData());
        // The live file must be the same byte for byte, and the count below shows that the server
        // is still serving it after the failed attempt.
        QCOMPARE(fileChecksum(m_path), before);
        QCOMPARE(noteCount(), 1);
    }

    void aGoodReplacementSwapsTheDatabase()
    {
        const QString made = m_db->environment().filePath("upload.db");
        // Two companies exist when the copy is downloaded and a third is added afterwards. Finding
        // 2 at the end therefore proves that the uploaded copy took over; 3 would mean the old
        // database was still in use.
        m_db->addCompany("Verma Electronics");
        const ServerAnswer download = send("GET", "/db");
        QCOMPARE(download.status, 200);
        test::writeFile(made, download.body);
        // A replacement holds the application's tables and no others: the test's own table goes.
        sqlite::Database copy = await(sqlite::Database::open(made, {.singleInstance = false}));
        await(copy.execute("DROP TABLE notes"));
        await(copy.close());
        m_db->addCompany("Zed Mobiles");
        // An open transaction of a peer is rolled back first, so it cannot hold the file.
        const QString id = result("txBegin").toString();
        result("rawInsert", {{"sql", "INSERT INTO notes (body) VALUES ('Peer')"}}, id);

        const ServerAnswer answer = send("POST", "/db", test::readFile(made));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QByteArray("Database replaced successfully"));
        QCOMPARE(result("rawQuery", {{"sql", "SELECT COUNT(*) AS n FROM companies"}})[0]["n"], QJsonValue(2));
        QCOMPARE(result("rawQuery", {{"sql", "SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'notes'"}})[0]["n"],
                 QJsonValue(0));
        QCOMPARE(m_server->transactions().openCount(), 0);
        // The replaced database is kept under its own path. It must begin with LMENC, not with the
        // plain SQLite header that the upload had.
        QVERIFY(test::readFile(data::previousDatabasePath(m_path)).startsWith("LMENC"));
    }

    void aReplacementOverTheCapIsRefusedUnread()
    {
        const QByteArray before = fileChecksum(m_path);
        // Written by hand because the declared length is one byte over the cap while only 15 bytes
        // follow. A 413 must therefore come from the header alone, without waiting for the body.
        const QByteArray head =
            "POST /db HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + bearer() +
            "\r\nContent-Length: " + QByteArray::number(sync::LocalSyncServer::kMaxDatabaseBody + 1) + "\r\n\r\n";
        QVERIFY(rawExchange(m_server->port(), head + "SQLite format 3").startsWith("HTTP/1.1 413"));
        QCOMPARE(fileChecksum(m_path), before);
    }

    void theDownloadIsAConsistentPlainCopy()
    {
        // A peer's transaction is half way through its writes.
        const QString id = result("txBegin").toString();
        // The row stays uncommitted while the copy is made. The download has to finish although a
        // write transaction is open, and must not contain this row: the live table goes on to hold
        // two notes, the copy one.
        result("rawInsert", {{"sql", "INSERT INTO notes (body) VALUES ('Uncommitted')"}}, id);
        const ServerAnswer answer = send("GET", "/db");
        result("txCommit", {}, id);

        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.headers.value("content-type"), QByteArray("application/x-sqlite3"));
        QCOMPARE(answer.headers.value("content-disposition"), QByteArray("attachment; filename=\"larkmend.db\""));
        QCOMPARE(answer.headers.value("content-length"), QByteArray::number(answer.body.size()));
        // The size is given because the header's 16th byte is a NUL, at which a plain string would
        // stop. This header also shows that the download is not encrypted.
        QVERIFY(answer.body.startsWith(QByteArray("SQLite format 3\0", 16)));
        const QString copy = m_db->environment().filePath("copy.db");
        test::writeFile(copy, answer.body);
        sqlite::Database db = await(sqlite::Database::open(copy, {.readOnly = true, .singleInstance = false}));
        // quick_check gives a single row "ok" for a sound file, so the copy was not taken in the
        // middle of a write.
        QCOMPARE(await(db.rawQuery("PRAGMA quick_check")).first().value("quick_check").toString(), QString("ok"));
        QCOMPARE(await(db.rawQuery("SELECT body FROM notes")).size(), 1);
        await(db.close());
        // The copy made for the answer is gone.
        QTRY_VERIFY(QDir::temp().entryList({"larkmend-db-*"}).isEmpty());

        // HEAD has to report a length like a GET does, but send no bytes.
        const ServerAnswer head = send("HEAD", "/db");
        QCOMPARE(head.status, 200);
        QVERIFY(head.body.isEmpty());
        QVERIFY(head.headers.value("content-length").toLongLong() > 0);
    }

    // The type follows from the extension, whatever its case, and is image/jpeg when the extension
    // is missing or unknown.
    void imagesGoToTheApplicationsFolderAndBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("png in capitals") << "JOB-1.PNG" << QByteArray("image/png");
        QTest::newRow("jpg") << "job 2.jpg" << QByteArray("image/jpeg");
        QTest::newRow("no extension") << "photo" << QByteArray("image/jpeg");
        QTest::newRow("unknown extension") << "photo.zzq" << QByteArray("image/jpeg");
    }

    void imagesGoToTheApplicationsFolderAndBack()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        // "job 2.jpg" travels as "job%202.jpg" and must be stored under its decoded name.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
        // 300 KiB of random bytes form no real picture, so the type cannot come from the content.
        // Bytes of many values also reveal a text conversion on the way.
        QByteArray bytes(300 * 1024, '\0');
        for (char& byte : bytes)
            byte = char(QRandomGenerator::global()->generate());
        const ServerAnswer upload = send("POST", "/upload-image/" + encoded, bytes);
        QCOMPARE(upload.status, 200);
        QCOMPARE(upload.body, QByteArray("Image uploaded successfully"));
        QCOMPARE(test::readFile(QDir(m_images).filePath(name)), bytes);

        const ServerAnswer download = send("GET", "/images/" + encoded);
        QCOMPARE(download.status, 200);
        QCOMPARE(download.headers.value("content-type"), type);
        QCOMPARE(download.body, bytes);
        QCOMPARE(send("GET", "/images/missing.jpg").body, QByteArray("Image not found"));
    }

    void refusedImageNamesTouchNoFile_data()
    {
        QTest::addColumn<QString>("encoded");
        // %5C is a backslash, which separates folders on Windows. Refused names do not depend on
        // the system the server runs on.
        QTest::newRow("dots and a backslash") << "..%5Coutside.jpg";
        QTest::newRow("an encoded slash") << "..%2Foutside.jpg";
        QTest::newRow("two dots") << "..";
        QTest::newRow("two encoded dots") << "%2E%2E";
        QTest::newRow("one dot") << ".";
        // This decodes to "C:outside.jpg", which Windows reads as a file on drive C.
        QTest::newRow("a drive") << "C%3Aoutside.jpg";
        QTest::newRow("a control character") << "a%01.jpg";
        QTest::newRow("a NUL") << "a%00.jpg";
        // This row and the next three are device names on Windows, reserved in upper or lower case
        // and with an extension too.
        QTest::newRow("CON") << "CON";
        QTest::newRow("nul with an extension") << "nul.jpg";
        QTest::newRow("COM1") << "COM1.png";
        QTest::newRow("LPT9") << "lpt9";
        // Windows drops a dot or space at the end of a name, so the file would be stored under
        // another name than the one asked for.
        QTest::newRow("a trailing dot") << "photo.";
        QTest::newRow("a trailing space") << "photo%20";
        // 252 letters and ".jpg" make 256 bytes, one more than the 255 that common file systems
        // allow for a name.
        QTest::newRow("256 bytes") << QString(252, 'a') + ".jpg";
        QTest::newRow("empty") << "";
    }

    void refusedImageNamesTouchNoFile()
    {
        QFETCH(QString, encoded);
        // Listed before and compared after, together with the parent folder, where a name such as
        // "../outside.jpg" would end up.
        const QStringList before = QDir(m_images).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList outside = QDir(QFileInfo(m_images).absolutePath()).entryList(QDir::AllEntries);
        // Sent as they are: a client library would tidy "." and ".." away.
        const QByteArray head = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: " + bearer() + "\r\n";
        // The shared head has no closing blank line, so each request adds its own ending: here the
        // length and five bytes of body, for the GET an empty line.
        const QByteArray upload = rawExchange(m_server->port(), "POST /upload-image/" + encoded.toLatin1() + head +
                                                                    "Content-Length: 5\r\n\r\nbytes");
        QVERIFY2(upload.startsWith("HTTP/1.1 500"), upload.constData());
        QVERIFY2(upload.contains("\r\n\r\nFailed to upload image: "), upload.constData());
        // A refused name looks like a missing image on download (404), while an upload gives 500
        // with a reason.
        const QByteArray download = rawExchange(m_server->port(), "GET /images/" + encoded.toLatin1() + head + "\r\n");
        QVERIFY2(download.startsWith("HTTP/1.1 404"), download.constData());
        QCOMPARE(QDir(m_images).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(QDir(QFileInfo(m_images).absolutePath()).entryList(QDir::AllEntries), outside);
    }

    // An image name is a single path segment, so "a/b.jpg" matches no route. A known path with the
    // wrong method is also answered as an unknown route, with 404.
    void namesOfMoreThanOneSegmentAreNoRoute()
    {
        QCOMPARE(send("GET", "/images/a/b.jpg").body, QByteArray("Route not found"));
        QCOMPARE(send("GET", "/db-query").body, QByteArray("Route not found"));
        QCOMPARE(send("PUT", "/db").status, 404);
    }

    void oversizedAndAbusiveRequestsEndWithoutHarm_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer"); // the start of the answer; empty: the connection is closed
        const QByteArray auth = "Authorization: " + bearer() + "\r\n";
        // The limit is 1 MiB, 1048576 bytes, and one byte more is declared. The image row does the
        // same with 25 MiB: 26214400 + 1 = 26214401.
        QTest::newRow("query body over 1 MiB")
            << "POST /db-query HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Length: 1048577\r\n\r\n{"
            << QByteArray("HTTP/1.1 413");
        QTest::newRow("image over 25 MiB")
            << "POST /upload-image/a.jpg HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Length: 26214401\r\n\r\n"
            << QByteArray("HTTP/1.1 413");
        // A chunked body declares no total length, so the server can notice the excess only while
        // reading. The chunk size is hexadecimal: 100001 is 1048577 bytes, one over the limit.
        QTest::newRow("chunked query body over 1 MiB")
            << "POST /db-query HTTP/1.1\r\nHost: x\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n100001\r\n" +
                   QByteArray(0x100001, ' ') + "\r\n0\r\n\r\n"
            << QByteArray();
        // One header value of 100000 bytes. Any 4xx status will do, since only the refusal matters
        // here.
        QTest::newRow("a flood of headers")
            << "GET /db HTTP/1.1\r\nHost: x\r\n" + auth + QByteArray("X-Filler: ").repeated(1) +
                   QByteArray(100000, 'a') + "\r\n\r\n"
            << QByteArray("HTTP/1.1 4");
    }

    void oversizedAndAbusiveRequestsEndWithoutHarm()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        const QByteArray received = rawExchange(m_server->port(), request);
        // For the chunked body it is enough that the server does not report success; it may close
        // the connection without an answer.
        if (answer.isEmpty())
            QVERIFY2(!received.startsWith("HTTP/1.1 200"), received.left(100).constData());
        else
            QVERIFY2(received.startsWith(answer), received.left(100).constData());
        QCOMPARE(noteCount(), 1);
        QVERIFY(!QFile::exists(QDir(m_images).filePath("a.jpg")));
    }

    void aSilentClientIsCutOff()
    {
        // The first argument leaves the transaction timing at its defaults. The request below has
        // no closing blank line, so its head never becomes complete and the server keeps waiting
        // for more.
        startServer({}, {.connectionTimeout = 1});
        // Half a request head, then nothing: the server closes the connection after its timeout.
        QVERIFY(rawExchange(m_server->port(), "GET /db HTTP/1.1\r\nHost: x\r\n", 8000).isEmpty());
        QCOMPARE(noteCount(), 1);
    }

    void malformedRequestsNeverStopTheServer()
    {
        // A few thousand requests built from broken pieces, on loopback only.
        const QList<QByteArray> methods{"GET", "POST", "HEAD", "PUT", "G\x01T", "", "POST POST"};
        const QList<QByteArray> paths{"/db-query",
                                      "/db",
                                      "/images/%",
                                      "/images/%zz",
                                      "/upload-image/%2",
                                      "*",
                                      "/../../etc",
                                      "",
                                      "/images/" + QByteArray(3000, 'x')};
        // Two of these are picked for each request, so a request can repeat a header or contradict
        // itself, for example with a negative length and a chunked body.
        const QList<QByteArray> extras{"",
                                       "Content-Length: -1\r\n",
                                       "Content-Length: 99999999999999999999\r\n",
                                       "Transfer-Encoding: chunked\r\n",
                                       "Authorization: " + bearer() + "\r\n",
                                       "Authorization: Bearer\r\n",
                                       "Content-Type: application/json; charset=klingon\r\n"};
        const QList<QByteArray> bodies{"", "{", "\x00\xff\xfe", "zz\r\n",
                                       R"({"method":"rawQuery","params":{"sql":"SELECT 1"}})"};
        // A fixed seed makes the same choices on each run, so a failure can be repeated.
        QRandomGenerator random(20261217);
        const auto pick = [&random](const QList<QByteArray>& list) { return list[random.bounded(list.size())]; };
        // Read here once, so that the worker threads do not touch m_server.
        const quint16 port = m_server->port();
        QList<QByteArray> requests;
        for (int i = 0; i < 2000; ++i) {
            QByteArray request = pick(methods) + ' ' + pick(paths) + " HTTP/1." +
                                 QByteArray::number(random.bounded(3)) + "\r\n" + pick(extras) + pick(extras) + "\r\n" +
                                 pick(bodies);
            // About one request in four is cut short. The + 1 lets the cut fall anywhere from
            // before the first byte to the very end.
            if (random.bounded(4) == 0)
                request.truncate(random.bounded(request.size() + 1));
            if (random.bounded(8) == 0)
                request[random.bounded(qMax(1, int(request.size())))] = char(random.bounded(256));
            requests << request;
        }
        // The requests run on the thread pool, several at a time, while the UI thread stays free
        // for the server. The sockets wait only briefly and are then dropped, so the server also
        // meets clients that leave before their answer is sent.
        QFuture<int> sending = QtConcurrent::mapped(requests, [port](const QByteArray& request) {
            QTcpSocket socket;
            socket.setProxy(QNetworkProxy::NoProxy);
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(2000)) {
                socket.write(request);
                socket.waitForBytesWritten(500);
                socket.waitForReadyRead(50);
            }
            // The value means nothing; returning one gives a result per request, which is counted
            // below.
            return 0;
        });
        QCOMPARE(finished(sending).size(), requests.size());
        // A normal query afterwards shows that the server still works and does not merely call
        // itself running.
        QCOMPARE(result("rawQuery", {{"sql", "SELECT 1 AS x"}}), QJsonValue(QJsonArray{QJsonObject{{"x", 1}}}));
        QVERIFY(m_server->isRunning());
    }

    void theLogHoldsNoKeyAndNoBody()
    {
        result("rawQuery", {{"sql", "SELECT 'secret-looking text' AS s"}});
        // %0A is an encoded line break. The log must keep it encoded, or a peer could start a log
        // line of its own.
        send("GET", "/images/x%0Ay.jpg");
        // The lines can arrive a little after the answers. Three are expected at least: the
        // server's start and the two requests.
        QTRY_VERIFY(m_console->lines().size() >= 3);
        const QString key = sync::LocalSyncServer::syncAccessKey();
        for (const QString& line : m_console->lines()) {
            QVERIFY(!line.contains(key));
            QVERIFY(!line.contains("secret-looking"));
            QVERIFY(!line.contains('\n'));
        }
        // A log line ends with method, status and path, and has nothing from the body. The helper
        // requests of a test are logged in the same way, hence "at least one" here.
        QVERIFY(m_console->lines().filter(QRegularExpression(" POST 200 /db-query$")).size() >= 1);
        QVERIFY(m_console->lines().filter(QRegularExpression(" GET 404 /images/x%0Ay.jpg$")).size() == 1);
    }

    void startingTwiceRunsOnceAndABusyPortFails()
    {
        const QStringList before = m_console->lines();
        m_server->startLocalSyncServer();
        // The one line comes from init. A second start on a running server must change nothing and
        // log nothing more.
        QCOMPARE(m_console->lines().filter("LocalSyncServer running on port").size(), 1);

        // This server asks for the port that m_server already holds. Its start must throw, and it
        // must not count as running afterwards.
        sync::LocalSyncServer second({.address = QHostAddress::LocalHost, .port = m_server->port()});
        QVERIFY_THROWS_EXCEPTION(platform::AppError, second.startLocalSyncServer());
        QVERIFY(!second.isRunning());

        // Stopping keeps the object, so it can still be asked whether it runs; cleanup destroys it
        // later.
        m_server->stopLocalSyncServer();
        QVERIFY(!m_server->isRunning());
        QVERIFY(m_console->lines().contains("LocalSyncServer stopped"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included at the end,
// after the class it belongs to.
LARKMEND_TEST_MAIN(LocalSyncServerTest)
#include "tst_local_sync_server.moc"
