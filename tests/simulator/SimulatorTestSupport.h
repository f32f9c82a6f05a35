// Helpers of the simulator's integration tests: device-shell quoting, adb runs in the
// background, and a raw sync-protocol probe through the adb server.
#pragma once

#include "DeviceSimulatorFixture.h"
#include "LocalTestFiles.h"
#include "PhonePerSuiteTest.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <memory>

// Single quotes around the path, each inner quote written as '\'' — as the product quotes.
QString shellQuoted(const QString& path);

// Polls `condition` until it holds; false when it did not within the time. The phone works on
// threads of its own, so nothing here needs the event loop.
bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

// Starts adb with the fixture's private server and leaves it running.
std::unique_ptr<QProcess> startADB(const DeviceSimulatorFixture& phone,
                                   const QStringList& arguments);

// Talks the sync protocol to the phone through the adb server, for fields adb does not print.
class SyncProbe {
public:
    SyncProbe(const DeviceSimulatorFixture& phone);
    bool connected() const { return connected_; }
    // Sends a request ("STA2", path) and reads `replySize` bytes of answer.
    QByteArray request(const char* id, const QByteArray& path, qsizetype replySize);
    // A sync message: the id, the little-endian length of `data` (or `length`), then `data`.
    static QByteArray message(const char* id, const QByteArray& data);
    static QByteArray message(const char* id, quint32 length);
    void write(const QByteArray& bytes);
    QByteArray read(qsizetype size);

private:
    bool sendServiceRequest(const QByteArray& service);

    QTcpSocket socket_;
    bool connected_ = false;
};
