// Conversions to Exif value forms: degree triples, rationals, dates and UTC offsets.
#include "ExifValues.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The result is magnitude only: whole degrees over 1, whole minutes, and seconds in thousandths
// over 1000. For example, 55.753930 gives 0.753930×60 = 45.2358, so 45 minutes, and 0.2358×60 =
// 14.148 seconds, so 14148.
TEST(ExifValues, degreesBecomeDegreesMinutesAndThousandthsOfSeconds) {
    const struct {
        double degrees;
        std::uint32_t whole, minutes, thousandthsOfSeconds;
        const char* why;
    } cases[] = {
        {55.753930, 55, 45, 14148, "Moscow"},
        {-74.044502, 74, 2, 40207, "a west longitude keeps its magnitude; the sign is the Ref"},
        {-33.856784, 33, 51, 24422, "a south latitude"},
        {0.0, 0, 0, 0, "the equator"},
        {59.99999999, 60, 0, 0, "rounding carries into minutes and degrees, never 60 seconds"},
        {180.0, 180, 0, 0, "the antimeridian"},
    };
    for (const auto& sample : cases) {
        const auto triple = exifDegrees(sample.degrees);
        ASSERT_EQ(triple.size(), 3u) << sample.why;
        EXPECT_EQ(triple[0].numerator, sample.whole) << sample.why;
        EXPECT_EQ(triple[0].denominator, 1u) << sample.why;
        EXPECT_EQ(triple[1].numerator, sample.minutes) << sample.why;
        EXPECT_EQ(triple[2].numerator, sample.thousandthsOfSeconds) << sample.why;
        EXPECT_EQ(triple[2].denominator, 1000u) << sample.why;
    }
}

// The numerator is value × denominator rounded, for example 6.9 × 100 gives 690, and the
// denominator passed in is kept (10 stays 10).
TEST(ExifValues, rationalsRoundToTheDenominator) {
    EXPECT_EQ(exifRational(1.68, 100).numerator, 168u);
    EXPECT_EQ(exifRational(6.9, 100).numerator, 690u);
    EXPECT_EQ(exifRational(145.0, 10).numerator, 1450u);
    EXPECT_EQ(exifRational(145.0, 10).denominator, 10u);
}

// The date is written as "YYYY:MM:DD HH:MM:SS" in the time's own offset, not converted to UTC, so
// every case shows the same wall time. The offset is signed "±HH:MM": half hours are kept and zero
// is "+00:00".
TEST(ExifValues, datesAreLocalAndOffsetsSigned) {
    const struct {
        int offsetSeconds;
        const char* dateTime;
        const char* offset;
    } cases[] = {
        {3 * 3600, "2023:05:09 10:15:42", "+03:00"},
        {-4 * 3600, "2023:05:09 10:15:42", "-04:00"},
        {5 * 3600 + 1800, "2023:05:09 10:15:42", "+05:30"},
        {-(9 * 3600 + 1800), "2023:05:09 10:15:42", "-09:30"},
        {0, "2023:05:09 10:15:42", "+00:00"},
    };
    for (const auto& sample : cases) {
        const QDateTime time(QDate(2023, 5, 9), QTime(10, 15, 42), QTimeZone(sample.offsetSeconds));
        EXPECT_EQ(exifDateTime(time), sample.dateTime) << sample.offset;
        EXPECT_EQ(exifUtcOffset(time), sample.offset) << sample.offset;
    }
}

} // namespace
