// Formatting of one log line: time, event, sorted fields and cleaned values.
#include "diagnostics/DiagnosticLine.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Checks cleanDiagnosticValue and formatDiagnosticLine against fixed inputs. A value is cleaned
// into one token: each "=" becomes "-", each CR and LF becomes a space, and the result is cut to
// 160 characters. The cut never splits a surrogate pair or separates a letter from its accent. A
// line holds the time, the event, then key=value pairs sorted by key, and ends in a newline.
// eventTime carries milliseconds so that the tests can show they are dropped.
const QDateTime eventTime = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789), Qt::UTC);

struct CleaningCase {
    const char* reason;
    QString value;
    QString expected;
};

class DiagnosticValueCleaning : public testing::TestWithParam<CleaningCase> {};

TEST_P(DiagnosticValueCleaning, makesOneSafeToken) {
    EXPECT_EQ(cleanDiagnosticValue(GetParam().value), GetParam().expected);
}

// 200 letters, each one UTF-16 unit, showing that the limit counts letters, not bytes.
const QString cyrillic200 = QString(200, QChar(0x0416));
const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB7"); // one character, two UTF-16 units

// The limit counts whole characters. 159 letters plus one emoji make 160 characters, though 161
// UTF-16 units, and an e with its combining accent counts as one, so the z is dropped. A CRLF pair
// becomes two spaces. Cleaning happens before cutting, so "=\n" becomes "-" and a space, and the
// cut at 160 drops that space.
INSTANTIATE_TEST_SUITE_P(
    Values, DiagnosticValueCleaning,
    testing::Values(CleaningCase{"plain_value_unchanged", "photos", "photos"},
                    CleaningCase{"empty_value_stays_empty", "", ""},
                    CleaningCase{"equals_and_line_feed", "x=y\nz", "x-y z"},
                    CleaningCase{"carriage_return_and_crlf", "a\rb\r\nc", "a b  c"},
                    CleaningCase{"every_equals_sign", "==a==", "--a--"},
                    CleaningCase{"cut_to_160", QString(200, 'a'), QString(160, 'a')},
                    CleaningCase{"exactly_160_kept", QString(160, 'b'), QString(160, 'b')},
                    CleaningCase{"cyrillic_counts_letters", cyrillic200,
                                 QString(160, QChar(0x0416))},
                    CleaningCase{"surrogate_pair_never_split", QString(159, 'a') + emoji + emoji,
                                 QString(159, 'a') + emoji},
                    CleaningCase{"accent_stays_with_letter", QString(159, 'a') + "e\u0301" + "z",
                                 QString(159, 'a') + "e\u0301"},
                    CleaningCase{"cleaning_before_cutting", QString(159, 'a') + "=\n",
                                 QString(159, 'a') + "-"}),
    [](const testing::TestParamInfo<CleaningCase>& info) { return info.param.reason; });

struct LineCase {
    const char* reason;
    QString event;
    DiagnosticFields fields;
    QString expected;
};

class DiagnosticLineFormat : public testing::TestWithParam<LineCase> {};

TEST_P(DiagnosticLineFormat, writesOneLine) {
    EXPECT_EQ(formatDiagnosticLine(eventTime, GetParam().event, GetParam().fields),
              GetParam().expected);
}

// Keys sort by plain code-unit order, so "B" comes before lowercase keys and "a" before "a_b".
// Keys are written as given, while values are cleaned.
INSTANTIATE_TEST_SUITE_P(
    Lines, DiagnosticLineFormat,
    testing::Values(
        LineCase{"no_fields_no_trailing_space",
                 "application.launched",
                 {},
                 "2024-05-01T12:34:56Z application.launched\n"},
        LineCase{"fields_sorted_by_key",
                 "browser.loaded",
                 {{"location", "photos"}, {"item_count", "42"}},
                 "2024-05-01T12:34:56Z browser.loaded item_count=42 location=photos\n"},
        LineCase{"ordinal_order_not_natural",
                 "e",
                 {{"b", "2"}, {"a", "1"}, {"a_b", "3"}, {"B", "4"}},
                 "2024-05-01T12:34:56Z e B=4 a=1 a_b=3 b=2\n"},
        LineCase{"values_cleaned_keys_as_given",
                 "e",
                 {{"error", "x=y\nz"}},
                 "2024-05-01T12:34:56Z e error=x-y z\n"},
        LineCase{"empty_value_kept", "e", {{"model", ""}}, "2024-05-01T12:34:56Z e model=\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.reason; });

TEST(DiagnosticLineTime, isWrittenInUniversalTimeToWholeSeconds) {
    // 15:34:56.999 in that zone is 12:34:56 UTC. The milliseconds are dropped, not rounded up.
    const QDateTime moscow(QDate(2024, 5, 1), QTime(15, 34, 56, 999), QTimeZone("Europe/Moscow"));
    EXPECT_EQ(formatDiagnosticLine(moscow, "e", {}), "2024-05-01T12:34:56Z e\n");
}

} // namespace
