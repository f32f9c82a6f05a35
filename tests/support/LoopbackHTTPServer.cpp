/*
 * Serves HTTP on a loopback socket. Each accepted connection gets its own buffer, from which
 * complete requests are cut and recorded in arrival order. Each request is answered from the path
 * table, or parked in held_ until releaseHeld() while holding is on. Every response carries its
 * own Content-Length, so clients know where each body ends.
 */
#include "LoopbackHTTPServer.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// One complete request at the start of `buffer`, taken out of it; nothing while it is partial.
std::optional<RecordedHTTPRequest> takeRequest(QByteArray& buffer) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedHTTPRequest request;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const qsizetype colon = lines[index].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[index].left(colon).trimmed().toLower(),
                                   lines[index].mid(colon + 1).trimmed());
        }
    }
    // A request without Content-Length has no body. One whose body has not fully arrived stays in
    // the buffer until more bytes come: a header ending at 100 with length 20 needs 124 bytes.
    const qsizetype bodyLength = request.headers.value("content-length", "0").toLongLong();
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() < bodyStart + bodyLength) {
        return std::nullopt;
    }
    request.body = buffer.mid(bodyStart, bodyLength);
    buffer.remove(0, bodyStart + bodyLength);
    return request;
}

QByteArray responseBytes(const HTTPResponse& response) {
    // Content-Length always comes from the body and goes before the test's own headers.
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        bytes += name + ": " + value + "\r\n";
    }
    return bytes + "\r\n" + response.body;
}

} // namespace

LoopbackHTTPServer::LoopbackHTTPServer() {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            serve(socket);
        }
    });
    // With no port given the system picks a free one, which url() reads back through serverPort().
    if (!server_.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("the loopback HTTP server cannot listen");
    }
}

LoopbackHTTPServer::~LoopbackHTTPServer() = default;

QUrl LoopbackHTTPServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void LoopbackHTTPServer::respond(const QByteArray& path, HTTPResponse response) {
    responses_.insert(path, std::move(response));
}

void LoopbackHTTPServer::releaseHeld() {
    // held_ is emptied before writing, so a second call writes nothing twice. A socket deleted
    // after disconnecting reads as a null QPointer and is skipped.
    const auto held = std::move(held_);
    held_.clear();
    for (const auto& [socket, bytes] : held) {
        if (socket) {
            socket->write(bytes);
        }
    }
}

void LoopbackHTTPServer::waitForRequests(qsizetype count) const {
    while (requests_.size() < count) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void LoopbackHTTPServer::serve(QTcpSocket* socket) {
    // The buffer is shared with the lambda so partial bytes survive between readyRead signals.
    // Using the socket as context drops the connection when the socket is destroyed.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        while (auto request = takeRequest(*buffer)) {
            // With no '?' indexOf returns -1 and left(-1) gives the whole path. So "/a?x=1" falls
            // back to "/a", and "/a" is simply looked up twice.
            const QByteArray withoutQuery = request->path.left(request->path.indexOf('?'));
            const HTTPResponse response = responses_.value(
                request->path, responses_.value(withoutQuery, HTTPResponse{404, "not found", {}}));
            requests_.append(std::move(*request));
            if (hold_) {
                held_.append({socket, responseBytes(response)});
            } else {
                socket->write(responseBytes(response));
            }
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
