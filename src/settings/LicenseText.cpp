/*
 * Reads the bundled adb-NOTICE.txt notice from the application bundle and splits its text into
 * runs of lines that a list can lay out one at a time.
 */
#include "settings/LicenseText.h"

#include "platform/StrictUTF8.h"

#include <QFile>

std::optional<QString> readLicenseText(const AppBundle& bundle) {
    QFile file(bundle.resourcePath(QStringLiteral("adb-NOTICE"), QStringLiteral("txt")));
    // An empty resource path or a failed open gives nothing, never an empty notice.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return decodeStrictUTF8(bytes);
}

QStringList licenseTextBlocks(const QString& text, int preferredLines, int maxLines) {
    QStringList blocks;
    QStringList block;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        block.append(line);
        const bool paragraphEnds = line.trimmed().isEmpty() && block.size() >= preferredLines;
        if (paragraphEnds || block.size() >= maxLines) {
            blocks.append(block.join(QLatin1Char('\n')));
            block.clear();
        }
    }
    // A text ending in a line feed leaves one empty line, which the join needs back.
    if (!block.isEmpty() || blocks.isEmpty()) {
        blocks.append(block.join(QLatin1Char('\n')));
    }
    return blocks;
}
