/*
 * Builds each adb operation's arguments as a plain QStringList, so a serial, path or pairing code
 * stays one argument however it is spelled and needs no quoting. Commands aimed at one device put
 * -s and the serial before the subcommand.
 */
#include "device/commands/ADBArguments.h"

namespace ADBArguments {

QStringList deviceListing() {
    return {QStringLiteral("devices"), QStringLiteral("-l")};
}

QStringList connect(const QString& target) {
    return {QStringLiteral("connect"), target};
}

QStringList disconnect(const QString& serial) {
    return {QStringLiteral("disconnect"), serial};
}

QStringList pair(const QString& target, const QString& code) {
    return {QStringLiteral("pair"), target, code};
}

QStringList tcpip(const QString& serial, const QString& port) {
    return {QStringLiteral("-s"), serial, QStringLiteral("tcpip"), port};
}

QStringList shell(const QString& serial, const QString& command) {
    return {QStringLiteral("-s"), serial, QStringLiteral("shell"), command};
}

QStringList execOut(const QString& serial, const QString& command) {
    return {QStringLiteral("-s"), serial, QStringLiteral("exec-out"), command};
}

// Each local path becomes its own argument between push and the destination. With an empty
// localPaths the list is just -s, serial, push and devicePath. pull is built the same way.
QStringList push(const QString& serial, const QStringList& localPaths, const QString& devicePath) {
    return QStringList{QStringLiteral("-s"), serial, QStringLiteral("push")} + localPaths +
           QStringList{devicePath};
}

QStringList pull(const QString& serial, const QStringList& devicePaths, const QString& localPath) {
    return QStringList{QStringLiteral("-s"), serial, QStringLiteral("pull")} + devicePaths +
           QStringList{localPath};
}

QStringList features(const QString& serial) {
    return {QStringLiteral("-s"), serial, QStringLiteral("features")};
}

} // namespace ADBArguments
