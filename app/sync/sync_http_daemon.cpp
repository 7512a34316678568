/*
 * Serves HTTP with libmicrohttpd and lets handlers on another thread produce the answers. The
 * library calls access repeatedly for a request: begin asks handlers.plan what to do, receive
 * stores the body, and handOver suspends the connection and queues handlers.serve on the context's
 * thread. The answer returns through finish, which resumes the connection so that access can send
 * it with respond; completed then logs the request and frees its exchange. Core's mutex guards the
 * map of suspended connections, so each is resumed once, either by finish or by stop.
 */
#include "sync/sync_http_daemon.h"

#include "platform/app_error.h"
#include "platform/crypto.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>

#include <microhttpd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace larkmend::sync {

HttpAnswer HttpAnswer::text(int status, const QString& text)
{
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = text.toUtf8();
    return answer;
}

namespace {

std::FILE* openForWriting(const QString& path)
{
#ifdef _WIN32
    // The wide call takes the UTF-16 path as it is; the narrow one would lose characters outside
    // the current code page.
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"wb");
#else
    return std::fopen(QFile::encodeName(path).constData(), "wb");
#endif
}

int openForReading(const QString& path)
{
#ifdef _WIN32
    // Without _O_BINARY, Windows would translate line ends while reading, and the bytes sent would
    // no longer match the size that was measured.
    return _wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY);
#else
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
#endif
}

// Asks the open descriptor, not the path, so the size belongs to the very file that will be sent
// even if the path is replaced meanwhile.
std::optional<quint64> openFileSize(int fd)
{
#ifdef _WIN32
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0)
        return std::nullopt;
#else
    struct stat info;
    if (fstat(fd, &info) != 0)
        return std::nullopt;
#endif
    return quint64(info.st_size);
}

void closeFile(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

// The path as the log shows it: bytes that could break the console line stay percent-encoded.
QString loggedPath(const QByteArray& path)
{
    QByteArray shown;
    shown.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // A raw line feed becomes "a", is padded to "0a" and is logged as "%0A". A percent sign
        // already in the path (0x25) passes unchanged, so existing encodings are not encoded
        // twice.
        if (byte <= 0x20 || byte >= 0x7f)
            shown += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            shown += c;
    }
    return QString::fromLatin1(shown);
}

// A missing header and an empty one both come back as an empty array. The value is copied out of
// the library's memory.
QByteArray headerValue(MHD_Connection* connection, const char* name)
{
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? QByteArray(value) : QByteArray();
}

// Removes the streamed body's file once neither the connection nor the serving code holds the request.
void deleteRequest(HttpRequest* request)
{
    if (!request->bodyFile.isEmpty())
        QFile::remove(request->bodyFile);
    delete request;
}

} // namespace

// One request from its head to its end; owned by its connection.
struct Exchange {
    // Stays 0 until handOver; ids in the serving map start at 1.
    quint64 id = 0;
    MHD_Connection* connection = nullptr;
    std::shared_ptr<HttpRequest> request{new HttpRequest, &deleteRequest};
    HttpPlan::Body bodyKind = HttpPlan::Body::None;
    qint64 maxBody = 0;
    qint64 received = 0;
    std::FILE* bodyOut = nullptr;
    // Reading takes body chunks, Serving waits for the handler, and Answered means respond has
    // run. An early refusal goes from Reading straight to Answered.
    enum class Phase { Reading, Serving, Answered } phase = Phase::Reading;
    std::optional<HttpAnswer> answer; // given on the context's thread before the connection is resumed
    // Still 0 when no response was queued; the log then shows "-".
    int status = 0;
    QDateTime started = QDateTime::currentDateTime();
    QElapsedTimer elapsed;
    QString removeAfterwards;

    Exchange() { elapsed.start(); }
    ~Exchange()
    {
        // Closed here because the request member is destroyed after this body and its deleter may
        // remove the same file, which Windows refuses while it is open.
        if (bodyOut)
            std::fclose(bodyOut);
        if (!removeAfterwards.isEmpty())
            QFile::remove(removeAfterwards);
        // An answer the connection closed before it could be sent.
        if (answer && answer->removeFileAfterwards)
            QFile::remove(answer->file);
    }
};

// Shared so that work queued on the context's thread can hold it weakly and notice when the daemon
// object is gone.
struct SyncHttpDaemon::Core {
    // Weak, since a shared pointer to itself would keep Core from being freed.
    std::weak_ptr<Core> self;
    QObject* context = nullptr;
    Handlers handlers;
    Limits limits;

    // Guards the fields declared below it. The ones above are set by the constructor, before the
    // library has any threads.
    std::mutex mutex;
    MHD_Daemon* daemon = nullptr;
    quint16 port = 0;
    quint64 lastId = 0;
    // Requests handed to the context's thread, by id; their connections are suspended.
    std::map<quint64, Exchange*> serving;
    // True only while stop waits for the library, so that handOver suspends no further connection
    // in that time.
    bool stopping = false;

    static MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* uploadData, size_t* uploadSize, void** slot);
    static void completed(void* cls, MHD_Connection* connection, void** slot, MHD_RequestTerminationCode code);
    static size_t keepEncoded(void* cls, MHD_Connection* connection, char* text);

    MHD_Result begin(Exchange& exchange);
    MHD_Result receive(Exchange& exchange, const char* data, size_t size);
    MHD_Result handOver(Exchange& exchange);
    MHD_Result respond(Exchange& exchange, HttpAnswer answer);
    void finish(quint64 id, HttpAnswer answer);
};

// The library calls this once after the headers, again for each piece of the body, and with a size
// of 0 when the body is complete. Setting the size to 0 marks the piece as consumed, and MHD_NO
// closes the connection.
MHD_Result SyncHttpDaemon::Core::access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                        const char*, const char* uploadData, size_t* uploadSize, void** slot)
{
    Core& core = *static_cast<Core*>(cls);
    auto* held = static_cast<std::shared_ptr<Exchange>*>(*slot);
    // The slot is null only on a request's first call. From then on it owns a heap-allocated
    // shared pointer, which completed deletes.
    if (!held) {
        auto exchange = std::make_shared<Exchange>();
        exchange->connection = connection;
        exchange->request->method = method;
        exchange->request->path = url;
        *slot = new std::shared_ptr<Exchange>(exchange);
        return core.begin(*exchange);
    }
    Exchange& exchange = **held;
    switch (exchange.phase) {
    case Exchange::Phase::Reading:
        if (*uploadSize > 0) {
            const size_t size = *uploadSize;
            *uploadSize = 0;
            return core.receive(exchange, uploadData, size);
        }
        // A size of 0 after the first call means the body has ended; a request without a body
        // arrives here directly.
        return core.handOver(exchange);
    case Exchange::Phase::Serving: {
        // Resumed: with the answer, or without one when the server is stopping.
        if (!exchange.answer)
            return MHD_NO;
        HttpAnswer answer = std::move(*exchange.answer);
        exchange.answer.reset();
        return core.respond(exchange, std::move(answer));
    }
    // An early refusal may still be followed by body data, which is marked as consumed and
    // dropped.
    case Exchange::Phase::Answered:
        *uploadSize = 0;
        return MHD_YES;
    }
    return MHD_NO;
}

MHD_Result SyncHttpDaemon::Core::begin(Exchange& exchange)
{
    HttpRequest& request = *exchange.request;
    request.authorization = headerValue(exchange.connection, MHD_HTTP_HEADER_AUTHORIZATION);
    request.contentType = headerValue(exchange.connection, MHD_HTTP_HEADER_CONTENT_TYPE);
    // Runs on one of the library's threads, possibly for several connections at once, unlike serve
    // and log, which run on the context's thread.
    HttpPlan plan = handlers.plan(request);
    if (plan.answer)
        return respond(exchange, std::move(*plan.answer));

    exchange.bodyKind = plan.body;
    exchange.maxBody = plan.maxBody;
    // A body announced larger than the cap is refused before any of it is read.
    const QByteArray length = headerValue(exchange.connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    bool numeric = false;
    const qulonglong announced = length.toULongLong(&numeric);
    // With maxBody at 1000, a length of 1000 goes on and 1001 is refused. A chunked body announces
    // no length and passes here; receive counts its bytes instead.
    if (!length.isEmpty() && numeric && announced > quint64(plan.maxBody))
        return respond(exchange,
                       HttpAnswer::text(MHD_HTTP_CONTENT_TOO_LARGE, QStringLiteral("Request body too large")));

    if (plan.body == HttpPlan::Body::File) {
        // Eight random bytes give 16 hex digits, which keeps the files of simultaneous uploads
        // apart.
        const QString path =
            QDir(QDir::tempPath())
                .filePath(
                    QStringLiteral("larkmend-sync-%1.part").arg(QString::fromLatin1(platform::randomBytes(8).toHex())));
        exchange.bodyOut = openForWriting(path);
        if (!exchange.bodyOut)
            return respond(exchange, HttpAnswer::text(MHD_HTTP_INTERNAL_SERVER_ERROR,
                                                      QStringLiteral("Error: cannot store the body")));
        // Set only once the file is open, so the request's deleter does not try to remove a file
        // that could not be created.
        request.bodyFile = path;
    }
    return MHD_YES;
}

MHD_Result SyncHttpDaemon::Core::receive(Exchange& exchange, const char* data, size_t size)
{
    // Counted before storing, so the piece that crosses the cap is not kept: with maxBody at 1000
    // and 900 received, a piece of 200 makes 1100 and ends the request.
    exchange.received += qint64(size);
    // A response cannot be queued while a body is arriving: past the cap the connection is closed.
    if (exchange.bodyKind == HttpPlan::Body::None || exchange.received > exchange.maxBody)
        return MHD_NO;
    if (exchange.bodyOut)
        return std::fwrite(data, 1, size, exchange.bodyOut) == size ? MHD_YES : MHD_NO;
    exchange.request->body.append(data, qsizetype(size));
    return MHD_YES;
}

MHD_Result SyncHttpDaemon::Core::handOver(Exchange& exchange)
{
    if (exchange.bodyOut) {
        // fwrite buffers, so a full disk may show only at this flush. The body has ended by now,
        // so the failure can still be answered. Closing the file lets the handler see all of it.
        const bool written = std::fflush(exchange.bodyOut) == 0;
        std::fclose(exchange.bodyOut);
        exchange.bodyOut = nullptr;
        if (!written)
            return respond(exchange, HttpAnswer::text(MHD_HTTP_INTERNAL_SERVER_ERROR,
                                                      QStringLiteral("Error: cannot store the body")));
    }
    // Held until the return, so stop cannot find the exchange in the map and resume the connection
    // before it has been suspended.
    std::lock_guard lock(mutex);
    // stop has already resumed the connections it found; one suspended now would have nobody to
    // resume it.
    if (stopping)
        return MHD_NO;
    exchange.phase = Exchange::Phase::Serving;
    exchange.id = ++lastId;
    serving.emplace(exchange.id, &exchange);
    MHD_suspend_connection(exchange.connection);

    // The handler's callback keeps the id and not the exchange, which may be gone when the answer
    // comes; finish looks it up.
    std::weak_ptr<Core> weakCore = self;
    std::shared_ptr<const HttpRequest> request = exchange.request;
    // Queued, so the handler does not run under the mutex held here, which an immediate answer
    // would try to lock again in finish.
    QMetaObject::invokeMethod(
        context,
        [weakCore, request, id = exchange.id] {
            std::shared_ptr<Core> core = weakCore.lock();
            if (!core)
                return;
            core->handlers.serve(request, [weakCore, id](HttpAnswer answer) {
                if (std::shared_ptr<Core> alive = weakCore.lock())
                    alive->finish(id, std::move(answer));
                else if (answer.removeFileAfterwards)
                    QFile::remove(answer.file);
            });
        },
        Qt::QueuedConnection);
    return MHD_YES;
}

void SyncHttpDaemon::Core::finish(quint64 id, HttpAnswer answer)
{
    std::lock_guard lock(mutex);
    const auto found = serving.find(id);
    if (found == serving.end()) {
        // The connection was closed meanwhile (the server stopped).
        if (answer.removeFileAfterwards)
            QFile::remove(answer.file);
        return;
    }
    Exchange* exchange = found->second;
    // Erased before the resume, so stop cannot resume the connection a second time and a second
    // answer for the same id finds nothing.
    serving.erase(found);
    // Stored before the resume, because access reads it on a library thread without taking the
    // mutex.
    exchange->answer = std::move(answer);
    MHD_resume_connection(exchange->connection);
}

MHD_Result SyncHttpDaemon::Core::respond(Exchange& exchange, HttpAnswer answer)
{
    exchange.phase = Exchange::Phase::Answered;
    MHD_Response* response = nullptr;
    if (!answer.file.isEmpty()) {
        // Noted before the file is opened, so it is removed with the exchange even if it turns out
        // to be unreadable.
        if (answer.removeFileAfterwards)
            exchange.removeAfterwards = answer.file;
        const int fd = openForReading(answer.file);
        const std::optional<quint64> size = fd >= 0 ? openFileSize(fd) : std::nullopt;
        if (size) {
            // The response takes over the descriptor and closes it itself, which is why only the
            // other branch calls closeFile.
            response = MHD_create_response_from_fd64(*size, fd);
        } else {
            if (fd >= 0)
                closeFile(fd);
            // The replacement names no file and carries its text as the body, so the buffer
            // response below sends it.
            answer = HttpAnswer::text(MHD_HTTP_INTERNAL_SERVER_ERROR,
                                      QStringLiteral("Error: cannot read ") + QDir::toNativeSeparators(answer.file));
        }
    }
    // The library has to copy the body: answer is local to this call, and the sending happens
    // after it returns.
    if (!response)
        response =
            MHD_create_response_from_buffer(size_t(answer.body.size()), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    if (!answer.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.constData());
    for (const auto& [name, value] : std::as_const(answer.headers))
        MHD_add_response_header(response, name.constData(), value.constData());
    exchange.status = answer.status;
    const MHD_Result queued = MHD_queue_response(exchange.connection, unsigned(answer.status), response);
    // Drops only this function's reference; a queued response lives on until the library has sent
    // it.
    MHD_destroy_response(response);
    return queued;
}

// The library calls this when it is done with a request, whether it was answered or broken off.
// The log line is built first, because deleting the held pointer can free the exchange it reads
// from.
void SyncHttpDaemon::Core::completed(void* cls, MHD_Connection*, void** slot, MHD_RequestTerminationCode)
{
    auto* held = static_cast<std::shared_ptr<Exchange>*>(*slot);
    if (!held)
        return;
    *slot = nullptr;
    Core& core = *static_cast<Core*>(cls);
    const Exchange& exchange = **held;
    const QString line = QStringLiteral("%1 %2ms %3 %4 %5")
                             .arg(exchange.started.toString(Qt::ISODateWithMs))
                             .arg(exchange.elapsed.elapsed())
                             .arg(QString::fromLatin1(exchange.request->method))
                             .arg(exchange.status ? QString::number(exchange.status) : QStringLiteral("-"))
                             .arg(loggedPath(exchange.request->path));
    {
        std::lock_guard lock(core.mutex);
        // The map holds plain pointers, so the entry must be gone before the exchange is freed.
        // For a request that was not handed over the id is 0, which matches nothing.
        core.serving.erase(exchange.id);
    }
    delete held;
    std::weak_ptr<Core> weakCore = core.self;
    QMetaObject::invokeMethod(
        core.context,
        [weakCore, line] {
            if (std::shared_ptr<Core> alive = weakCore.lock(); alive && alive->handlers.log)
                alive->handlers.log(line);
        },
        Qt::QueuedConnection);
}

// Returning the unchanged length tells the library that nothing was decoded: "a%2Fb" stays five
// characters, and its encoded slash is not taken for a separator.
size_t SyncHttpDaemon::Core::keepEncoded(void*, MHD_Connection*, char* text)
{
    // Paths are decoded by the routes, one segment at a time.
    return std::strlen(text);
}

SyncHttpDaemon::SyncHttpDaemon(QObject* context, Handlers handlers, Limits limits)
    : m_core(std::make_shared<Core>())
{
    m_core->self = m_core;
    m_core->context = context;
    m_core->handlers = std::move(handlers);
    m_core->limits = limits;
}

SyncHttpDaemon::~SyncHttpDaemon()
{
    // The library's callbacks use a plain pointer to Core, so its threads have to end before
    // m_core is released.
    stop();
}

void SyncHttpDaemon::start(const QHostAddress& address, quint16 port)
{
    if (isRunning())
        return;
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_port = htons(port);
    bind.sin_addr.s_addr = htonl(address.toIPv4Address());

    Core& core = *m_core;
    // The library runs its own threads, and it allows MHD_suspend_connection only when suspending
    // was enabled at the start.
    const unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    // The options are variadic, so the compiler converts nothing: each value is cast to the exact
    // type its option reads, and MHD_OPTION_END closes the list.
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, port, nullptr, nullptr, &Core::access, &core, MHD_OPTION_SOCK_ADDR, &bind, MHD_OPTION_THREAD_POOL_SIZE,
        unsigned(core.limits.threads), MHD_OPTION_CONNECTION_LIMIT, unsigned(core.limits.connections),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(core.limits.connectionMemory), MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(core.limits.connectionTimeout), MHD_OPTION_NOTIFY_COMPLETED, &Core::completed, &core,
        MHD_OPTION_UNESCAPE_CALLBACK, &Core::keepEncoded, &core, MHD_OPTION_END);
    if (!daemon)
        throw platform::AppError(QStringLiteral("Cannot listen on %1:%2").arg(address.toString()).arg(port));
    // With port 0 the system picks a free one, so the port really bound is read back.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    std::lock_guard lock(core.mutex);
    core.daemon = daemon;
    core.port = info ? info->port : port;
}

void SyncHttpDaemon::stop()
{
    Core& core = *m_core;
    MHD_Daemon* daemon = nullptr;
    {
        std::lock_guard lock(core.mutex);
        if (!core.daemon)
            return;
        // Every suspended connection is resumed without an answer, which closes it: the library stops only
        // when none is suspended.
        core.stopping = true;
        for (const auto& [id, exchange] : core.serving)
            MHD_resume_connection(exchange->connection);
        // An answer that arrives later finds no entry in finish and is dropped together with its
        // temporary file.
        core.serving.clear();
        daemon = core.daemon;
        core.daemon = nullptr;
        core.port = 0;
    }
    // Called without the mutex: the library waits for its threads here, and they lock it in
    // handOver and completed.
    MHD_stop_daemon(daemon);
    std::lock_guard lock(core.mutex);
    // Cleared only after the library has stopped, so a later start can serve requests again.
    core.stopping = false;
}

bool SyncHttpDaemon::isRunning() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->daemon != nullptr;
}

// Gives 0 while the server is not running.
quint16 SyncHttpDaemon::port() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->port;
}

} // namespace larkmend::sync
