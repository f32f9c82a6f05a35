/*
 * Checks the bundled adb before it is used. It reads the SHA-256 digest recorded in a bundle
 * resource, confirms the executable exists and can be executed, hashes it and compares the two,
 * then checks the libraries folder against a second digest list. The first step that fails decides
 * the result, as one ADBIntegrityFailure. diagnosticCode turns that failure into the fixed code
 * shown to the user. Every file is hashed in full, so verify blocks while it runs.
 */
#include "adb/ADBIntegrityChecker.h"

#include "platform/StrictUTF8.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString diagnosticCode(ADBIntegrityFailure failure) {
    switch (failure) {
    case ADBIntegrityFailure::integrityDataMissing:
        return QStringLiteral("ADB_INTEGRITY_DATA_MISSING");
    case ADBIntegrityFailure::executableMissing:
        return QStringLiteral("ADB_EXECUTABLE_MISSING");
    case ADBIntegrityFailure::notExecutable:
        return QStringLiteral("ADB_NOT_EXECUTABLE");
    case ADBIntegrityFailure::checksumMismatch:
        return QStringLiteral("ADB_CHECKSUM_MISMATCH");
    }
    // Each enumerator returns above, so this line is reached only by a value outside the enum.
    Q_UNREACHABLE();
}

namespace {

// The file's SHA-256 as lower-case hexadecimal, read memory-mapped where possible; nothing
// when it cannot be read.
std::optional<QString> fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qint64 size = file.size();
    // Mapping hashes the file without copying it into a buffer. When the size is 0 or mapping
    // fails, the file is read through the device instead.
    if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        file.unmap(mapped);
    } else if (!hash.addData(&file)) {
        return std::nullopt;
    }
    // The hex is lower-case. Comparisons below ignore case, so a digest recorded in upper case
    // still matches.
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return decodeStrictUTF8(file.readAll());
}

} // namespace

ADBIntegrityChecker::ADBIntegrityChecker(const AppBundle& bundle)
    : executablePath_(bundle.filePath(QStringLiteral("Contents/Helpers/adb"))),
      librariesPath_(bundle.filePath(QStringLiteral("Contents/Helpers/lib"))),
      checksumPath_(bundle.resourcePath(QStringLiteral("adb-integrity"), QStringLiteral("sha256"))),
      librariesChecksumPath_(
          bundle.resourcePath(QStringLiteral("adb-libraries"), QStringLiteral("sha256"))) {}

ADBIntegrityResult ADBIntegrityChecker::verify() const {
    if (checksumPath_.isEmpty()) {
        return ADBIntegrityFailure::integrityDataMissing;
    }
    // Bytes that are not UTF-8 hold no digest to compare; they count as no data at all.
    const std::optional<QString> text = readText(checksumPath_);
    if (!text) {
        return ADBIntegrityFailure::integrityDataMissing;
    }
    // The file holds the digest alone; "digest  name" deliberately does not match.
    const QString expected = text->trimmed();
    if (expected.isEmpty()) {
        return ADBIntegrityFailure::integrityDataMissing;
    }

    const QFileInfo info(executablePath_);
    // Existence is tested before kind, so a missing adb and one of the wrong kind get different
    // codes. For example, a directory named adb gives notExecutable.
    if (!info.exists()) {
        return ADBIntegrityFailure::executableMissing;
    }
    if (!info.isFile() || !info.isExecutable()) {
        return ADBIntegrityFailure::notExecutable;
    }

    const std::optional<QString> actual = fileDigest(executablePath_);
    // The file passed the checks above but could not be read for hashing. That is reported as a
    // missing executable.
    if (!actual) {
        return ADBIntegrityFailure::executableMissing;
    }
    if (expected.compare(*actual, Qt::CaseInsensitive) != 0) {
        return ADBIntegrityFailure::checksumMismatch;
    }
    // Libraries are checked only after the executable itself has matched.
    if (const auto failure = verifyLibraries()) {
        return *failure;
    }
    return ADBIntegrityValid{};
}

// adb loads the libraries of Helpers/lib before the system's, so each one there must be
// listed, as "digest  lib/name" lines, and match. A bundle without the folder needs no list.
std::optional<ADBIntegrityFailure> ADBIntegrityChecker::verifyLibraries() const {
    const QDir folder(librariesPath_);
    // Without the folder, nothing is required, even if a list resource exists.
    if (!folder.exists()) {
        return std::nullopt;
    }
    const std::optional<QString> list =
        librariesChecksumPath_.isEmpty() ? std::nullopt : readText(librariesChecksumPath_);
    // An absent resource, an unreadable file and bytes that are not UTF-8 all count as missing
    // data.
    if (!list) {
        return ADBIntegrityFailure::integrityDataMissing;
    }
    // A valid row is exactly 64 hex digits, two spaces, "lib/" and a name without a slash, so an
    // entry can name only a file directly in the folder.
    static const QRegularExpression line(QStringLiteral("^([0-9A-Fa-f]{64})  lib/([^/]+)$"));
    QStringList listed;
    // Blank lines and a trailing newline are skipped. Any other row that fails the pattern makes
    // the whole list count as missing.
    for (const QString& row : list->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(row);
        if (!match.hasMatch()) {
            return ADBIntegrityFailure::integrityDataMissing;
        }
        const std::optional<QString> actual = fileDigest(folder.filePath(match.captured(2)));
        if (!actual) {
            // A listed library that is absent or unreadable is reported as a missing executable.
            return ADBIntegrityFailure::executableMissing;
        }
        if (match.captured(1).compare(*actual, Qt::CaseInsensitive) != 0) {
            return ADBIntegrityFailure::checksumMismatch;
        }
        listed.append(match.captured(2));
    }
    // Hidden and system entries and subfolders are all included. Any entry not in the list fails
    // as a mismatch: with one library listed, a hidden file beside it fails the check. A listed
    // but absent entry has already failed above.
    const QStringList present =
        folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : present) {
        if (!listed.contains(name)) {
            return ADBIntegrityFailure::checksumMismatch;
        }
    }
    return std::nullopt;
}
