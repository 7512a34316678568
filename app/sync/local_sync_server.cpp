/*
 * Answers HTTP requests from peers for the host's database and job images. plan() checks the
 * access key and settles how a body is received, or supplies a refusal; serve() starts a coroutine
 * that works out the answer and passes it to the daemon's reply callback. Both derive the route
 * from targetOf(), so they read a request alike. The coroutines can outlive the server, so those
 * that need it hold a QPointer and test it before use. Exceptions inside the answering functions
 * become answers for the peer.
 */
#include "sync/local_sync_server.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "data/database_location.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "platform/crypto.h"
#include "platform/file_write.h"
#include "platform/sqlite/database_error.h"
#include "platform/sqlite/executor.h"
#include "sync/image_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <sqlite3.h>

namespace larkmend::sync {

namespace {

const QByteArray kImagesPrefix("/images/");
const QByteArray kUploadPrefix("/upload-image/");

// None covers unknown paths as well as known paths with the wrong method; both end as 404.
enum class Route { Query, GetDatabase, PutDatabase, GetImage, PutImage, None };

// imageName is filled for the two image routes and stays empty for the others.
struct Target {
    Route route = Route::None;
    QString imageName;
};

// The route of a request; "<name>" is one path segment, percent-decoded.
Target targetOf(const HttpRequest& request)
{
    const QByteArray& path = request.path;
    // HEAD takes the same routes as GET, and the answering functions here do not tell the two
    // apart.
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    // The search for a further slash runs on the raw path, before decoding. "/images/a/b.png" is
    // therefore no match, while "/images/a%2Fb.png" matches and yields the name "a/b.png".
    // "/images/" alone matches with an empty name. Whether a decoded name is acceptable is decided
    // by imageNameFault() in plan().
    const auto segment = [&path](const QByteArray& prefix) -> std::optional<QString> {
        if (!path.startsWith(prefix) || path.indexOf('/', prefix.size()) >= 0)
            return std::nullopt;
        return QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(prefix.size())));
    };
    if (path == "/db-query")
        return {post ? Route::Query : Route::None, {}};
    if (path == "/db")
        return {get ? Route::GetDatabase : post ? Route::PutDatabase : Route::None, {}};
    if (const std::optional<QString> name = segment(kImagesPrefix); name && get)
        return {Route::GetImage, *name};
    if (const std::optional<QString> name = segment(kUploadPrefix); name && post)
        return {Route::PutImage, *name};
    return {};
}

// The failure's text as a peer reads it.
QString failureText(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const platform::AppError*>(&error))
        return appError->message();
    return platform::describeError(error);
}

// Copies the open database page by page into a new plain file, as it stands between two statements.
void copyDatabase(sqlite3* source, const QString& target)
{
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(target.toUtf8().constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // A copy for one download: it needs no journal and no flush to the disk.
        sqlite3_exec(copy, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        // A step of -1 copies all remaining pages in one call. The results of the backup calls are
        // not looked at one by one, because SQLite records their errors in the destination
        // connection, where sqlite3_errcode() picks them up after the finish.
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(copy);
    }
    // SQLite usually hands back a connection even when opening fails, so the text is taken from it
    // if there is one. It must be copied before the close, since the connection owns it.
    const QString message = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        // The partial file is deleted here because no answer will carry its path after the throw.
        // This comes after the close, as Windows does not delete a file that SQLite still holds
        // open.
        QFile::remove(target);
        throw sqlite::DatabaseError(message, rc);
    }
}

QString temporaryPath(const QString& stem)
{
    // Eight random bytes give 16 hexadecimal digits, which keeps the files of simultaneous
    // downloads apart.
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("larkmend-%1-%2").arg(stem, QString::fromLatin1(platform::randomBytes(8).toHex())));
}

HttpAnswer queryAnswer(QByteArray body)
{
    HttpAnswer answer;
    answer.contentType = "application/json";
    answer.body = std::move(body);
    return answer;
}

// Coroutines here await named tasks only: g++ 12 can destroy a temporary of a co_await expression twice.
QCoro::Task<QByteArray> runQuery(QPointer<LocalSyncServer> server, QByteArray body, QByteArray contentType)
{
    // The cases are tested in this order: begin, commit or rollback, a statement with a
    // transaction id, a statement without one. Begin returns the id that the peer sends with its
    // later statements.
    const PeerQuery query = parsePeerQuery(body, contentType);
    // A missing id and an empty one mean the same from here on: no transaction.
    const QString txId = query.txId.value_or(QString());
    if (query.isBegin()) {
        // The file is plain while the application has it open.
        auto opening = data::AppDatabase::instance().getDatabase();
        co_await opening;
        auto locating = data::resolveDatabasePath();
        const QString path = co_await locating;
        // The server may have been destroyed while the awaits above were suspended, so the pointer
        // is tested again right before its use.
        if (!server)
            throw platform::AppError(QStringLiteral("The server stopped"));
        auto beginning = server->transactions().begin(path);
        const QString id = co_await beginning;
        co_return successAnswer(QJsonValue(id));
    }
    if (query.isCommit() || query.isRollback()) {
        if (server) {
            auto ending =
                query.isCommit() ? server->transactions().commit(txId) : server->transactions().rollback(txId);
            co_await ending;
        }
        // Ending a transaction has no value to report, so the peer gets a JSON null inside a
        // success answer.
        co_return successAnswer(QJsonValue(QJsonValue::Null));
    }
    if (!txId.isEmpty()) {
        if (!server)
            throw platform::AppError(QStringLiteral("Transaction %1 not found or expired").arg(txId));
        auto running = server->transactions().run(txId, query);
        co_return co_await running;
    }
    // Outside a transaction the statement runs by itself on the application's own database.
    auto opening = data::AppDatabase::instance().getDatabase();
    const sqlite::Database db = co_await opening;
    auto running = db.run([query](sqlite::Executor& executor) { return runPeerStatement(executor, query); });
    co_return co_await running;
}

QCoro::Task<HttpAnswer> answerQuery(QPointer<LocalSyncServer> server, std::shared_ptr<const HttpRequest> request)
{
    try {
        auto running = runQuery(server, request->body, request->contentType);
        co_return queryAnswer(co_await running);
    } catch (const std::exception& error) {
        // A failed query is reported in the JSON body and sets no HTTP error status here, unlike
        // the database and image routes, which answer 500 with plain text.
        co_return queryAnswer(failureAnswer(failureText(error)));
    }
}

QCoro::Task<HttpAnswer> answerDatabaseDownload()
{
    try {
        auto locating = data::resolveDatabasePath();
        const QString path = co_await locating;
        // The path serves this check alone; the copy below is read through the open connection,
        // not from the file.
        if (!QFileInfo::exists(path))
            co_return HttpAnswer::text(404, QStringLiteral("Database not found"));
        auto opening = data::AppDatabase::instance().getDatabase();
        const sqlite::Database db = co_await opening;
        // The peer receives a copy, so statements that run during the transfer cannot change the
        // file being sent.
        const QString copy = temporaryPath(QStringLiteral("db"));
        auto copying = db.run([copy](sqlite::Executor& executor) { copyDatabase(executor.handle(), copy); });
        co_await copying;
        HttpAnswer answer;
        answer.contentType = "application/x-sqlite3";
        answer.headers.append(
            std::pair<QByteArray, QByteArray>("Content-Disposition", "attachment; filename=\"larkmend.db\""));
        answer.file = copy;
        // The copy belongs to this one answer and is marked for removal. Image answers must leave
        // this flag unset, because their path is the stored original.
        answer.removeFileAfterwards = true;
        co_return answer;
    } catch (const std::exception& error) {
        co_return HttpAnswer::text(500, QStringLiteral("Error: ") + failureText(error));
    }
}

QCoro::Task<HttpAnswer> answerDatabaseUpload(QPointer<LocalSyncServer> server,
                                             std::shared_ptr<const HttpRequest> request)
{
    try {
        // The peers' transactions hold the file; they end before it is replaced.
        if (server) {
            auto rollingBack = server->transactions().rollbackAll();
            co_await rollingBack;
        }
        // The upload is read from a file, not from memory, because plan() chose Body::File for
        // this route. The two must change together.
        auto importing = data::importDatabaseFile(data::AppDatabase::instance(), request->bodyFile);
        co_await importing;
        co_return HttpAnswer::text(200, QStringLiteral("Database replaced successfully"));
    } catch (const std::exception& error) {
        co_return HttpAnswer::text(500, QStringLiteral("Failed to replace database: ") + failureText(error));
    }
}

QCoro::Task<HttpAnswer> answerImageDownload(QString name)
{
    try {
        auto locating = data::resolveImagesFolder();
        const QString folder = co_await locating;
        // The name is joined to the folder without a check here. plan() refuses names that
        // imageNameFault() objects to, so any new caller has to do the same first.
        const QString path = QDir(folder).filePath(name);
        // A folder counts as not found too, which covers an empty name, whose path is the images
        // folder itself.
        if (!QFileInfo(path).isFile())
            co_return HttpAnswer::text(404, QStringLiteral("Image not found"));
        HttpAnswer answer;
        answer.contentType = imageContentType(name);
        answer.file = path;
        co_return answer;
    } catch (const std::exception& error) {
        co_return HttpAnswer::text(500, QStringLiteral("Error: ") + failureText(error));
    }
}

QCoro::Task<HttpAnswer> answerImageUpload(QString name, std::shared_ptr<const HttpRequest> request)
{
    try {
        auto locating = data::resolveImagesFolder();
        const QString folder = co_await locating;
        const QString path = QDir(folder).filePath(name);
        // The move runs in the background, as moving a file between drives means copying it. The
        // lambda holds its own copies of both paths, and its true merely satisfies the bool result
        // type.
        auto moving = platform::runInBackground<bool>([from = request->bodyFile, path] {
            platform::moveFileReplacing(from, path);
            return true;
        });
        co_await moving;
        co_return HttpAnswer::text(200, QStringLiteral("Image uploaded successfully"));
    } catch (const std::exception& error) {
        co_return HttpAnswer::text(500, QStringLiteral("Failed to upload image: ") + failureText(error));
    }
}

QCoro::Task<void> serveRequest(QPointer<LocalSyncServer> server, std::shared_ptr<const HttpRequest> request,
                               std::function<void(HttpAnswer)> reply)
{
    const Target target = targetOf(*request);
    // The optional lets one variable hold whichever task the route needs, and keeps it alive in
    // the coroutine frame during the single await below.
    std::optional<QCoro::Task<HttpAnswer>> answering;
    switch (target.route) {
    case Route::Query:
        answering.emplace(answerQuery(server, request));
        break;
    case Route::GetDatabase:
        answering.emplace(answerDatabaseDownload());
        break;
    case Route::PutDatabase:
        answering.emplace(answerDatabaseUpload(server, request));
        break;
    case Route::GetImage:
        answering.emplace(answerImageDownload(target.imageName));
        break;
    case Route::PutImage:
        answering.emplace(answerImageUpload(target.imageName, request));
        break;
    case Route::None:
        // No task was created on this branch, so it must reply and return before the optional is
        // dereferenced.
        reply(HttpAnswer::text(404, QStringLiteral("Route not found")));
        co_return;
    }
    reply(co_await *answering);
}

} // namespace

// Members are initialised in the order of their declaration: m_options comes first because
// m_transactions and m_daemon read it, and `options` has been moved from by then. The expected
// header is built once, "Bearer " plus 32 digits, 39 characters in all. The handlers capture
// `this` unguarded, so the daemon must not call them once the server is gone.
LocalSyncServer::LocalSyncServer(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_authorization("Bearer " + syncAccessKey().toLatin1())
    , m_transactions(m_options.timing)
    , m_daemon(
          this,
          SyncHttpDaemon::Handlers{
              .plan = [this](const HttpRequest& request) { return plan(request); },
              .serve = [this](std::shared_ptr<const HttpRequest> request,
                              std::function<void(HttpAnswer)> reply) { serve(std::move(request), std::move(reply)); },
              .log = [](const QString& line) { platform::consoleLine(line); },
          },
          m_options.limits)
{
}

LocalSyncServer::~LocalSyncServer()
{
    // Stops the daemon while all members still exist, since its threads read m_authorization
    // through plan().
    m_daemon.stop();
}

// The first call must come after the application object is created, because that object becomes
// the parent that deletes the server.
LocalSyncServer& LocalSyncServer::instance()
{
    // Owned by the application object: its connections close before the application goes.
    static LocalSyncServer* server = new LocalSyncServer(Options{}, QCoreApplication::instance());
    return *server;
}

QString LocalSyncServer::syncAccessKey()
{
    // Drawn once per process, so a key that a peer kept from an earlier run no longer matches
    // after a restart.
    static const QString key = QString::fromLatin1(platform::randomBytes(16).toHex());
    return key;
}

void LocalSyncServer::startLocalSyncServer()
{
    if (m_daemon.isRunning())
        return;
    // If this throws, neither the log line nor the signal follows, so listeners hear of a start
    // only when it succeeded.
    m_daemon.start(m_options.address, m_options.port);
    platform::consoleLine(QStringLiteral("LocalSyncServer running on port %1").arg(m_daemon.port()));
    emit runningChanged(true);
}

void LocalSyncServer::stopLocalSyncServer()
{
    // Read before stop(), which would hide whether there is a change to announce.
    const bool wasRunning = m_daemon.isRunning();
    m_daemon.stop();
    platform::consoleLine(QStringLiteral("LocalSyncServer stopped"));
    if (wasRunning)
        emit runningChanged(false);
}

HttpPlan LocalSyncServer::plan(const HttpRequest& request) const
{
    // Runs on the server's threads: reads only what never changes while the server runs.
    HttpPlan plan;
    // The key is checked before the route, so a caller without it gets 401 whether or not the path
    // exists. The constant-time comparison keeps the response time from telling how much of the
    // key matched.
    if (!platform::constantTimeEquals(request.authorization, m_authorization)) {
        plan.answer = HttpAnswer{.status = 401};
        return plan;
    }
    const Target target = targetOf(request);
    switch (target.route) {
    // Query text is parsed whole and held in memory, up to 1 MiB. Database uploads of up to 512
    // MiB and images of up to 25 MiB go to a file, which their handlers take by path.
    case Route::Query:
        plan.body = HttpPlan::Body::Memory;
        plan.maxBody = kMaxQueryBody;
        break;
    case Route::PutDatabase:
        plan.body = HttpPlan::Body::File;
        plan.maxBody = kMaxDatabaseBody;
        break;
    case Route::GetImage:
        // A refused name looks like a missing image to a downloader, whereas an uploader is told
        // the reason.
        if (imageNameFault(target.imageName))
            plan.answer = HttpAnswer::text(404, QStringLiteral("Image not found"));
        break;
    case Route::PutImage:
        if (const std::optional<QString> fault = imageNameFault(target.imageName))
            plan.answer = HttpAnswer::text(500, QStringLiteral("Failed to upload image: ") + *fault);
        plan.body = HttpPlan::Body::File;
        plan.maxBody = kMaxImageBody;
        break;
    case Route::GetDatabase:
        break;
    case Route::None:
        plan.answer = HttpAnswer::text(404, QStringLiteral("Route not found"));
        break;
    }
    return plan;
}

void LocalSyncServer::serve(std::shared_ptr<const HttpRequest> request, std::function<void(HttpAnswer)> reply)
{
    // The returned task is not awaited: a QCoro task starts at once and carries on after its Task
    // object is dropped. The request can thus finish after this server is gone, hence the
    // QPointer.
    serveRequest(QPointer<LocalSyncServer>(this), std::move(request), std::move(reply));
}

} // namespace larkmend::sync
