/*
 * Finds a photo format by matching the text after a file name's last dot, ignoring case, against a
 * fixed table of eleven extensions; alternate spellings such as jpg and jpeg give the same format.
 */
#include "media/PhotoFormat.h"

#include <array>
#include <utility>

std::optional<PhotoFormat> photoFormatOfName(const QString& name) {
    static const std::array<std::pair<QString, PhotoFormat>, 11> extensions{{
        {QStringLiteral("jpg"), PhotoFormat::jpeg},
        {QStringLiteral("jpeg"), PhotoFormat::jpeg},
        {QStringLiteral("png"), PhotoFormat::png},
        {QStringLiteral("webp"), PhotoFormat::webp},
        {QStringLiteral("heic"), PhotoFormat::heif},
        {QStringLiteral("heif"), PhotoFormat::heif},
        {QStringLiteral("gif"), PhotoFormat::gif},
        {QStringLiteral("tif"), PhotoFormat::tiff},
        {QStringLiteral("tiff"), PhotoFormat::tiff},
        {QStringLiteral("bmp"), PhotoFormat::bmp},
        {QStringLiteral("dng"), PhotoFormat::dng},
    }};
    // A leading dot starts a hidden name, not an extension (".jpg" has none).
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A position of 0 is a leading dot and -1 is no dot. "a.tar.jpg" is judged by "jpg" alone, and
    // "photo." gives an empty extension that matches nothing.
    if (dot <= 0) {
        return std::nullopt;
    }
    const QString extension = name.mid(dot + 1).toLower();
    for (const auto& [candidate, format] : extensions) {
        if (candidate == extension) {
            return format;
        }
    }
    return std::nullopt;
}
