#include "LoopbackHttpServer.h"

#include <stdexcept>

// Names match case-insensitively; the first match wins, and a missing header gives an empty array.
QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer() {
    // No port is given, so the system picks a free one, which baseAddress() reports.
    if (!server_.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("cannot listen on the loopback interface");
    }
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LoopbackHttpServer::baseAddress() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()));
}

void LoopbackHttpServer::setAnswer(QByteArray body, int status) {
    body_ = std::move(body);
    status_ = status;
}

void LoopbackHttpServer::answerHeld() {
    // The list is moved out first. Entries whose socket was deleted after disconnecting read as
    // null and are skipped.
    const auto held = std::move(held_);
    held_.clear();
    for (const auto& socket : held) {
        if (socket) {
            answer(socket);
        }
    }
}

void LoopbackHttpServer::readFrom(QTcpSocket* socket) {
    // Partial reads are kept in a dynamic property on the socket until the blank line ending the
    // headers arrives; any body is ignored.
    QByteArray buffered = socket->property("buffered").toByteArray() + socket->readAll();
    const qsizetype end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffered", buffered);
        return;
    }
    // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffered.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.url = baseAddress().resolved(QUrl::fromEncoded(requestLine.value(1)));
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const qsizetype colon = lines[index].indexOf(':');
        if (colon > 0) {
            request.headers.append(
                {lines[index].left(colon).trimmed(), lines[index].mid(colon + 1).trimmed()});
        }
    }
    requests_.append(request);
    if (hold_) {
        held_.append(socket);
    } else {
        answer(socket);
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket) {
    // Body and status are read when the answer is sent, so setAnswer() between holding and
    // answerHeld() changes the held answers.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status_) + " Canned\r\n";
    response += "Content-Type: application/json\r\nConnection: close\r\n";
    response += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n\r\n" + body_;
    socket->write(response);
    socket->disconnectFromHost();
}
