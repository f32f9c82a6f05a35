// The command texts run by the device's shell (mksh with toybox on a phone). Every path goes
// through quote(); nothing else is escaped. Commands whose answer matters are run with the end
// marker appended (see withEndMarker): adb ends a shell whose connection dropped with status 0
// and whatever output had arrived, so only the marker tells a whole answer from a cut one.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace DeviceCommands {

// adb accepts a shell command of up to 64 KiB; this leaves room for the marker and adb's own
// framing.
constexpr qsizetype longestCommand = 60 * 1024;

// The last line of a whole answer.
QString endMarker();
// `command` followed by the end marker, printed only when it succeeded.
QString withEndMarker(const QString& command);
// The line a yes/no question prints for yes.
QString yesAnswer();

// Model and Android release on two lines.
QString modelAndVersion();
QString batteryState();
QString sharedStorageSpace();
// The IPv4 addresses of the Wi-Fi interface (none without Wi-Fi), through iproute2's `ip`,
// which every Android release ships.
QString wifiAddresses();

// Print yesAnswer() when the answer is yes.
QString directoryExists(const QString& path);
QString itemExists(const QString& path);
// One stat record per entry (see statRecordFormat), hidden ones included and valid links as
// links; an entry that vanishes while listing is left out. A missing or unreadable folder
// fails. Any number of entries, also with the toybox of Android 7 and 8.
QString listing(const QString& path);
// One stat record (see statRecordFormat) per item below `folder`, with a path that starts with
// "./", whose name may match `pattern` (see SearchPattern; the caller checks each name): a glob
// of the whole name when isGlob, else a text anywhere in it. Hidden items and everything below
// hidden folders only when includeHidden. Folders the phone refuses to read are passed over; a
// missing folder or any other complaint fails. Records come out as find finds the items where
// its find has -printf (Android 11 on), else from one stat per 1,024 items found. Links come as
// links, those that lead nowhere too (see linkTargets), and the folder itself may come as ".".
QString search(const QString& folder, const QString& pattern, bool isGlob, bool includeHidden);
// Disk usage of each path, one line each; fails when one of them cannot be measured.
QString diskUsage(const QStringList& paths);
QString freeSpace(const QString& path);
// The file's first maxBytes bytes followed by the end marker, for exec-out; with toybox before
// 0.7.5 (Android 7 and 8), which has no `head -c`, through dd.
QString filePrefix(qint64 maxBytes, const QString& path);
// Up to maxBytes of the file from `offset` on, followed by the end marker, for exec-out. Only
// dd's skip and count, which every toybox and busybox has: one open file passed to dd after dd,
// the first moving to the offset, then whole blocks, then the rest.
QString fileRange(qint64 offset, qint64 maxBytes, const QString& path);
// Fails with the shell's words unless the file can be read.
QString readableFile(const QString& path);
// Creates the folders with their parents and fails unless each is a folder afterwards: toybox
// `mkdir -p` succeeds silently over a dangling link.
QString createFolders(const QStringList& paths);
QString remove(const QString& path, bool isDirectory);
QString move(const QString& from, const QString& to);

// The sizes of the files in a folder, one line each, in no order; for progress only.
QString folderFileSizes(const QString& folder);
QString itemDiskUsage(const QString& path);
// The device's clock, then, when root is a folder, one stat record per item below it (a linked
// root is followed; items that vanish meanwhile are left out) and the word for a folder; otherwise
// the word for another item or for nothing.
QString tree(const QString& root);
// The device's clock, then this app's temporary items directly inside the folder (none when
// it is missing).
QString temporaryItems(const QString& folder);
// stat's format of the records above: the path, "//", the mode as ls writes it (its first letter
// the kind), size and modification time. No path contains "//", so the record's path ends there
// even when a name holds a line feed.
QString statRecordFormat();
QString folderAnswer();
QString otherItemAnswer();
QString nothingAnswer();

// One stat record (see statRecordFormat) per path for the item it leads to, links followed;
// paths that lead nowhere are left out.
QString linkTargets(const QStringList& paths);
// The size, mode (see statRecordFormat) and modification time of the item the path leads to,
// links followed: "3842100|-rw-rw----|1717334400".
QString fileStatus(const QString& path);

// The name of the strongest digest tool the device offers (sha256sum, sha1sum, md5sum), or
// nothing.
QString digestTool();
// "digest  path" for each of the absolute paths, in order, by `tool` (a name digestTool
// printed); a file that cannot be read has no line and fails nothing.
QString digests(const QString& tool, const QStringList& paths);

QString removeItems(const QStringList& paths);
// Tells the gallery about new files at or below each path: newer systems answer the media
// provider's call, older ones get one broadcast per file.
QString mediaScan(const QStringList& paths);

// Cuts `items` into groups whose command, with each item written `timesEach` times beside a
// fixed part of `fixedLength` bytes, stays below longestCommand.
QList<QStringList> batchesWithin(const QStringList& items, qsizetype fixedLength,
                                 qsizetype timesEach = 1);

} // namespace DeviceCommands
