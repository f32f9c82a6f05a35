// The metadata rules over raw properties, their JSON form, and the properties read from real
// files of every supported kind.
#include "LocalTestFiles.h"
#include "PhotoFixtures.h"
#include "media/metadata/MetadataExtraction.h"
#include "media/metadata/PhotoSource.h"

#include <QColorSpace>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each value goes in as a double QVariant, the kind the rules read for list-valued tags such as
// ISO, DNGVersion, BlackLevel and LensInfo.
QVariantList numbers(std::initializer_list<double> values) {
    QVariantList list;
    for (double value : values) {
        list.append(value);
    }
    return list;
}

// Fixed regions keep number texts independent of the machine's locale: English groups 16383 as
// "16,383", German as "16.383", and Russian with a no-break space.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale german(QLocale::German, QLocale::Germany);

} // namespace

// A lower-case "s" still counts as south, so 55.75 becomes -55.75, and a missing reference leaves
// the value positive. An unknown "X" keeps 1.5 positive, while a lower-case "w" turns 2.5 into
// -2.5. A latitude past 90, a longitude past 180, NaN, a number stored as text or a missing
// longitude each give no location at all.
TEST(PhotoMetadataRules, gpsReferencesAreComparedUpperCasedAndBadPositionsGiveNoLocation) {
    struct Case {
        const char* name;
        QVariantMap gps;
        std::optional<std::pair<double, double>> expected;
    };
    // Only NaN is tried as a non-finite value here; it must be rejected just as an out-of-range
    // number is.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {"lower-case south, no east reference",
         {{"Latitude", 55.75}, {"LatitudeRef", "s"}, {"Longitude", 37.61}},
         std::pair(-55.75, 37.61)},
        {"west",
         {{"Latitude", 40.7}, {"LongitudeRef", "W"}, {"Longitude", 74.0}},
         std::pair(40.7, -74.0)},
        {"unknown reference stays positive",
         {{"Latitude", 1.5}, {"LatitudeRef", "X"}, {"Longitude", 2.5}, {"LongitudeRef", "w"}},
         std::pair(1.5, -2.5)},
        {"latitude above 90", {{"Latitude", 95.0}, {"Longitude", 10.0}}, std::nullopt},
        {"longitude above 180", {{"Latitude", 5.0}, {"Longitude", 180.5}}, std::nullopt},
        {"not a number", {{"Latitude", nan}, {"Longitude", 10.0}}, std::nullopt},
        {"latitude as text", {{"Latitude", "55.75"}, {"Longitude", 10.0}}, std::nullopt},
        {"no longitude", {{"Latitude", 55.75}}, std::nullopt},
    };
    // Only the GPS dictionary is filled, so the location can come from nowhere else.
    for (const Case& testCase : cases) {
        ImageProperties properties;
        properties.gps = testCase.gps;
        const auto location = extractMetadata(properties, english).location;
        // Asserting the presence first keeps the comparisons below from reading an empty expected
        // pair.
        ASSERT_EQ(location.has_value(), testCase.expected.has_value()) << testCase.name;
        if (location) {
            EXPECT_DOUBLE_EQ(location->latitude, testCase.expected->first) << testCase.name;
            EXPECT_DOUBLE_EQ(location->longitude, testCase.expected->second) << testCase.name;
        }
    }
}

// Only AltitudeRef 1.0 turns the stored 12.5 into -12.5; 0.0 and a missing reference both keep
// 12.5. The direction 271.25 comes back exactly as stored, with no rounding or wrapping.
TEST(PhotoMetadataRules, altitudeIsNegativeOnlyWithReferenceOneAndDirectionIsKeptAsStored) {
    struct Case {
        QVariant reference;
        double expected;
    };
    for (const Case& testCase : std::vector<Case>{{1.0, -12.5}, {0.0, 12.5}, {QVariant(), 12.5}}) {
        ImageProperties properties;
        properties.gps = {
            {"Latitude", 10.0}, {"Longitude", 20.0}, {"Altitude", 12.5}, {"ImgDirection", 271.25}};
        // The invalid QVariant case inserts nothing, so the altitude is checked with the reference
        // key missing altogether.
        if (testCase.reference.isValid()) {
            properties.gps.insert("AltitudeRef", testCase.reference);
        }
        const auto location = extractMetadata(properties, english).location;
        ASSERT_TRUE(location);
        EXPECT_EQ(location->altitude, testCase.expected)
            << testCase.reference.toString().toStdString();
        EXPECT_EQ(location->direction, 271.25);
    }
}

// {100, 200} gives 100 and a plain 400.0 gives 400. An empty list gives nothing. {"fast", 800}
// gives 800, so entries that are not numbers are passed over. The text "400" is not parsed and
// gives nothing.
TEST(PhotoMetadataRules, isoIsTheFirstOfAListOrTheNumberItself) {
    struct Case {
        QVariant stored;
        std::optional<qint64> expected;
    };
    const std::vector<Case> cases{{numbers({100, 200}), 100},
                                  {400.0, 400},
                                  {QVariantList(), std::nullopt},
                                  {QVariantList{"fast", 800.0}, 800},
                                  {"400", std::nullopt}};
    for (const Case& testCase : cases) {
        ImageProperties properties;
        properties.exif.insert("ISOSpeedRatings", testCase.stored);
        EXPECT_EQ(extractMetadata(properties, english).iso, testCase.expected)
            << testCase.stored.toString().toStdString();
    }
}

TEST(PhotoMetadataRules, dngVersionComesFromTextBytesOrNumbers) {
    struct Case {
        QVariant stored;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {QByteArray("\x01\x06\x00\x00", 4), QStringLiteral("1.6.0.0")},
        {numbers({1, 4, 0, 0}), QStringLiteral("1.4.0.0")},
        {numbers({1.9, 3}), QStringLiteral("1.3")},
        {QStringLiteral("1.7"), QStringLiteral("1.7")},
        {QByteArray(), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& testCase : cases) {
        ImageProperties properties;
        properties.dng.insert("DNGVersion", testCase.stored);
        // Storing the same value under both keys lets one table check the version and the backward
        // version together.
        properties.dng.insert("DNGBackwardVersion", testCase.stored);
        const auto dng = extractMetadata(properties, english).dng;
        // When every DNG value fails, the whole DNG block can be absent, as the empty cases show,
        // so an absent block counts as no version.
        const std::optional<QString> version = dng ? dng->version : std::nullopt;
        EXPECT_EQ(version, testCase.expected) << testCase.stored.toString().toStdString();
        EXPECT_EQ(dng ? dng->backwardVersion : std::nullopt, testCase.expected);
    }
}

// BlackLevel lists are joined with ", ". At most three fraction digits are kept, so 1/3 becomes
// 0.333 and 2.0005 becomes 2.001, while 512.25 keeps its two digits. LensInfo with four numbers
// reads as focal range then aperture range, and equal ends collapse: 35, 35, 1.4, 1.4 gives "35 mm
// • f/1.4". Two numbers or a single number fall back to a plain list. BlackLevel stored as text
// gives nothing.
TEST(PhotoMetadataRules, dngNumberTextsFollowTheRegionWithAtMostThreeFractionDigits) {
    struct Case {
        const char* key;
        QVariant stored;
        QLocale region;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"WhiteLevel", 16383.0, english, QStringLiteral("16,383")},
        {"WhiteLevel", 16383.0, german, QStringLiteral("16.383")},
        {"WhiteLevel", 16383.0, russian, QStringLiteral("16\u00a0383")},
        {"BlackLevel", numbers({512, 512.25, 1.0 / 3, 2.0005}), english,
         QStringLiteral("512, 512.25, 0.333, 2.001")},
        {"BlackLevel", numbers({0.5}), german, QStringLiteral("0,5")},
        {"BlackLevel", "512", english, std::nullopt},
        {"LensInfo", numbers({24, 70, 2.8, 2.8}), english, QStringLiteral("24–70 mm • f/2.8")},
        {"LensInfo", numbers({35, 35, 1.4, 1.4}), english, QStringLiteral("35 mm • f/1.4")},
        {"LensInfo", numbers({24, 70, 2.8, 4}), german, QStringLiteral("24–70 mm • f/2,8–4")},
        {"LensInfo", numbers({24, 70}), english, QStringLiteral("24, 70")},
        {"LensInfo", 50.0, english, QStringLiteral("50")},
    };
    for (const Case& testCase : cases) {
        ImageProperties properties;
        properties.dng.insert(testCase.key, testCase.stored);
        const auto dng = extractMetadata(properties, testCase.region).dng;
        const QString key = testCase.key;
        // The field to compare is picked from the key, and an absent DNG block counts as no text.
        const std::optional<QString> text = !dng                  ? std::nullopt
                                            : key == "WhiteLevel" ? dng->whiteLevel
                                            : key == "BlackLevel" ? dng->blackLevel
                                                                  : dng->lensInfo;
        EXPECT_EQ(text, testCase.expected)
            << testCase.key << " in " << testCase.region.name().toStdString();
    }
}

// Comparing against a DNGMetadata with only whiteLevel set shows that no other field gets a
// default value.
TEST(PhotoMetadataRules, aDngDictionaryWithOnlyAWhiteLevelHasNoOtherFields) {
    ImageProperties properties;
    properties.dng.insert("WhiteLevel", 16383.0);
    DNGMetadata expected;
    expected.whiteLevel = QStringLiteral("16,383");
    EXPECT_EQ(extractMetadata(properties, english).dng, expected);

    // An empty UniqueCameraModel and a BaselineExposure stored as text both fail, which leaves
    // nothing in the block.
    properties.dng = {{"UniqueCameraModel", QString()}, {"BaselineExposure", "0.5"}};
    EXPECT_FALSE(extractMetadata(properties, english).dng)
        << "a dictionary whose values all fail gives no DNG data";
}

// The TIFF Model wins even when a localized DNG model exists. Without a Model,
// LocalizedCameraModel is chosen over UniqueCameraModel. An empty Model counts as missing and
// falls through to "Unique".
TEST(PhotoMetadataRules, cameraModelFallsBackToTheLocalizedThenTheUniqueDngModel) {
    struct Case {
        QVariantMap tiff;
        QVariantMap dng;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {{{"Model", "Pixel 8"}},
         {{"LocalizedCameraModel", "Локальная"}},
         QStringLiteral("Pixel 8")},
        {{},
         {{"LocalizedCameraModel", "Локальная"}, {"UniqueCameraModel", "Unique"}},
         QStringLiteral("Локальная")},
        {{{"Model", ""}}, {{"UniqueCameraModel", "Unique"}}, QStringLiteral("Unique")},
        {{}, {}, std::nullopt},
    };
    for (const Case& testCase : cases) {
        ImageProperties properties;
        properties.tiff = testCase.tiff;
        properties.dng = testCase.dng;
        EXPECT_EQ(extractMetadata(properties, english).cameraModel, testCase.expected);
    }
}

// A width of 4000.9 is cut to 4000, not rounded to 4001. A height given as text, an empty
// ColorModel, a ProfileName given as a number, a Make given as a number and an ExposureTime given
// as the text "1/100" are all absent. DateTimeOriginal stays the stored text, with no parsing.
TEST(PhotoMetadataRules, valuesOfTheWrongKindAreAbsentAndIntegersAreCut) {
    ImageProperties properties;
    properties.top = {{"PixelWidth", 4000.9},
                      {"PixelHeight", "3000"},
                      {"Depth", 8.0},
                      {"ColorModel", ""},
                      {"ProfileName", 3.0}};
    properties.tiff = {{"Make", 12.0}};
    properties.exif = {
        {"FNumber", 1.8}, {"ExposureTime", "1/100"}, {"DateTimeOriginal", "2024:05:01 10:11:12"}};
    const PhotoMetadata metadata = extractMetadata(properties, english);
    EXPECT_EQ(metadata.pixelWidth, 4000);
    EXPECT_FALSE(metadata.pixelHeight);
    EXPECT_EQ(metadata.depth, 8);
    EXPECT_FALSE(metadata.colorModel);
    EXPECT_FALSE(metadata.profileName);
    EXPECT_FALSE(metadata.cameraMake);
    EXPECT_EQ(metadata.aperture, 1.8);
    EXPECT_FALSE(metadata.exposureTime);
    EXPECT_EQ(metadata.capturedAt, QStringLiteral("2024:05:01 10:11:12"));
    // Empty properties must give exactly the default metadata, with every field absent.
    EXPECT_EQ(extractMetadata(ImageProperties{}, english), PhotoMetadata{});
}

// Only fields that are set become keys. QJsonObject::keys returns them sorted, hence pixelHeight
// before pixelWidth.
TEST(PhotoMetadataJSON, absentFieldsAreLeftOutAndEverythingElseRoundTrips) {
    PhotoMetadata sizeOnly;
    sizeOnly.pixelWidth = 4000;
    sizeOnly.pixelHeight = 3000;
    const auto json = encodePhotoMetadata(sizeOnly);
    ASSERT_TRUE(json);
    const QJsonObject object = QJsonDocument::fromJson(*json).object();
    EXPECT_EQ(object.keys(), (QStringList{"pixelHeight", "pixelWidth"}));

    // The full value mixes quotes, a pipe, negative coordinates and a nested DNG block. An equal
    // value after decoding shows that each of them survives the trip.
    PhotoMetadata full = sizeOnly;
    full.cameraMake = QStringLiteral("Google");
    full.cameraModel = QStringLiteral("Pixel 8 \"Pro\"");
    full.lensModel = QStringLiteral("Main | 6.9mm");
    full.capturedAt = QStringLiteral("2023:05:09 10:15:42");
    full.aperture = 1.68;
    full.exposureTime = 1.0 / 3000;
    full.iso = 50;
    full.focalLength = 6.9;
    full.colorModel = QStringLiteral("RGB");
    full.depth = 8;
    full.profileName = QStringLiteral("Display P3");
    full.location = PhotoLocationMetadata{-33.8568, 151.2153, -4.5, std::nullopt};
    full.dng = DNGMetadata{};
    full.dng->version = QStringLiteral("1.4.0.0");
    full.dng->baselineExposure = -0.25;
    const auto fullJSON = encodePhotoMetadata(full);
    ASSERT_TRUE(fullJSON);
    EXPECT_EQ(decodePhotoMetadata(*fullJSON), full);
    // A location whose direction is nullopt must leave out the "direction" key rather than write
    // null.
    EXPECT_FALSE(QJsonDocument::fromJson(*fullJSON)
                     .object()
                     .value("location")
                     .toObject()
                     .contains("direction"));
}

// JSON has no form for infinity or NaN, so encoding fails both for a top-level field and for one
// inside the location.
TEST(PhotoMetadataJSON, aNonFiniteNumberFailsEncoding) {
    for (const double bad :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        PhotoMetadata metadata;
        metadata.aperture = bad;
        EXPECT_FALSE(encodePhotoMetadata(metadata));
        PhotoMetadata nested;
        nested.location = PhotoLocationMetadata{10, 20, bad, std::nullopt};
        EXPECT_FALSE(encodePhotoMetadata(nested));
    }
}

// An empty object decodes, and so does a location with both coordinates next to an empty dng
// object. A location missing its longitude, a width as a string, an ISO of 100.5, a numeric DNG
// version, a top-level array and unterminated JSON are all rejected.
TEST(PhotoMetadataJSON, decodingAcceptsMissingKeysButRejectsWrongKindsAndCutLocations) {
    struct Case {
        const char* json;
        bool decodes;
    };
    const std::vector<Case> cases{
        {R"({})", true},
        {R"({"location":{"latitude":1,"longitude":2},"dng":{}})", true},
        {R"({"location":{"latitude":1}})", false},
        {R"({"pixelWidth":"4000"})", false},
        {R"({"iso":100.5})", false},
        {R"({"dng":{"version":1}})", false},
        {R"([1,2])", false},
        {R"({"pixelWidth":4000)", false},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(decodePhotoMetadata(testCase.json).has_value(), testCase.decodes)
            << testCase.json;
    }
}

class PhotoFileMetadata : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // A negative prefix reads the whole file; otherwise only the first `prefix` bytes are read, to
    // mimic a partial read. EXPECT_TRUE is used because GoogleTest's ASSERT macros need a function
    // returning void. If the open fails, the bytes are empty.
    static PhotoMetadata read(const QString& path, PhotoFormat format, qint64 prefix = -1) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = prefix < 0 ? file.readAll() : file.read(prefix);
        return extractMetadata(PhotoSource(bytes, format).properties(), english);
    }

    QTemporaryDir folder;
};

// The GPS values work out as follows. 33° 51' 24.48" S becomes -(33 + 0.85 + 0.0068) = -33.8568.
// 70° 30' 0" W becomes -70.5. AltitudeRef "1" makes 125/10 into -12.5. 9050/100 gives a direction
// of 90.5. "100 200" is two ISO values, and the first, 100, is taken.
TEST_F(PhotoFileMetadata, aCameraJpegGivesEveryExifAndGpsField) {
    QImage picture = quarteredPicture(QSize(640, 480));
    picture.setColorSpace(QColorSpace::DisplayP3);
    writeJpegWithExif(path("camera.jpg"), picture, [](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Testmaker";
        exif["Exif.Image.Model"] = "Phone 5";
        exif["Exif.Photo.LensModel"] = "Main camera 6.9mm f/1.7";
        exif["Exif.Photo.DateTimeOriginal"] = "2023:05:09 10:15:42";
        exif["Exif.Photo.FNumber"] = Exiv2::URational(17, 10);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
        exif["Exif.Photo.ISOSpeedRatings"] = "100 200";
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(69, 10);
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "S";
        exif["Exif.GPSInfo.GPSLatitude"] = "33/1 51/1 2448/100";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
        exif["Exif.GPSInfo.GPSLongitude"] = "70/1 30/1 0/1";
        exif["Exif.GPSInfo.GPSAltitudeRef"] = "1";
        exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(125, 10);
        exif["Exif.GPSInfo.GPSImgDirection"] = Exiv2::URational(9050, 100);
    });
    const PhotoMetadata metadata = read(path("camera.jpg"), PhotoFormat::jpeg);
    EXPECT_EQ(metadata.pixelWidth, 640);
    EXPECT_EQ(metadata.pixelHeight, 480);
    EXPECT_EQ(metadata.cameraMake, QStringLiteral("Testmaker"));
    EXPECT_EQ(metadata.cameraModel, QStringLiteral("Phone 5"));
    EXPECT_EQ(metadata.lensModel, QStringLiteral("Main camera 6.9mm f/1.7"));
    EXPECT_EQ(metadata.capturedAt, QStringLiteral("2023:05:09 10:15:42"));
    EXPECT_EQ(metadata.aperture, 1.7);
    EXPECT_EQ(metadata.exposureTime, 1.0 / 125);
    EXPECT_EQ(metadata.iso, 100);
    EXPECT_EQ(metadata.focalLength, 6.9);
    EXPECT_EQ(metadata.colorModel, QStringLiteral("RGB"));
    EXPECT_EQ(metadata.depth, 8);
    // The profile name is Qt's own description of the Display P3 space set on the picture before
    // it was saved.
    EXPECT_EQ(metadata.profileName, QColorSpace(QColorSpace::DisplayP3).description());
    ASSERT_TRUE(metadata.location);
    EXPECT_NEAR(metadata.location->latitude, -(33 + 51 / 60.0 + 24.48 / 3600), 1e-9);
    EXPECT_DOUBLE_EQ(metadata.location->longitude, -70.5);
    EXPECT_EQ(metadata.location->altitude, -12.5);
    EXPECT_EQ(metadata.location->direction, 90.5);
    EXPECT_FALSE(metadata.dng);
}

// Each picture is written by QImage in the format its extension names. Grayscale8 reads back as
// "Gray" at depth 8, and the 64-bit RGBX and RGBA formats read back at depth 16.
TEST_F(PhotoFileMetadata, otherFormatsGiveTheirSizeAndColourLayout) {
    struct Case {
        const char* name;
        PhotoFormat format;
        QImage image;
        const char* colorModel;
        int depth;
    };
    const QImage colour = quarteredPicture(QSize(300, 200));
    const std::vector<Case> cases{
        {"gray.png", PhotoFormat::png, colour.convertToFormat(QImage::Format_Grayscale8), "Gray",
         8},
        {"colour.webp", PhotoFormat::webp, colour, "RGB", 8},
        {"deep.tiff", PhotoFormat::tiff, colour.convertToFormat(QImage::Format_RGBX64), "RGB", 16},
        {"deep.png", PhotoFormat::png, colour.convertToFormat(QImage::Format_RGBA64), "RGB", 16},
        {"plain.bmp", PhotoFormat::bmp, colour, "RGB", 8},
    };
    for (const Case& testCase : cases) {
        ASSERT_TRUE(testCase.image.save(path(testCase.name))) << testCase.name;
        const PhotoMetadata metadata = read(path(testCase.name), testCase.format);
        EXPECT_EQ(metadata.pixelWidth, 300) << testCase.name;
        EXPECT_EQ(metadata.pixelHeight, 200) << testCase.name;
        EXPECT_EQ(metadata.colorModel, QString::fromLatin1(testCase.colorModel)) << testCase.name;
        EXPECT_EQ(metadata.depth, testCase.depth) << testCase.name;
    }
}

// The Exif is written into the file after QImage saved it, so it travels in each container's own
// metadata block. The format is then picked from the file name's ending.
TEST_F(PhotoFileMetadata, exifInPngWebpAndTiffIsRead) {
    for (const char* name : {"exif.png", "exif.webp", "exif.tiff"}) {
        ASSERT_TRUE(quarteredPicture(QSize(64, 48)).save(path(name)));
        writeExif(path(name), [](Exiv2::ExifData& exif) {
            exif["Exif.Image.Make"] = "Scanner";
            exif["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
        });
        const PhotoFormat format = QString(name).endsWith("png")    ? PhotoFormat::png
                                   : QString(name).endsWith("webp") ? PhotoFormat::webp
                                                                    : PhotoFormat::tiff;
        const PhotoMetadata metadata = read(path(name), format);
        EXPECT_EQ(metadata.cameraMake, QStringLiteral("Scanner")) << name;
        EXPECT_EQ(metadata.capturedAt, QStringLiteral("2020:01:02 03:04:05")) << name;
    }
}

// 35° 40' N becomes 35 + 40/60, about 35.6667, and 139° 45' E becomes 139.75.
TEST_F(PhotoFileMetadata, heicGivesItsExifAndPixelSize) {
    const QByteArray exif = exifBlock([](Exiv2::ExifData& data) {
        data["Exif.Image.Make"] = "Apple";
        data["Exif.Image.Model"] = "iPhone 15";
        data["Exif.Photo.ISOSpeedRatings"] = "64";
        data["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        data["Exif.GPSInfo.GPSLatitude"] = "35/1 40/1 0/1";
        data["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        data["Exif.GPSInfo.GPSLongitude"] = "139/1 45/1 0/1";
    });
    writeFile(path("photo.heic"), heicBytes(quarteredPicture(QSize(320, 240)), 0, exif));
    const PhotoMetadata metadata = read(path("photo.heic"), PhotoFormat::heif);
    EXPECT_EQ(metadata.pixelWidth, 320);
    EXPECT_EQ(metadata.pixelHeight, 240);
    EXPECT_EQ(metadata.cameraMake, QStringLiteral("Apple"));
    EXPECT_EQ(metadata.cameraModel, QStringLiteral("iPhone 15"));
    EXPECT_EQ(metadata.iso, 64);
    EXPECT_EQ(metadata.colorModel, QStringLiteral("RGB"));
    EXPECT_EQ(metadata.depth, 8);
    ASSERT_TRUE(metadata.location);
    EXPECT_NEAR(metadata.location->latitude, 35 + 40 / 60.0, 1e-9);
    EXPECT_NEAR(metadata.location->longitude, 139.75, 1e-9);
}

TEST_F(PhotoFileMetadata, aDngReadFromItsFirstFourMebibytesGivesItsRawSizeAndDngTags) {
    // 1600 × 1400 16-bit samples put the end of the raw data past 4 MiB.
    writeFile(path("raw.dng"), handMadeDng(quarteredPicture(QSize(1600, 1400)), 0));
    ASSERT_GT(QFileInfo(path("raw.dng")).size(), 4 * 1024 * 1024);
    // Only the first 4 MiB go in, yet the raw size, the 16-bit depth and the DNG tags all come
    // out. A WhiteLevel of 15300 is written with English grouping as "15,300".
    const PhotoMetadata metadata = read(path("raw.dng"), PhotoFormat::dng, 4 * 1024 * 1024);
    EXPECT_EQ(metadata.pixelWidth, 1600);
    EXPECT_EQ(metadata.pixelHeight, 1400);
    EXPECT_EQ(metadata.depth, 16);
    EXPECT_EQ(metadata.cameraModel, QStringLiteral("Raw One"));
    ASSERT_TRUE(metadata.dng);
    EXPECT_EQ(metadata.dng->version, QStringLiteral("1.4.0.0"));
    EXPECT_EQ(metadata.dng->uniqueCameraModel, QStringLiteral("Testmaker Raw One"));
    EXPECT_EQ(metadata.dng->whiteLevel, QStringLiteral("15,300"));
}

// A thousand bytes of 'x' read as JPEG, HEIF or DNG must each give empty metadata without failing.
TEST_F(PhotoFileMetadata, aFileWithoutPropertiesOrNotAnImageGivesNothingButDoesNotFail) {
    writeFile(path("noise.jpg"), QByteArray(1000, 'x'));
    EXPECT_EQ(read(path("noise.jpg"), PhotoFormat::jpeg), PhotoMetadata{});
    EXPECT_EQ(read(path("noise.jpg"), PhotoFormat::heif), PhotoMetadata{});
    EXPECT_EQ(read(path("noise.jpg"), PhotoFormat::dng), PhotoMetadata{});
}
