// A small HTTP/1.1 server on the loopback interface for tests of network code: it records
// every request it receives and answers each path as the test told it to.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

struct RecordedHTTPRequest {
    QByteArray method;
    QByteArray path;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

struct HTTPResponse {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

class LoopbackHTTPServer {
public:
    LoopbackHTTPServer();
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    // http://127.0.0.1:<port> followed by `path`.
    QUrl url(const QString& path = QString()) const;

    // Paths nobody told it about are answered with 404. A request whose exact path (with its
    // query) is not known is answered as its path without the query.
    void respond(const QByteArray& path, HTTPResponse response);

    // While held, requests are recorded but answered only by releaseHeld(), so a test can
    // cancel a request in flight.
    void holdResponses(bool hold) { hold_ = hold; }
    void releaseHeld();

    const QList<RecordedHTTPRequest>& requests() const { return requests_; }
    // Runs the event loop until at least `count` requests have come in.
    void waitForRequests(qsizetype count) const;

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QMap<QByteArray, HTTPResponse> responses_;
    QList<RecordedHTTPRequest> requests_;
    bool hold_ = false;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;
};
