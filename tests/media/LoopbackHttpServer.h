// A small HTTP server on the loopback interface for tests of network code: records each
// request and answers it with a canned body, at once or when the test releases it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class LoopbackHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;

        QByteArray header(const QByteArray& name) const;
    };

    LoopbackHttpServer();

    QUrl baseAddress() const;

    // The body of every answer from now on.
    void setAnswer(QByteArray body, int status = 200);
    // Requests wait unanswered until answerHeld().
    void holdAnswers(bool hold) { hold_ = hold; }
    void answerHeld();

    const QList<Request>& requests() const { return requests_; }

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QByteArray body_ = "{}";
    int status_ = 200;
    bool hold_ = false;
    QList<Request> requests_;
    QList<QPointer<QTcpSocket>> held_;
};
