// What an adb run was and what went wrong in it, in words that never hold an argument: the
// command's kind for diagnostic events, and the one classification of adb's complaints that
// the runner's events, the device errors' reasons and the diagnostic categories all start from.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// ["-s", "R58M", "shell", "stat -c '%s' '/sdcard/a'"] → "shell.stat"; ["devices", "-l"] →
// "devices".
QString adbCommandCategory(const QStringList& arguments);

// What adb's words say went wrong.
enum class ADBComplaint {
    none,
    unauthorized,
    deviceOffline,
    notFound,
    noDevices,
    connectionClosed,
    transportError,
    connectionReset,
    brokenPipe,
    adbServer,
    permissionDenied,
    noSpace,
    // The phone's tools refused to create an item where another stands ("mkdir: … File exists").
    itemExists,
    timedOut,
    // adb pair: the phone did not take the code ("Failed: Wrong password or connection was
    // dropped.").
    pairingCodeRejected,
    // Nothing answered at the address and port: refused, unresolvable or unroutable.
    hostUnreachable,
    // adb could not read the address ("Failed to parse address for pairing: …").
    invalidAddress,
    // The running adb server does not know the request: it is older than the client.
    unknownService,
    // adb's client could not read its server's answer. adb 34's pair prints this for every
    // failure, since it reads the server's "FAIL" reply as a length.
    protocolFault,
    other,
};

// "error: device unauthorized." → unauthorized; empty → none; unmatched text → other. The
// first known phrase found wins, in any letter case.
ADBComplaint classifyADBComplaint(const QString& text);

// adb's or the phone's words with the names and addresses of the run's `arguments` left out:
// the serial, the paths, the address, and the single-quoted texts of a shell command. Names
// are the user's, so only the words around them may be classified.
QString withoutNamedItems(QString words, const QStringList& arguments);

// The runner's word for standard error: "error: device unauthorized." → "unauthorized";
// empty → "none"; unmatched text → "other"; bytes that are not UTF-8 count as empty. Read
// without the names among the run's `arguments`.
QString adbErrorClassification(const QByteArray& errorData, const QStringList& arguments = {});
