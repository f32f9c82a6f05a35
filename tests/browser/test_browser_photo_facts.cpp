// The inspector's texts for a photo's properties: which rows appear, and how each value reads.
#include "browser/PhotoFacts.h"
#include "platform/Formatting.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// "name=value" for each row, with the English texts.
QStringList english(const QVariantList& rows) {
    // Joins each row's name to its English value text with '=', keeping the rows' order, so a
    // whole list of rows can be compared with one QStringList.
    QStringList lines;
    for (const QVariant& row : rows) {
        const QVariantMap fields = row.toMap();
        lines.append(fields.value("name").toString() + '=' +
                     fields.value("value").toMap().value("english").toString());
    }
    return lines;
}

// Returns the Russian value text of the first row with the given name, or an empty string when no
// row has that name.
QString russianValue(const QVariantList& rows, const QString& name) {
    for (const QVariant& row : rows) {
        if (row.toMap().value("name") == name) {
            return row.toMap().value("value").toMap().value("russian").toString();
        }
    }
    return {};
}

} // namespace

// Both sides are divided by their greatest common divisor. 4032×3024 share 1008, giving 4:3.
// 1080×1920 share 120, giving 9:16 with the height kept second. 4001 and 3000 share only 1, so
// they stay as given. Equal sides reduce to 1:1.
TEST(PhotoFacts, aspectRatioIsReducedByTheCommonDivisor) {
    const struct {
        qint64 width, height;
        const char* text;
    } cases[] = {{4000, 3000, "4:3"},
                 {4032, 3024, "4:3"},
                 {1080, 1920, "9:16"},
                 {4001, 3000, "4001:3000"},
                 {7, 7, "1:1"}};
    for (const auto& entry : cases) {
        EXPECT_EQ(PhotoFacts::aspectRatioText(entry.width, entry.height), entry.text)
            << entry.width << "x" << entry.height;
    }
}

// When the model already holds the make in any letter case, only the model is shown. An empty make
// or model leaves just the other one, and both empty give an empty text.
TEST(PhotoFacts, cameraLeavesOutAMakeTheModelAlreadyNames) {
    EXPECT_EQ(PhotoFacts::cameraText("Google", "Pixel 8"), "Google Pixel 8");
    EXPECT_EQ(PhotoFacts::cameraText("CANON", "Canon EOS R5"), "Canon EOS R5");
    EXPECT_EQ(PhotoFacts::cameraText("", "Pixel 8"), "Pixel 8");
    EXPECT_EQ(PhotoFacts::cameraText("Google", ""), "Google");
    EXPECT_EQ(PhotoFacts::cameraText("", ""), "");
}

TEST(PhotoFacts, exposureReadsAsAFractionBelowOneSecond) {
    EXPECT_EQ(PhotoFacts::exposureText(0.008), "1/125 s");
    EXPECT_EQ(PhotoFacts::exposureText(1.0 / 3), "1/3 s");
    EXPECT_EQ(PhotoFacts::exposureText(2.5), "2.5 s");
    EXPECT_EQ(PhotoFacts::exposureText(1), "1.0 s");
    EXPECT_EQ(PhotoFacts::exposureText(0), "—");
    EXPECT_EQ(PhotoFacts::exposureText(-1), "—");
}

// Only the colon-separated date-and-time form is parsed and formatted like other dates. The blank
// placeholder and a dash-separated date both fall back to the stored text unchanged.
TEST(PhotoFacts, aDateThatDoesNotParseIsShownAsStored) {
    EXPECT_EQ(PhotoFacts::dateTakenText("2023:05:09 10:15:42"),
              formatAbbreviatedDateTime(QDateTime(QDate(2023, 5, 9), QTime(10, 15, 42))));
    EXPECT_EQ(PhotoFacts::dateTakenText("    :  :     :  :  "), "    :  :     :  :  ");
    EXPECT_EQ(PhotoFacts::dateTakenText("2023-05-09"), "2023-05-09");
}

// Rows come from a metadata map; an empty map and a null variant both give no rows.
TEST(PhotoFacts, imageRowsAppearOnlyForKnownValuesInTheirOrder) {
    EXPECT_TRUE(PhotoFacts::imageRows(QVariantMap()).isEmpty());
    EXPECT_TRUE(PhotoFacts::imageRows(QVariant()).isEmpty());
    // A width alone gives no dimensions; an empty text counts as absent.
    EXPECT_TRUE(
        PhotoFacts::imageRows(QVariantMap{{"pixelWidth", 4000}, {"lensModel", ""}}).isEmpty());

    // Numbers arrive as doubles here. The aperture 1.68 rounds to one decimal as f/1.7, while 50.0
    // and 8.0 read as whole numbers.
    const QVariantMap metadata{
        {"pixelWidth", 1080.0}, {"pixelHeight", 1920.0}, {"cameraMake", "Google"},
        {"aperture", 1.68},     {"iso", 50.0},           {"focalLength", 6.9},
        {"colorModel", "RGB"},  {"depth", 8.0}};
    EXPECT_EQ(english(PhotoFacts::imageRows(metadata)),
              QStringList({"dimensions=1080 × 1920 px", "aspectRatio=9:16", "camera=Google",
                           "aperture=f/1.7", "iso=50", "focalLength=6.9 mm", "colorProfile=RGB",
                           "colorDepth=8 bit"}));
    // Each row carries its value in both languages, so the Russian colour depth text is read from
    // the same rows.
    EXPECT_EQ(russianValue(PhotoFacts::imageRows(metadata), "colorDepth"), "8 бит");
    // A zero side gives dimensions but no ratio.
    EXPECT_EQ(english(PhotoFacts::imageRows(QVariantMap{{"pixelWidth", 0}, {"pixelHeight", 10}})),
              QStringList({"dimensions=0 × 10 px"}));
}

// With both a profile name and a colour model present, the single colorProfile row shows the
// profile name.
TEST(PhotoFacts, profileNameWinsOverColourModel) {
    EXPECT_EQ(english(PhotoFacts::imageRows(
                  QVariantMap{{"colorModel", "RGB"}, {"profileName", "Display P3"}})),
              QStringList({"colorProfile=Display P3"}));
}

// Latitude and longitude give no rows of their own; they are read through coordinatesText instead.
TEST(PhotoFacts, locationRowsAndCoordinates) {
    const QVariantMap metadata{{"location", QVariantMap{{"latitude", -33.8568},
                                                        {"longitude", -70.5},
                                                        {"altitude", -12.5},
                                                        {"direction", 271.6}}}};
    // An altitude of -12.5 reads as -12 m, and a direction of 271.6 rounds to 272°.
    EXPECT_EQ(english(PhotoFacts::locationRows(metadata)),
              QStringList({"altitude=-12 m", "direction=272°"}));
    EXPECT_TRUE(PhotoFacts::locationRows(
                    QVariantMap{{"location", QVariantMap{{"latitude", 1}, {"longitude", 2}}}})
                    .isEmpty());
    // Coordinates always keep six decimals, with a minus sign for southern and western values.
    EXPECT_EQ(PhotoFacts::coordinatesText(55.75, 37.62), "55.750000, 37.620000");
    EXPECT_EQ(PhotoFacts::coordinatesText(-33.8568, -70.5), "-33.856800, -70.500000");
}

// A dng map with no known keys yields no rows.
TEST(PhotoFacts, dngRowsPreferTheLocalizedModelAndFollowTheRegionForExposure) {
    EXPECT_TRUE(PhotoFacts::dngRows(QVariantMap{{"dng", QVariantMap()}}).isEmpty());
    const QVariantMap metadata{{"dng", QVariantMap{{"version", "1.4.0.0"},
                                                   {"uniqueCameraModel", "Pixel 8"},
                                                   {"localizedCameraModel", "Google Pixel 8"},
                                                   {"lensInfo", "24–70 mm • f/2.8"},
                                                   {"whiteLevel", "16383"},
                                                   {"baselineExposure", 0.12345}}}};
    // The localized model wins over the unique one. The baseline exposure 0.12345 is cut to three
    // decimals, 0.123, and written in the system locale's shortest form, so the expected text is
    // built the same way.
    EXPECT_EQ(english(PhotoFacts::dngRows(metadata)),
              QStringList({"version=1.4.0.0", "rawCameraModel=Google Pixel 8",
                           "lensInfo=24–70 mm • f/2.8", "whiteLevel=16383",
                           "baselineExposure=" + QLocale::system().toString(
                                                     0.123, 'f', QLocale::FloatingPointShortest)}));
    // With only the unique model present, that model fills the rawCameraModel row.
    EXPECT_EQ(english(PhotoFacts::dngRows(
                  QVariantMap{{"dng", QVariantMap{{"uniqueCameraModel", "Pixel 8"}}}})),
              QStringList({"rawCameraModel=Pixel 8"}));
}
