#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace larkmend::sync {

// A request as the routes see it.
struct HttpRequest {
    QByteArray method;
    QByteArray path; // as sent, still percent-encoded, without the query
    QByteArray authorization;
    QByteArray contentType;
    QByteArray body;  // a body read into memory
    QString bodyFile; // a body streamed to a temporary file, removed once the request ends
};

struct HttpAnswer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // When set, the body is this file's bytes; a copy made for this answer alone is removed afterwards.
    QString file;
    bool removeFileAfterwards = false;

    static HttpAnswer text(int status, const QString& text);
};

// What a route does with a request once it has seen its head: answer at once, or read the body (up to a cap,
// into memory or into a temporary file) and serve it.
struct HttpPlan {
    enum class Body { None, Memory, File };

    std::optional<HttpAnswer> answer;
    Body body = Body::None;
    qint64 maxBody = 0;
};

// The HTTP layer of the LAN server: libmicrohttpd with its own thread pool and explicit limits. A request's head
// is planned on the pool's thread; its body is read there; then the request is handed to the context object's
// thread (the UI thread) to be served, its connection suspended until the answer is given. Nothing on the UI
// thread waits for the network.
class SyncHttpDaemon {
public:
    struct Limits {
        int threads = 4;
        int connections = 64;
        // Per connection: the request head must fit, so a flood of headers ends with an error answer.
        int connectionMemory = 64 * 1024;
        // Seconds a connection may stay silent, so a slow client cannot hold it.
        int connectionTimeout = 30;
    };

    struct Handlers {
        // On a pool thread; must not touch anything of the UI thread.
        std::function<HttpPlan(const HttpRequest&)> plan;
        // On the context's thread; `reply` is called once, on that thread, now or later.
        std::function<void(std::shared_ptr<const HttpRequest>, std::function<void(HttpAnswer)> reply)> serve;
        // On the context's thread: one line per finished request.
        std::function<void(const QString&)> log;
    };

    SyncHttpDaemon(QObject* context, Handlers handlers, Limits limits);
    ~SyncHttpDaemon();
    SyncHttpDaemon(const SyncHttpDaemon&) = delete;
    SyncHttpDaemon& operator=(const SyncHttpDaemon&) = delete;

    // Listens on the IPv4 address and port (0: any free port); throws AppError when it cannot.
    void start(const QHostAddress& address, quint16 port);
    // Closes the listening socket and every connection at once; answers still being served are dropped.
    void stop();
    bool isRunning() const;
    quint16 port() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace larkmend::sync
