// The image formats that get thumbnails and details, told by the file name's extension.
#pragma once

#include <QString>

#include <optional>

enum class PhotoFormat { jpeg, png, webp, heif, gif, tiff, bmp, dng };

// The format of a name whose lower-cased extension is one of jpg, jpeg, png, webp, heic, heif,
// gif, tif, tiff, bmp, dng; none for anything else and for names without an extension.
std::optional<PhotoFormat> photoFormatOfName(const QString& name);
