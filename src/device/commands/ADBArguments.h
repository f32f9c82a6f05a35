// The argument lists handed to adb, without a local shell between.
#pragma once

#include <QString>
#include <QStringList>

namespace ADBArguments {

QStringList deviceListing();
// target is host:port.
QStringList connect(const QString& target);
QStringList disconnect(const QString& serial);
// target is host:port of the phone's pairing window; the code goes as an argument, as adb
// would otherwise ask for it on its standard input.
QStringList pair(const QString& target, const QString& code);
// Restarts the device's adb daemon listening on TCP `port` as well.
QStringList tcpip(const QString& serial, const QString& port);
// One command text for the device's shell.
QStringList shell(const QString& serial, const QString& command);
// Like shell, but the command's bytes arrive unaltered.
QStringList execOut(const QString& serial, const QString& command);
// One sync connection for every source; with several, the destination is a folder.
QStringList push(const QString& serial, const QStringList& localPaths, const QString& devicePath);
QStringList pull(const QString& serial, const QStringList& devicePaths, const QString& localPath);
// The transport features the device announced ("shell_v2", …), one per line.
QStringList features(const QString& serial);

} // namespace ADBArguments
