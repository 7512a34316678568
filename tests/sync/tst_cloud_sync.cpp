/*
 * Runs cloud push and pull against an in-memory storage server on this machine, first through the
 * sync class alone and then through its page. Requests pass from the HTTP server to the fake
 * storage, which stores, answers, fails or stays silent as the test has arranged; the tests then
 * compare its objects and requests, the local files, the captured console lines and the messages
 * shown. Database, company, storage and capture are made anew before each test. A push that should
 * find an image or a pull that should find a database needs these put in place first.
 */
#include "await.h"
#include "canned_http_server.h"
#include "company_session.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/database_location.h"
#include "platform/app_error.h"
#include "platform/cloud_storage_client.h"
#include "shell/app_root.h"
#include "shell/app_state.h"
#include "sync/cloud_app.h"
#include "sync/cloud_sync.h"
#include "sync/cloud_sync_screen.h"
#include "ui/navigator.h"
#include "ui/write_outcome.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QUrlQuery>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::fileChecksum;
using Request = larkmend::test::CannedHttpServer::Request;
using Answer = larkmend::test::CannedHttpServer::Answer;

namespace {

const QString kApiKey = QStringLiteral("AIzaTestKey-123");
const QString kBucket = QStringLiteral("shop-test.appspot.com");
// Has to contain the bucket name above: this prefix is the sole thing by which answer() tells the
// project's bucket from another.
const QString kObjects = QStringLiteral("/v0/b/shop-test.appspot.com/o");

// The cloud storage of one project on 127.0.0.1: objects in memory by their paths, answered as the storage's REST
// interface answers. Requests without the project's API key, for another bucket or with a path whose slashes
// are not encoded find nothing.
class FakeCloudStorage {
public:
    // The handler keeps a pointer to this object, so the storage must stay where it was built; the
    // tests hold it by unique_ptr.
    FakeCloudStorage()
    {
        m_server.setHandler([this](const Request& request) { return answer(request); });
    }

    QUrl address() const { return m_server.address(); }
    const QList<Request>& requests() const { return m_server.requests(); }
    // The object paths that were asked for in any way.
    QStringList askedFor() const
    {
        QStringList names;
        for (const Request& request : requests())
            names << objectOf(request);
        return names;
    }

    // Open to the tests, which plant objects for a pull and read what a push has stored. An upload
    // to an existing path replaces its content.
    QHash<QString, QByteArray> objects;
    // "<method> <object path>" never answered, or answered with a server error.
    QSet<QString> silent;
    QSet<QString> failing;
    // Downloads are answered without a declared length.
    bool withoutLength = false;

private:
    // Uploads carry the object path in the "name" query item, other requests as the last path
    // segment. With company 1, ".../o/companies%2F1%2Fimages%2Fa.jpg" gives
    // "companies/1/images/a.jpg".
    static QString objectOf(const Request& request)
    {
        // A request holds just path and query; the made-up host lets QUrl split them.
        const QUrl url(QStringLiteral("http://storage") + QString::fromLatin1(request.path));
        // Must stay encoded: decoded here, a "%2F" could no longer be told from a real slash.
        const QString path = url.path(QUrl::FullyEncoded);
        if (request.method == "POST")
            return QUrlQuery(url).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        const QString encoded = path.mid(kObjects.size() + 1);
        // One segment: an object path's slashes travel encoded.
        return encoded.contains(QLatin1Char('/')) ? QString() : QUrl::fromPercentEncoding(encoded.toLatin1());
    }

    Answer answer(const Request& request)
    {
        const Answer notFound{.status = 404, .body = R"({"error":{"code":404,"message":"Not Found."}})"};
        const QUrl url(QStringLiteral("http://storage") + QString::fromLatin1(request.path));
        // Comes before the lookups below, so a call without the key gets the 404 even when it is
        // listed as silent or failing.
        if (request.headers.value("x-goog-api-key") != kApiKey.toUtf8() ||
            !url.path(QUrl::FullyEncoded).startsWith(kObjects))
            return notFound;
        const QString object = objectOf(request);
        const QString call = QString::fromLatin1(request.method) + QLatin1Char(' ') + object;
        if (silent.contains(call))
            return {.silent = true};
        if (failing.contains(call))
            return {.status = 500, .body = R"({"error":{"code":500,"message":"Storage is having a bad day."}})"};
        // Uploads are handled before the existence check, because a new object is not there yet.
        if (request.method == "POST") {
            objects.insert(object, request.body);
            return {.body = QJsonDocument(QJsonObject{{"name", object}, {"bucket", kBucket}}).toJson()};
        }
        if (object.isEmpty() || !objects.contains(object))
            return notFound;
        // "alt=media" asks for the content. Without it the same path gives name and size, which is
        // enough to learn whether an object exists without transferring it.
        if (QUrlQuery(url).queryItemValue(QStringLiteral("alt")) == QLatin1String("media"))
            return {.body = objects.value(object), .withContentLength = !withoutLength};
        return {.body = QJsonDocument(
                            QJsonObject{{"name", object}, {"size", QString::number(objects.value(object).size())}})
                            .toJson()};
    }

    test::CannedHttpServer m_server;
};

QStringList companyNames()
{
    // Asks the application's database instance, so after a pull these are the names in the file
    // that took the old one's place.
    const sqlite::Database db = await(data::AppDatabase::instance().getDatabase());
    QStringList names;
    for (const sqlite::Row& row : await(db.rawQuery("SELECT name FROM companies ORDER BY name")))
        names << row.value("name").toString();
    return names;
}

// A repair job of the company whose photos are `images` (the stored JSON text).
void addJob(qint64 companyId, const QString& images)
{
    const sqlite::Database db = await(data::AppDatabase::instance().getDatabase());
    // The client goes in first because the job row refers to it by the id this insert returns.
    const qint64 clientId = await(db.rawInsert(
        "INSERT INTO clients (company_id, type, name, address, state, email, mobile, gstin, dob, opening_balance, "
        "source, created_at) VALUES (?, 'Customer', 'Ravi', '', 'Kerala', '', '', '', '', 0.0, '', 't')",
        {companyId}));
    await(db.execute("INSERT INTO inward_entries (company_id, client_id, job_id, equipment, product_name_model, "
                     "serial_no_imei, received_on, part_no, problems, problem_description, remarks, "
                     "receiving_components, status, created_at, images) "
                     "VALUES (?, ?, 'J-1', 'Laptop', 'X | 1', '', 'd', '', '[]', '', '', '{}', 'Received', 't', ?)",
                     {companyId, clientId, images}));
}

// One limit serves all transfers, and the pause shrinks to 10 ms. The 30 seconds by default are
// meant not to run out on a busy machine; the time-out test passes a short limit instead.
sync::CloudSyncTimings quick(std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    return {.imageCheck = timeout,
            .imageUpload = timeout,
            .databaseUpload = timeout,
            .databaseDownload = timeout,
            .imageDownload = timeout,
            .pause = std::chrono::milliseconds(10)};
}

// The statuses a run of the operation showed, in order.
QStringList statuses(const QSignalSpy& steps)
{
    QStringList shown;
    // The step signal carries the progress as a fraction first and the status text second.
    for (const QList<QVariant>& step : steps)
        shown << step.at(1).toString();
    return shown;
}

// Why the operation failed, in the words the page shows; empty when it went through.
QString failureOf(QCoro::Task<int> operation)
{
    // Awaiting rethrows what the operation threw. The count it returns on success is dropped, so
    // tests that need it await the operation themselves.
    try {
        await(std::move(operation));
    } catch (...) {
        // Has to be called inside the handler, as there is no current exception outside it.
        return ui::failureReason(std::current_exception());
    }
    return {};
}

// The console lines about images passed over, leaving out what the database says of itself.
QStringList imageLines(const QStringList& lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^(Failed|Skipped) ")));
}

} // namespace

// The tests up to the bad downloads use CloudSync directly, with a client from storage(). Those
// after them open the page, which needs startCloudApp() before it can transfer anything.
class CloudSyncTest : public QObject {
    Q_OBJECT

private slots:
    // The database fixture comes first, since the company and both resolved paths depend on it.
    // The console is captured after the company has been added, so what that prints does not
    // count. The images folder is created because tests write into it.
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_companyId = test::addOwnedCompany("Sharma Repairs");
        m_storage = std::make_unique<FakeCloudStorage>();
        m_console = std::make_unique<test::ConsoleCapture>();
        m_path = await(data::resolveDatabasePath());
        m_images = await(data::resolveImagesFolder());
        QDir().mkpath(m_images);
    }

    // The cloud app and the environment variable belong to the whole process; left in place, they
    // would make the page ready in the test that expects no cloud app, and point to a server that
    // is gone.
    void cleanup()
    {
        sync::CloudApp::reset();
        qunsetenv("LARKMEND_CLOUD_STORAGE");
        m_console.reset();
        m_storage.reset();
        m_db.reset();
    }

    void imageNamesOfTheJobs_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("refusals");
        // The name is what follows the last separator of either kind. Both columns hold
        // camera_1.jpg, which is listed once, at its first place.
        QTest::newRow("Windows and forward paths name one file")
            << QStringList{R"(["C:\\Users\\shop\\Documents\\Larkmend_Images\\camera_1.jpg"])",
                           R"(["/home/shop/LarkmendImages/camera_1.jpg","gallery_2.jpg"])"}
            << QStringList{"camera_1.jpg", "gallery_2.jpg"} << 0;
        // A JSON object and unreadable text give no names and print nothing; the list after them
        // still counts.
        QTest::newRow("rows that are not lists are passed over")
            << QStringList{R"({"photo":"a.jpg"})", "not json", R"(["b.jpg"])"} << QStringList{"b.jpg"} << 0;
        // The path "D:\photos\" ends in a separator, so nothing is left after it. This is no
        // refusal and prints no line.
        QTest::newRow("empty names are left out") << QStringList{R"(["", "D:\\photos\\"])"} << QStringList{} << 0;
        // The parent folder, a Windows device name, which stays reserved even with an extension,
        // and a name with a control character: three refusals with one console line apiece, while
        // ok.jpg goes through.
        QTest::newRow("names that could leave the folder are refused")
            << QStringList{R"(["..", "x\\CON.jpg", "bad\u0001.jpg", "ok.jpg"])"} << QStringList{"ok.jpg"} << 3;
    }
    void imageNamesOfTheJobs()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, names);
        QFETCH(int, refusals);
        sqlite::Rows rows;
        for (const QString& column : columns)
            rows.append(sqlite::Row{{"images", column}});
        QCOMPARE(sync::jobImageNames(rows), names);
        // The total is compared as well as the "Skipped" lines, so a line of another kind would
        // fail the test.
        QCOMPARE(m_console->lines().size(), refusals);
        QCOMPARE(imageLines(m_console->lines()).filter("Skipped job image \"").size(), refusals);
    }

    // Three local images of which one is in the cloud already: two go up, then the database, encrypted at rest.
    // An image whose file is not here is not asked for; one whose upload fails is printed and passed over.
    void pushUploadsTheNewImagesThenTheDatabase()
    {
        // c.jpg is in both jobs but counts once: a, b, c, gone and broken make the 5 of the status
        // texts.
        addJob(m_companyId, R"(["C:\\Images\\a.jpg","b.png","c.jpg"])");
        addJob(m_companyId, R"(["c.jpg","gone.jpg","broken.jpg"])");
        // The content of a file is its own name, which lets the checks below tell whose bytes
        // arrived under which path.
        for (const char* name : {"a.jpg", "b.png", "c.jpg", "broken.jpg"})
            QVERIFY(test::writeFile(QDir(m_images).filePath(name), name));
        const QString prefix = QStringLiteral("companies/%1/").arg(m_companyId);
        // The content differs from the local file, so an upload that should not happen would show
        // as a change.
        m_storage->objects.insert(prefix + "images/a.jpg", "in the cloud");
        m_storage->failing.insert("POST " + prefix + "images/broken.jpg");

        sync::CloudSync cloud(storage(), quick());
        QSignalSpy steps(&cloud, &sync::CloudSync::step);
        // Two of the five: a.jpg is there already, gone.jpg has no file and the upload of
        // broken.jpg fails.
        QCOMPARE(await(cloud.cloudPush(m_companyId)), 2);

        QCOMPARE(statuses(steps),
                 (QStringList{"Checking local database for inward images...", "Syncing image 0 of 5...",
                              "Syncing image 1 of 5...", "Syncing image 2 of 5...", "Syncing image 3 of 5...",
                              "Syncing image 4 of 5...", "Uploading database file...",
                              "Successfully pushed DB and 2 new images!"}));
        // The images share the first 0.7 of the progress: one of five done is 1 / 5 * 0.7 = 0.14.
        // The database upload starts at 0.7 whatever became of the images.
        QCOMPARE(steps.at(2).at(0).toDouble(), 0.14);
        QCOMPARE(steps.at(6).at(0).toDouble(), 0.7);
        QCOMPARE(steps.last().at(0).toDouble(), 1.0);
        // gone.jpg leaves no line: a missing local file is passed over silently, a failed upload
        // is not.
        QCOMPARE(imageLines(m_console->lines()),
                 QStringList{"Failed to upload image broken.jpg: Exception: Storage is having a bad day."});

        QCOMPARE(m_storage->objects.value(prefix + "images/a.jpg"), QByteArray("in the cloud"));
        QCOMPARE(m_storage->objects.value(prefix + "images/b.png"), QByteArray("b.png"));
        QCOMPARE(m_storage->objects.value(prefix + "images/c.jpg"), QByteArray("c.jpg"));
        QVERIFY(!m_storage->askedFor().contains(prefix + "images/gone.jpg"));
        // The database went up closed and encrypted at rest, as it lies on the disk.
        const QByteArray database = m_storage->objects.value(prefix + "larkmend.db");
        // An unencrypted SQLite file would begin with "SQLite format 3" instead.
        QVERIFY(database.startsWith("LMENC"));
        QCOMPARE(database, test::readFile(m_path));

        // The last request is the database upload, so the images, whose names the database holds,
        // went up before it.
        const Request& upload = m_storage->requests().last();
        QCOMPARE(upload.method, QByteArray("POST"));
        QCOMPARE(upload.path, ("/v0/b/shop-test.appspot.com/o?name=companies%2F" + QByteArray::number(m_companyId) +
                               "%2Flarkmend.db"));
        // The existence check for the first image asks without "alt=media", so no content is
        // transferred.
        QCOMPARE(m_storage->requests().first().path,
                 "/v0/b/shop-test.appspot.com/o/companies%2F" + QByteArray::number(m_companyId) + "%2Fimages%2Fa.jpg");
        for (const Request& request : m_storage->requests()) {
            QCOMPARE(request.headers.value("x-goog-api-key"), kApiKey.toUtf8());
            // The method matters here, since the earlier existence check names b.png too and has
            // no content type to compare.
            if (request.path.contains("b.png") && request.method == "POST")
                QCOMPARE(request.headers.value("content-type"), QByteArray("image/png"));
        }
    }

    // Every transfer ends within its time: an image is printed and passed over, the database fails the operation
    // with its own words.
    void timeOuts_data()
    {
        QTest::addColumn<bool>("push");
        // Given without "companies/<id>/", because the rows are built before init() has created
        // the company. An empty failure means that the operation has to go through in spite of the
        // silence.
        QTest::addColumn<QString>("silentCall");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("console");
        QTest::newRow("image upload") << true << "POST images/b.jpg" << QString()
                                      << "Failed to upload image b.jpg: Exception: No answer within 0.3 seconds.";
        QTest::newRow("database upload") << true << "POST larkmend.db"
                                         << "Database upload timed out. check connection." << QString();
        QTest::newRow("database download") << false << "GET larkmend.db"
                                           << "Download timed out. Check your internet connection." << QString();
        QTest::newRow("image download")
            << false << "GET images/b.jpg" << QString()
            << "Failed to download cloud image b.jpg: Exception: No answer within 0.3 seconds.";
    }
    void timeOuts()
    {
        QFETCH(bool, push);
        QFETCH(QString, silentCall);
        QFETCH(QString, failure);
        QFETCH(QString, console);
        addJob(m_companyId, R"(["b.jpg"])");
        QVERIFY(test::writeFile(QDir(m_images).filePath("b.jpg"), "photo"));
        if (!push) {
            // Pushed first with the usual time-out: a busy machine must not make the preparation time out.
            sync::CloudSync setup(storage(), quick());
            await(setup.cloudPush(m_companyId));
            // The pull asks for images that are missing here, so the local copy has to go before
            // an image download can time out.
            QVERIFY(QFile::remove(QDir(m_images).filePath("b.jpg")));
        }
        // 300 ms is what the messages give as "0.3 seconds".
        sync::CloudSync cloud(storage(), quick(std::chrono::milliseconds(300)));
        const QString prefix = QStringLiteral("companies/%1/").arg(m_companyId);
        // Puts the company's folder into the call: with company 1, "POST images/b.jpg" becomes
        // "POST companies/1/images/b.jpg". Done after the preparing push, which needs its answers.
        m_storage->silent.insert(silentCall.section(' ', 0, 0) + ' ' + prefix + silentCall.section(' ', 1));
        // Lines printed during the preparation are cut off below, so just those of the timed run
        // are compared.
        const QStringList before = m_console->lines();
        QCOMPARE(failureOf(push ? cloud.cloudPush(m_companyId) : cloud.cloudPull(m_companyId)), failure);
        const QStringList printed = imageLines(m_console->lines().mid(before.size()));
        QCOMPARE(printed, console.isEmpty() ? QStringList() : QStringList{console});
    }

    // A pull takes at most 50 MiB of database, declared or not, and images of at most 10 MiB; the database stays
    // as it was when the cloud's copy is too large.
    void pullTakesNothingPastTheCaps_data()
    {
        // Without a declared length the cap cannot be checked up front, so the bytes have to be
        // counted as they arrive.
        QTest::addColumn<bool>("withoutLength");
        QTest::newRow("declared length") << false;
        QTest::newRow("length not declared") << true;
    }
    void pullTakesNothingPastTheCaps()
    {
        QFETCH(bool, withoutLength);
        m_storage->withoutLength = withoutLength;
        // Neither image has a local file, so the push sends the database alone. The two image
        // objects are planted afterwards, one exactly at the cap and one a byte over it.
        addJob(m_companyId, R"(["edge.jpg","big.jpg"])");
        sync::CloudSync cloud(storage(), quick());
        await(cloud.cloudPush(m_companyId));
        const QString prefix = QStringLiteral("companies/%1/").arg(m_companyId);
        // Kept so that the second pull can be given a proper database after the oversized one was
        // refused.
        const QByteArray pushed = m_storage->objects.value(prefix + "larkmend.db");
        m_storage->objects.insert(prefix + "images/edge.jpg", QByteArray(sync::kMaxCloudImageBytes, 'e'));
        m_storage->objects.insert(prefix + "images/big.jpg", QByteArray(sync::kMaxCloudImageBytes + 1, 'b'));

        m_storage->objects.insert(prefix + "larkmend.db", QByteArray(sync::kMaxCloudDatabaseBytes + 1, 'd'));
        // Opened before the checksum is taken, so that whatever opening does to the file is not
        // mistaken for a change made by the pull.
        await(data::AppDatabase::instance().getDatabase());
        const QByteArray before = fileChecksum(m_path);
        QCOMPARE(failureOf(cloud.cloudPull(m_companyId)), QStringLiteral("The object is larger than 52428800 bytes."));
        QCOMPARE(fileChecksum(m_path), before);

        m_storage->objects.insert(prefix + "larkmend.db", pushed);
        // One image came down: edge.jpg, whose 10485760 bytes just fit. big.jpg is passed over and
        // does not fail the pull.
        QCOMPARE(await(cloud.cloudPull(m_companyId)), 1);
        QCOMPARE(QFileInfo(QDir(m_images).filePath("edge.jpg")).size(), sync::kMaxCloudImageBytes);
        QVERIFY(!QFile::exists(QDir(m_images).filePath("big.jpg")));
        // Covers both pulls. The single line for big.jpg shows that the first one gave up at the
        // database, before it reached the images.
        QCOMPARE(imageLines(m_console->lines()),
                 QStringList{
                     "Failed to download cloud image big.jpg: Exception: The object is larger than 10485760 bytes."});
    }

    // A download that is not a database of this application replaces nothing: the file stays byte for byte.
    void aBadDownloadLeavesTheDatabaseAsItWas_data()
    {
        // "missing" has no branch in the test: nothing is stored, so the storage answers 404. An
        // empty failure leaves the wording open, but a reason must still be given.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("missing") << "missing"
                                 << "Cloud database file is empty or missing.";
        QTest::newRow("empty") << "empty"
                               << "Cloud database file is empty or missing.";
        QTest::newRow("text") << "text"
                              << "The file is not a Larkmend database backup.";
        QTest::newRow("truncated") << "truncated"
                                   << "";
        QTest::newRow("newer version") << "newer"
                                       << "";
    }
    void aBadDownloadLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        sync::CloudSync cloud(storage(), quick());
        const QString object = sync::cloudDatabasePath(m_companyId);
        if (kind == "empty") {
            m_storage->objects.insert(object, QByteArray());
        } else if (kind == "text") {
            m_storage->objects.insert(object, "Dear customer, your device is ready.\n");
        } else if (kind == "truncated") {
            await(cloud.cloudPush(m_companyId));
            // Half of a real upload still begins as a proper file does, so a look at its first
            // bytes is not enough to refuse it.
            m_storage->objects[object].truncate(m_storage->objects[object].size() / 2);
        } else if (kind == "newer") {
            const QString plain = m_db->environment().filePath("newer.db");
            // VACUUM INTO writes a complete copy, so the version is raised there while the open
            // database keeps its own.
            await(m_db->database().execute("VACUUM INTO ?", {plain}));
            sqlite::Database db = await(sqlite::Database::open(plain, sqlite::OpenOptions{.singleInstance = false}));
            await(db.execute("PRAGMA user_version = 27"));
            // Closed before the file is read, so that the raised version is in the bytes that go
            // to the cloud.
            await(db.close());
            m_storage->objects.insert(object, test::readFile(plain));
        }
        // Added after the cloud's copy was made, so its name would be lost if the pull replaced
        // the file after all.
        m_db->addCompany("Verma Electronics");
        const QByteArray before = fileChecksum(m_path);

        const QString reason = failureOf(cloud.cloudPull(m_companyId));
        QVERIFY(!reason.isEmpty());
        if (!failure.isEmpty())
            QCOMPARE(reason, failure);
        // The bytes are compared before companyNames() touches the database.
        QCOMPARE(fileChecksum(m_path), before);
        QCOMPARE(companyNames(), (QStringList{"Sharma Repairs", "Verma Electronics"}));
        // The old file is set aside when a swap takes place; none beside the database means that
        // the pull stopped before that.
        QVERIFY(!QFile::exists(m_path + ".local_backup"));
    }

    // startCloudApp() is not called, so the page explains itself and hides both transfer buttons.
    // They still exist as children, which is why the lookups can be dereferenced.
    void thePageWithoutACloudApp()
    {
        const std::unique_ptr<shell::AppScope> scope = test::loggedInScope("Sharma Repairs");
        sync::CloudSyncScreen page(*scope);
        page.show();
        QVERIFY(!page.isCloudReady());
        QCOMPARE(page.findChild<QLabel*>("heading")->text(), QStringLiteral("Firebase Sync (Sharma Repairs)"));
        QVERIFY(page.findChild<QWidget*>("notInitialised")->isVisible());
        QVERIFY(!page.findChild<QPushButton*>("push")->isVisible());
        QVERIFY(!page.findChild<QPushButton*>("pull")->isVisible());
        QVERIFY(test::buttonLabelled(&page, "Cancel / Settings")->isVisible());
    }

    // The back arrow and "Cancel / Settings" both leave for the sync settings.
    void leavingSelectsTheSyncSettings_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("back arrow") << true;
        QTest::newRow("Cancel / Settings") << false;
    }
    void leavingSelectsTheSyncSettings()
    {
        QFETCH(bool, back);
        const std::unique_ptr<shell::AppScope> scope = test::loggedInScope("Sharma Repairs");
        shell::AppState& state = scope->appState();
        // Starts on another page, so that the later "sync_settings" can only come from leaving.
        state.navigation().selectPage("dashboard");
        ui::Navigator window;
        // A widget below the page, so that leaving has something to return to and the depth drops
        // from 2 to 1.
        window.push(new QWidget);
        QPointer<QWidget> page = sync::makeCloudSyncScreen(*scope);
        window.push(page);
        window.show();
        if (back)
            page->findChild<QToolButton*>("back")->click();
        else
            test::buttonLabelled(page, "Cancel / Settings")->click();
        QCOMPARE(state.navigation().pageKey(), QStringLiteral("sync_settings"));
        QCOMPARE(window.depth(), 1);
        // The pointer clears itself when the page is destroyed. That may happen after the click
        // has returned, hence the polling.
        QTRY_VERIFY(!page);
    }

    void noCompanyNoTransfer()
    {
        // The cloud is ready here, so the missing company is what stops the push. Nobody logs in
        // to the scope, and the heading falls back to "Company".
        startCloudApp();
        shell::AppScope scope;
        QTRY_VERIFY(!scope.appState().isLoading());
        sync::CloudSyncScreen page(scope, quick());
        page.show();
        QCOMPARE(page.findChild<QLabel*>("heading")->text(), QStringLiteral("Firebase Sync (Company)"));
        await(page.cloudPush());
        QCOMPARE(test::lastMessage(&page), QStringLiteral("red: Please select or register a company first."));
        QVERIFY(m_storage->requests().isEmpty());
    }

    // From the page: a push, then a pull that asks what it replaces, swaps the file, keeps the old one, fetches
    // the missing images into the application's images folder and restarts the interface.
    void pushThenPullFromThePageRestartEachTime()
    {
        startCloudApp();
        // Counts how often the interface is built: once at the start, a second time after the push
        // and a third after the pull.
        int generations = 0;
        shell::AppRoot root([&generations](shell::AppScope&) {
            ++generations;
            return new QWidget;
        });
        root.resize(900, 680);
        root.show();
        const qint64 companyId = loggedIn(root);
        addJob(companyId, R"(["a.jpg","b.jpg","photos\\CON.jpg"])");
        QVERIFY(test::writeFile(QDir(m_images).filePath("a.jpg"), "local a"));
        QVERIFY(test::writeFile(QDir(m_images).filePath("b.jpg"), "local b"));

        // Belongs to the current generation's scope and goes away with it on a restart, so the
        // pull below needs a new page. The QPointer shows when it is gone.
        QPointer<sync::CloudSyncScreen> page = new sync::CloudSyncScreen(root.scope(), quick());
        root.navigator().push(page);
        QVERIFY(page->isCloudReady());
        QVERIFY(page->findChild<QPushButton*>("push")->isVisible());
        await(page->cloudPush());
        QTRY_COMPARE(generations, 2);
        QVERIFY(!page);
        // Read from the root, because the page that started the push no longer exists.
        QCOMPARE(test::lastMessage(&root), QStringLiteral("green: Push successful! Restarting app..."));
        const QString prefix = QStringLiteral("companies/%1/").arg(companyId);
        // a.jpg, b.jpg and the database; the device name CON.jpg was refused before it could be
        // asked for.
        QCOMPARE(m_storage->objects.keys().size(), 3);
        QVERIFY(!m_storage->askedFor().contains(prefix + "images/CON.jpg"));

        // Changes after the push, which the pull takes back; a local image stays as it is.
        m_db->addCompany("Verma Electronics");
        QVERIFY(test::writeFile(QDir(m_images).filePath("a.jpg"), "changed a"));
        QVERIFY(QFile::remove(QDir(m_images).filePath("b.jpg")));

        // The restart may have ended the session; this waits for the new generation to load and
        // logs in where no company is current.
        loggedIn(root);
        page = new sync::CloudSyncScreen(root.scope(), quick());
        root.navigator().push(page);
        // Not awaited yet: the pull stops at its question, and the test itself has to answer that
        // before it can go on.
        auto pulling = page->cloudPull();
        const QString question =
            QStringLiteral("The database on this PC, with every company in it, will be replaced by the copy of "
                           "Sharma Repairs in the cloud:\n%1\n\nThe replaced file is kept beside it as "
                           "larkmend.db.local_backup. Missing images are downloaded and Larkmend restarts.")
                .arg(QDir::toNativeSeparators(m_path));
        QVERIFY(test::answerDialog(root, "Pull from Cloud", question, "Replace"));
        await(std::move(pulling));
        QTRY_COMPARE(generations, 3);
        QCOMPARE(test::lastMessage(&root), QStringLiteral("green: Sync successful! Restarting app..."));
        // The second company was added after the push, so its absence proves that the file was
        // really replaced.
        QCOMPARE(companyNames(), QStringList{"Sharma Repairs"});
        QVERIFY(test::readFile(m_path + ".local_backup").startsWith("LMENC"));
        // a.jpg exists here and keeps its later content, though the cloud holds "local a". b.jpg
        // was deleted and comes back as it was pushed.
        QCOMPARE(test::readFile(QDir(m_images).filePath("a.jpg")), QByteArray("changed a"));
        QCOMPARE(test::readFile(QDir(m_images).filePath("b.jpg")), QByteArray("local b"));
        QVERIFY(!m_storage->askedFor().contains(prefix + "images/CON.jpg"));
        QVERIFY(m_console->lines().contains("Skipped job image \"CON.jpg\": The file name is a device name"));
    }

    // While a transfer runs the page shows its progress as a whole percentage and its status, and no buttons.
    void busyShowsTheProgress()
    {
        startCloudApp();
        const std::unique_ptr<shell::AppScope> scope = test::loggedInScope("Sharma Repairs");
        addJob(m_companyId, R"(["a.jpg"])");
        // With no answer to the database upload, the page stays in that step until its limit of
        // 1000 ms, which leaves time to look at it.
        m_storage->silent.insert(QStringLiteral("POST companies/%1/larkmend.db").arg(m_companyId));
        sync::CloudSyncScreen page(*scope, quick(std::chrono::milliseconds(1000)));
        page.show();
        // Kept as a running task so that the page can be examined meanwhile; it is awaited further
        // down.
        auto pushing = page.cloudPush();
        QTRY_COMPARE(page.statusText(), QStringLiteral("Uploading database file..."));
        QVERIFY(page.isBusy());
        // The step's progress of 0.7, shown as a whole percentage.
        QCOMPARE(page.findChild<QLabel*>("percent")->text(), QStringLiteral("70%"));
        QCOMPARE(page.findChild<QLabel*>("status")->text(), QStringLiteral("Uploading database file..."));
        QVERIFY(page.findChild<QProgressBar*>()->isVisible());
        QVERIFY(!page.findChild<QPushButton*>("push")->isVisible());
        QVERIFY(!test::buttonLabelled(&page, "Cancel / Settings")->isVisible());
        // Does not throw: the page catches the failure and shows it after "Push failed: ".
        await(std::move(pushing));
        QVERIFY(!page.isBusy());
        QCOMPARE(test::lastMessage(&page),
                 QStringLiteral("red: Push failed: Database upload timed out. check connection."));
        QVERIFY(page.findChild<QPushButton*>("push")->isVisible());
    }

private:
    // A new client for each CloudSync, which takes it over; they all talk to the same fake, so one
    // may prepare what another finds.
    std::unique_ptr<platform::CloudStorageClient> storage() const
    {
        return std::make_unique<platform::CloudStorageClient>(kApiKey, kBucket, m_storage->address());
    }

    // The page is given no client by the tests. The address reaches it through the environment,
    // set before the app is initialised; no value returned means that this succeeded.
    void startCloudApp()
    {
        qputenv("LARKMEND_CLOUD_STORAGE", m_storage->address().toString().toUtf8());
        QCOMPARE(sync::CloudApp::initialise(
                     {.apiKey = kApiKey, .projectId = "shop-test", .appId = "1:42:web:ab", .messagingSenderId = "42"}),
                 std::nullopt);
    }

    // Logs the owner of "Sharma Repairs" in to the root's current generation; answers the company's id.
    static qint64 loggedIn(shell::AppRoot& root)
    {
        shell::AppState& state = root.scope().appState();
        // Logging in has to wait until the scope has loaded. After 10 seconds without that, or
        // without a company after the login, the answer is -1.
        if (!QTest::qWaitFor([&state] { return !state.isLoading(); }, 10000))
            return -1;
        // A company that is already current is kept, so calling this again in the same generation
        // does no harm.
        if (!state.session().currentCompany())
            await(state.session().login("Sharma Repairs", "owner", test::kOwnerPassword));
        return state.session().currentCompany() ? *state.session().currentCompany()->id : -1;
    }

    // init() fills these anew for each test. m_path and m_images are where the application itself
    // resolves its database and images folder, so files put there are the ones it works on.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<FakeCloudStorage> m_storage;
    std::unique_ptr<test::ConsoleCapture> m_console;
    qint64 m_companyId = 0;
    QString m_path;
    QString m_images;
};

LARKMEND_TEST_MAIN(CloudSyncTest)
#include "tst_cloud_sync.moc"
