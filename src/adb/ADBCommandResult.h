// The outcome of one finished adb run.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

struct ADBCommandResult {
    QByteArray outputData;
    QByteArray errorData;
    // The exit code, or the signal number for a process that a signal ended.
    qint32 status = 0;
    // The run's arguments: what adb says about a failure is read without the names among them.
    QStringList arguments;
};
