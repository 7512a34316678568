#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

namespace larkmend::test {

// A plain HTTP server on 127.0.0.1 standing in for an outside service: it records every request and answers
// each with the answer set last, or keeps silent (for time-outs).
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Reads the request and never answers.
        bool silent = false;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    FakeHttpServer();

    bool isListening() const { return m_server.isListening(); }
    QUrl address() const;
    void setAnswer(Answer answer) { m_answer = std::move(answer); }
    const QList<Request>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    Answer m_answer;
    QList<Request> m_requests;
};

} // namespace larkmend::test
