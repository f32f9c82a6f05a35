// The order names are shown in, and the reading of adb's percentage text.
#include "device/commands/StandardOrder.h"
#include "device/transfer/ADBTransferProgressParser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Sorts a copy of the list with StandardOrder::lessThan as the comparison, so each case checks the
// order the whole list ends up in rather than single comparisons.
QStringList sortedNames(QStringList names) {
    const StandardOrder order;
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return order.lessThan(a, b); });
    return names;
}

} // namespace

// The case-only duplicates are compared against the same three names sorted from another starting
// order. The test passes only if lessThan breaks ties between them the same way, whatever order
// std::sort sees them in.
TEST(StandardOrder, comparesNumbersByValueAndLettersWithoutCase) {
    struct Case {
        const char* reason;
        QStringList input;
        QStringList expected;
    };
    const Case cases[] = {
        {"numbers by value, case ignored",
         {"Track 10.mp3", "track 2.mp3", "Albums"},
         {"Albums", "track 2.mp3", "Track 10.mp3"}},
        {"longer numbers", {"img100", "img20", "IMG3"}, {"IMG3", "img20", "img100"}},
        {"names equal but for case keep one fixed order whatever the input",
         {"file", "File", "FILE"},
         sortedNames({"FILE", "file", "File"})},
        {"Cyrillic in alphabet order", {"Яблоко", "арбуз", "Банан"}, {"арбуз", "Банан", "Яблоко"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(sortedNames(c.input), c.expected);
    }
}

namespace {

// Feeds the chunks one at a time to a single parser and collects every report its callback makes,
// in order, so a case checks both how many reports came and what they held.
QList<TransferProgress> reportsFor(const QStringList& chunks) {
    QList<TransferProgress> reports;
    ADBTransferProgressParser parser([&](const TransferProgress& p) { reports.append(p); });
    for (const QString& chunk : chunks) {
        parser.feed(chunk);
    }
    return reports;
}

TransferProgress report(double fraction, std::optional<QString> name = std::nullopt) {
    return {fraction, std::move(name)};
}

} // namespace

// A fraction is the percent over 100, clamped to 1, and the name is the last path component when a
// path follows. For example, "1234%" keeps the digits 234, which clamp to 1. The split case
// reports nothing after "[ 4" and reports 0.42 once "2%]" arrives.
TEST(ADBTransferProgressParser, readsTheLastPercentageOfTheChunksSoFar) {
    struct Case {
        const char* reason;
        QStringList chunks;
        QList<TransferProgress> reports;
    };
    const Case cases[] = {
        {"a bracketed line with a path",
         {"[ 37%] /sdcard/DCIM/IMG_1.jpg"},
         {report(0.37, "IMG_1.jpg")}},
        {"complete", {"[100%] /sdcard/a.bin"}, {report(1, "a.bin")}},
        {"above 100 is clamped", {"[999%] /sdcard/a.bin"}, {report(1, "a.bin")}},
        {"no percent sign reports nothing", {"/sdcard/a.bin: 1 file pushed."}, {}},
        {"a line split between chunks", {"[ 4", "2%] /sdcard/x.mp4"}, {report(0.42, "x.mp4")}},
        {"the last of several lines wins",
         {"[  5%] /sdcard/x\r[ 17%] /sdcard/x\r[ 60%] /sdcard/y"},
         {report(0.6, "y")}},
        {"a bare percentage has no name", {"45%"}, {report(0.45)}},
        {"a percentage with spaces after it", {"[ 12%]   \n"}, {report(0.12)}},
        {"more than three digits take the last three", {"1234%"}, {report(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(reportsFor(c.chunks), c.reports);
    }
}

// The final line shows that dropping old text does not stop the parser from reading a percentage
// that arrives later.
TEST(ADBTransferProgressParser, keepsOnlyTheRecentTextSoALongStreamStaysSmall) {
    QList<TransferProgress> reports;
    ADBTransferProgressParser parser([&](const TransferProgress& p) { reports.append(p); });
    parser.feed("[ 10%] /sdcard/a");
    parser.feed(QString(300, QLatin1Char('x')));
    // The old percentage scrolled out of the kept text, so the noise reports nothing.
    EXPECT_EQ(reports.size(), 1);
    parser.feed("\r[ 20%] /sdcard/a");
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), report(0.2, "a"));
}
