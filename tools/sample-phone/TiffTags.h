// The TIFF, Exif and DNG tag numbers our writers use.
#pragma once

#include <cstdint>

namespace Tag {
// Each value is the tag number fixed by the TIFF, Exif or DNG standard, and readers identify
// entries by it, so changing a number produces files that other software misreads.
constexpr std::uint16_t newSubFileType = 254;
constexpr std::uint16_t imageWidth = 256;
constexpr std::uint16_t imageLength = 257;
constexpr std::uint16_t bitsPerSample = 258;
constexpr std::uint16_t compression = 259;
constexpr std::uint16_t photometric = 262;
constexpr std::uint16_t make = 271;
constexpr std::uint16_t model = 272;
constexpr std::uint16_t orientation = 274;
constexpr std::uint16_t samplesPerPixel = 277;
constexpr std::uint16_t planarConfiguration = 284;
constexpr std::uint16_t software = 305;
constexpr std::uint16_t dateTime = 306;
// Unlike most tags, subIfds, exifIfd and gpsIfd hold offsets that point to further directories
// rather than image data or metadata values.
constexpr std::uint16_t subIfds = 330;
// The CFA tags describe the sensor's colour filter array: the repeat dimensions, then the colour
// at each position.
constexpr std::uint16_t cfaRepeatPatternDim = 33421;
constexpr std::uint16_t cfaPattern = 33422;
constexpr std::uint16_t exposureTime = 33434;
constexpr std::uint16_t fNumber = 33437;
constexpr std::uint16_t exifIfd = 34665;
// Declaration order here is not numeric order: isoSpeed, 34855, sits above gpsIfd, 34853.
constexpr std::uint16_t isoSpeed = 34855;
constexpr std::uint16_t gpsIfd = 34853;
constexpr std::uint16_t exifVersion = 36864;
constexpr std::uint16_t dateTimeOriginal = 36867;
constexpr std::uint16_t offsetTimeOriginal = 36881;
constexpr std::uint16_t focalLength = 37386;
constexpr std::uint16_t focalLength35mm = 41989;
constexpr std::uint16_t lensMake = 42035;
constexpr std::uint16_t lensModel = 42036;
// Numbers from 50706 upward belong to the DNG extension, and dngVersion marks a file as DNG.
constexpr std::uint16_t dngVersion = 50706;
constexpr std::uint16_t dngBackwardVersion = 50707;
constexpr std::uint16_t uniqueCameraModel = 50708;
constexpr std::uint16_t cfaPlaneColor = 50710;
constexpr std::uint16_t cfaLayout = 50711;
constexpr std::uint16_t blackLevel = 50714;
constexpr std::uint16_t whiteLevel = 50717;
constexpr std::uint16_t colorMatrix1 = 50721;
constexpr std::uint16_t asShotNeutral = 50728;
constexpr std::uint16_t calibrationIlluminant1 = 50778;
constexpr std::uint16_t previewColorSpace = 50970;
} // namespace Tag
