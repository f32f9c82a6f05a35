/*
 * Helpers for tests against the simulated phone: shell quoting, starting adb on the fixture's
 * server port, a probe that speaks the sync protocol directly on that port, and a polling wait.
 * SyncProbe's constructor connects, asks for the device's transport and then the sync service, and
 * records whether all three steps succeeded. request then sends one message and reads a reply of a
 * fixed size.
 */
#include "SimulatorTestSupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <QtEndian>

QString shellQuoted(const QString& path) {
    QString quoted = path;
    // Each quote becomes '\'' (close, escaped quote, reopen), so a'b comes out as 'a'\''b'.
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return QStringLiteral("'") + quoted + QStringLiteral("'");
}

std::unique_ptr<QProcess> startADB(const DeviceSimulatorFixture& phone,
                                   const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->start(phone.adbPath(),
                   QStringList{QStringLiteral("-P"), QString::number(phone.adbServerPort())} +
                       arguments);
    process->waitForStarted();
    return process;
}

SyncProbe::SyncProbe(const DeviceSimulatorFixture& phone) {
    socket_.connectToHost(QHostAddress::LocalHost, phone.adbServerPort());
    connected_ = socket_.waitForConnected(5000) &&
                 sendServiceRequest("host:transport:" + phone.serial().toUtf8()) &&
                 sendServiceRequest("sync:");
}

bool SyncProbe::sendServiceRequest(const QByteArray& service) {
    // The service length goes first as four hex digits, so "sync:" is sent as "0005sync:". Only
    // the reply "OKAY" counts as success.
    socket_.write(QByteArray::number(service.size(), 16).rightJustified(4, '0') + service);
    return read(4) == "OKAY";
}

QByteArray SyncProbe::request(const char* id, const QByteArray& path, qsizetype replySize) {
    write(message(id, path));
    return read(replySize);
}

QByteArray SyncProbe::message(const char* id, quint32 length) {
    QByteArray bytes(id, 4);
    // A message is a four-byte id followed by the 32-bit length in little-endian order.
    const quint32 encoded = qToLittleEndian(length);
    bytes.append(reinterpret_cast<const char*>(&encoded), 4);
    return bytes;
}

QByteArray SyncProbe::message(const char* id, const QByteArray& data) {
    return message(id, static_cast<quint32>(data.size())) + data;
}

void SyncProbe::write(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.waitForBytesWritten(10000);
}

QByteArray SyncProbe::read(qsizetype size) {
    QByteArray data;
    while (data.size() < size) {
        // Stops after 10 s with no data, returning fewer bytes than asked.
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(10000)) {
            break;
        }
        data += socket_.read(size - data.size());
    }
    return data;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMilliseconds) {
            return false;
        }
        // Sleeps between polls without processing events, so the condition must change on other
        // threads or processes.
        QThread::msleep(50);
    }
    return true;
}
