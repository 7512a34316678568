/*
 * Drives BillExtractionService over HTTP against a CannedHttpServer and checks both ends of the
 * exchange: the request the server recorded, and the answer or error the caller gets. init()
 * writes the small bill file, and a test then sets the server's canned answer before it makes the
 * call, because the service gets its reply from there. Failures come back as platform::AppError,
 * so those tests start from an empty text and fill it in the catch; a call that wrongly succeeds
 * leaves it empty and fails the comparison.
 */
#include "await.h"
#include "canned_http_server.h"
#include "console_capture.h"
#include "test_registry.h"

#include "inventory/bill_extraction_service.h"
#include "platform/app_error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace larkmend;
using inventory::BillExtractionService;
using larkmend::test::await;
using test::CannedHttpServer;

namespace {

const QString kKey = QStringLiteral("secret-key-123");

// The service's reply carrying this text as the answer.
QByteArray replyWith(const QString& text)
{
    // Built from the inside out, so that the text ends up at candidates[0].content.parts[0].text.
    // Writing it through QJsonDocument escapes its quotes and line breaks, which keeps the outer
    // reply valid even when the text itself is broken JSON; such a row then fails at the decoding
    // of the answer, not of the reply.
    const QJsonObject part{{"text", text}};
    const QJsonObject content{{"parts", QJsonArray{part}}, {"role", "model"}};
    const QJsonObject candidate{{"content", content}};
    return QJsonDocument(QJsonObject{{"candidates", QJsonArray{candidate}}}).toJson();
}

} // namespace

// The bill scan against a local stand-in for the generative-AI service.
class BillExtractionTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The directory is shared by the whole
    // run, so WriteOnly, which truncates, puts the bill back to the same 13 bytes each time. The
    // capital suffix makes goodAnswer() also cover the MIME lookup's handling of case.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_bill = m_dir.filePath("bill.PNG");
        QFile file(m_bill);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope at the end of init(), before a
        // test reads it.
        file.write("picture bytes");
    }

    // One request: the model's address, the key in a header (never in the address), the instruction and then the
    // file with its MIME type; a fenced answer decodes like a bare one.
    void goodAnswer()
    {
        CannedHttpServer server;
        QVERIFY(server.isListening());
        server.setDefaultAnswer({.status = 200,
                                 .body = replyWith("```json\n{\"supplier_name\": \"Ravi\", \"items\": []}\n```"),
                                 .silent = false});
        BillExtractionService service(kKey, server.address(), std::chrono::seconds(5));
        const std::optional<QJsonObject> answer = await(service.extractBillData(m_bill));
        QVERIFY(answer);
        QCOMPARE(answer->value("supplier_name").toString(), "Ravi");

        // Must come before constFirst(), which may not be called on an empty list; a failed
        // QCOMPARE leaves the function here.
        QCOMPARE(server.requests().size(), 1);
        const CannedHttpServer::Request& request = server.requests().constFirst();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path, "/v1beta/models/gemini-1.5-flash:generateContent");
        QCOMPARE(request.headers.value("x-goog-api-key"), kKey.toUtf8());
        QVERIFY(!request.path.contains(kKey.toUtf8()));
        // A missing member reads as an empty value in Qt's JSON classes, so a body of the wrong
        // shape ends as 0 parts against the 2 expected below and not as a crash.
        const QJsonArray parts =
            QJsonDocument::fromJson(request.body).object()["contents"].toArray().at(0).toObject()["parts"].toArray();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).toObject()["text"].toString(), BillExtractionService::kInstruction);
        // The comparison above uses the same constant on both sides and so can't notice a changed
        // instruction. Its ending and its 12 line breaks are pinned here instead.
        QVERIFY(BillExtractionService::kInstruction.endsWith("syntax.\n"));
        QCOMPARE(BillExtractionService::kInstruction.count('\n'), 12);
        const QJsonObject data = parts.at(1).toObject()["inline_data"].toObject();
        QCOMPARE(data["mime_type"].toString(), "image/png");
        QCOMPARE(QByteArray::fromBase64(data["data"].toString().toLatin1()), "picture bytes");
    }

    // A reply without text is no answer, not a failure.
    void replyWithoutText()
    {
        CannedHttpServer server;
        server.setDefaultAnswer({.status = 200, .body = R"({"candidates": []})", .silent = false});
        BillExtractionService service(kKey, server.address(), std::chrono::seconds(5));
        // The negation tests the optional, not the object in it: an empty JSON object would count
        // as an answer and fail here.
        QVERIFY(!await(service.extractBillData(m_bill)));
    }

    // Every failure is said as "Failed to extract data: " and the cause, printed after "Gemini API Error: ", and
    // never with the key.
    void failures_data()
    {
        // The message column holds the start of the expected text. Rows ending in ": " leave off
        // the parser's own detail, which follows it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("message");
        QTest::newRow("malformed JSON") << 200 << replyWith("{\"supplier_name\": ") << false
                                        << "Failed to extract data: The answer is not JSON: ";
        // The object inside is valid, so it is the fence in capitals that makes this fail;
        // goodAnswer() shows the one in small letters being removed.
        QTest::newRow("JSON in capitals after the fence")
            << 200 << replyWith("```JSON\n{}\n```") << false << "Failed to extract data: The answer is not JSON: ";
        QTest::newRow("not an object") << 200 << replyWith("[1, 2]") << false
                                       << "Failed to extract data: The answer is not a JSON object.";
        // The reply quotes the key back, and the expected text has *** in its place.
        QTest::newRow("HTTP error with the service's message")
            << 400 << QByteArray(R"({"error": {"code": 400, "message": "API key secret-key-123 not valid."}})") << false
            << "Failed to extract data: API key *** not valid.";
        QTest::newRow("HTTP error without a message")
            << 503 << QByteArray("busy") << false << "Failed to extract data: HTTP 503";
        QTest::newRow("reply that is no JSON")
            << 200 << QByteArray("<html>") << false << "Failed to extract data: The service's reply is not JSON: ";
        // The 0.3 seconds are the 300 ms that failures() gives the service; change both together.
        QTest::newRow("time-out") << 200 << QByteArray() << true
                                  << "Failed to extract data: No answer within 0.3 seconds.";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, silent);
        QFETCH(QString, message);
        CannedHttpServer server;
        server.setDefaultAnswer({.status = status, .body = body, .silent = silent});
        // Has to exist before the call, or the printed line would be missed.
        test::ConsoleCapture console;
        BillExtractionService service(kKey, server.address(), std::chrono::milliseconds(300));
        QString failure;
        try {
            await(service.extractBillData(m_bill));
        } catch (const platform::AppError& error) {
            failure = error.message();
        }
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        // Exactly one line: a cause printed twice fails as well as one not printed.
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().constFirst().startsWith("Gemini API Error: "));
        QVERIFY(!console.lines().constFirst().contains(kKey));
        QVERIFY(!failure.contains(kKey));
    }

    // A file above 20 MB is refused before anything is sent.
    void largeFileRefused()
    {
        CannedHttpServer server;
        QFile file(m_dir.filePath("huge.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing 20 MB of content. One byte over the limit is the
        // smallest size that has to be refused.
        QVERIFY(file.resize(BillExtractionService::kMaxFileBytes + 1));
        file.close();
        BillExtractionService service(kKey, server.address(), std::chrono::seconds(5));
        QString failure;
        try {
            await(service.extractBillData(file.fileName()));
        } catch (const platform::AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, "Failed to extract data: The bill file is larger than 20 MB.");
        QVERIFY(server.requests().isEmpty());
    }

    // The key travels only where nobody else reads it: over HTTPS, or plain HTTP that stays on this PC.
    void aPlainHttpAddressElsewhereGetsNoKey_data()
    {
        // The rows break the rule in different ways. The third names this PC as host, so its
        // scheme alone has to cause the refusal.
        QTest::addColumn<QString>("address");
        QTest::newRow("plain HTTP to another host") << "http://192.0.2.10:8080/";
        QTest::newRow("plain HTTP to a named host") << "http://generativelanguage.googleapis.com/";
        QTest::newRow("another scheme") << "ftp://127.0.0.1/";
        QTest::newRow("no host") << "http:///v1";
    }

    void aPlainHttpAddressElsewhereGetsNoKey()
    {
        QFETCH(QString, address);
        test::ConsoleCapture console;
        BillExtractionService service(kKey, QUrl(address), std::chrono::seconds(5));
        QString failure;
        try {
            await(service.extractBillData(m_bill));
        } catch (const platform::AppError& error) {
            failure = error.message();
        }
        QVERIFY2(failure.startsWith("Failed to extract data: The AI service must be reached over HTTPS: "),
                 qPrintable(failure));
    }

    // A redirect is not followed: the host it names never sees the key.
    void aRedirectIsNotFollowed()
    {
        // Would answer with a valid object, so following the redirect would end in success and
        // leave the failure text empty.
        CannedHttpServer elsewhere;
        elsewhere.setDefaultAnswer({.status = 200, .body = replyWith("{}"), .silent = false});
        QUrl target = elsewhere.address("/v1beta/models/gemini-1.5-flash:generateContent");
        target.setHost("localhost");
        CannedHttpServer server;
        // Status 307 asks the client to repeat the same method and body at the new address, so a
        // client that followed it would send the whole POST again.
        server.setDefaultAnswer({.status = 307, .body = {}, .silent = false, .location = target.toEncoded()});
        test::ConsoleCapture console;
        BillExtractionService service(kKey, server.address(), std::chrono::seconds(5));
        QString failure;
        try {
            await(service.extractBillData(m_bill));
        } catch (const platform::AppError& error) {
            failure = error.message();
        }
        QCOMPARE(failure, "Failed to extract data: HTTP 307");
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // The type comes from the suffix alone, in either case; these files don't exist. A name
    // without a suffix counts as JPEG.
    void mimeTypes()
    {
        QCOMPARE(inventory::billMimeType("a/Bill.PDF"), "application/pdf");
        QCOMPARE(inventory::billMimeType("bill.png"), "image/png");
        QCOMPARE(inventory::billMimeType("bill.jpeg"), "image/jpeg");
        QCOMPARE(inventory::billMimeType("bill"), "image/jpeg");
    }

private:
    // Deleted with its contents when the test object is destroyed, so the file of
    // largeFileRefused() stays until then.
    QTemporaryDir m_dir;
    QString m_bill;
};

// The class has Q_OBJECT and is defined in a .cpp file, so its moc output must be included after
// it.
LARKMEND_TEST_GUILESS_MAIN(BillExtractionTest)
#include "tst_bill_extraction.moc"
