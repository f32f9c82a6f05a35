// The phone-side safe replacement. Copies wait under temporary names until one shell command
// checks them (their sizes, and their digests when copies are verified) and, only when every
// check of the command passes, renames them over their final names: a rename replaces the
// previous item in one step, so it stays until its replacement is complete. The command ends
// with the end marker, so a cut answer is an error and never a success.
#pragma once

#include "async/Task.h"
#include "device/transfer/DeviceShell.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class OwedCleanups;

namespace RemoteReplacement {

// A copy waiting in the command's folder and what it must measure.
struct Check {
    QString name;
    qint64 size = 0;
    // The source's digest in lower-case hex; empty when copies are not verified.
    QByteArray digest;
};

// A checked copy that moves into a folder, replacing a file of the same name there.
struct Move {
    Check check;
    QString destinationFolder;
};

// One command of a batch's replacement and the moves it covers.
struct Part {
    QString command;
    qsizetype first = 0;
    qsizetype count = 0;
};

// What the command found. Nothing is replaced unless every check passed.
struct Verdict {
    enum class Kind { placed, sizesDiffer, digestsDiffer };
    Kind kind = Kind::placed;
    // For sizesDiffer: each copy's size in order, absent when it cannot be measured.
    QList<std::optional<qint64>> sizes;
    // For digestsDiffer: each copy's digest in order, empty when it cannot be read.
    QList<QByteArray> digests;
};

// Checks the copies named by `moves` inside `folder` and moves them into their folders. Cut
// into parts that each stay below adb's limit on a command. `digestTool` is the device's
// command (sha256sum, …) when the digests are checked, else empty.
QList<Part> moveCommands(const QString& folder, const QList<Move>& moves,
                         const QString& digestTool);
// Checks the copy at `temporary` (when `check` is given; its name is ignored), moves the item
// at `final` aside to `backup`, moves the copy in and removes the backup; when the copy cannot
// be moved in, the previous item comes back.
QString swapCommand(const QString& temporary, const QString& final, const QString& backup,
                    const std::optional<Check>& check, const QString& digestTool);
// Undoes a swap that was cut off half way: the previous item comes back from its backup when
// nothing took its place, and the copy and the backup go.
QString settleCommand(const QString& temporary, const QString& final, const QString& backup);

// The verdict of `checks` copies in a whole answer (the marker taken off). An answer that says
// anything else fails as a lost connection.
Verdict parseVerdict(const QByteArray& answer, qsizetype checks);

// The index of the first copy whose size differs from its check's.
std::optional<qsizetype> firstShortCopy(const Verdict& verdict, const QList<Check>& checks);
// The indices of the copies whose digests differ from their checks'.
QList<qsizetype> differingDigests(const Verdict& verdict, const QList<Check>& checks);

// Runs a replacement command in a fresh task, so that a cancellation never cuts it half way.
Task<Verdict> runReplacement(DeviceShell shell, QString command, qsizetype checks);
// After a failed or cut swap: settles it; owed when the device cannot be reached. Never fails.
Task<void> settleSwap(DeviceShell shell, OwedCleanups& owed, QString folder, QString temporary,
                      QString final, QString backup);

} // namespace RemoteReplacement
