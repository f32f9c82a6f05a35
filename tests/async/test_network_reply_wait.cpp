// Awaiting network replies from a loopback server: a finished reply resumes the task, a
// cancelled task aborts its reply.
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/NetworkReplyWait.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// Accepts connections and answers each with `response`, or stays silent when it is empty.
class LoopbackServer {
public:
    // Each accepted connection is counted. When there is a response, it is written back on every
    // readyRead; when the response is empty, the socket stays silent, so the client's reply never
    // finishes.
    explicit LoopbackServer(QByteArray response) : response_(std::move(response)) {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                if (!response_.isEmpty()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                     [socket, this] { socket->write(response_); });
                }
            }
        });
        // No port is given, so the server picks any free port; url() reads it back through
        // serverPort.
        server_.listen(QHostAddress::LocalHost);
    }

    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/").arg(server_.serverPort())); }
    int connections() const { return connections_; }

private:
    QTcpServer server_;
    QByteArray response_;
    int connections_ = 0;
};

} // namespace

TEST(AsyncNetworkReply, aFinishedReplyResumesTheTask) {
    // Content-Length 2 and Connection: close let the reply end after exactly "ok".
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(server.url())));
    blockingWait(waitForReply(*reply));
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->readAll(), "ok");
}

TEST(AsyncNetworkReply, cancellingTheTaskAbortsTheReply) {
    // The reply is started against a silent server. The test waits for its connection before
    // cancelling, so the reply is really in flight when it is aborted.
    LoopbackServer silentServer({});
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(silentServer.url())));
    auto task = spawn(waitForReply(*reply));
    ASSERT_TRUE(QTest::qWaitFor([&] { return silentServer.connections() > 0; }, 30000));
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    EXPECT_TRUE(reply->isFinished());
    // Aborting a reply reports OperationCanceledError, which shows the cancellation reached the
    // reply itself.
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
}
