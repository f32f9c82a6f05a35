// The bundled licence notice: read whole as UTF-8 or not at all, and cut into blocks that give
// the text back unchanged.
#include "FakeBundle.h"
#include "settings/LicenseText.h"

#include <gtest/gtest.h>

namespace {

TEST(LicenseText, readsTheNoticeOnlyWhenItIsThereAndValidUTF8) {
    FakeBundle bundle;
    // A fresh bundle has no notice, so the result is nullopt.
    EXPECT_EQ(readLicenseText(bundle.bundle()), std::nullopt);

    bundle.writeResource("adb-NOTICE.txt", "Copyright © The Android Open Source Project\n");
    EXPECT_EQ(readLicenseText(bundle.bundle()),
              QString::fromUtf8("Copyright © The Android Open Source Project\n"));

    // Latin-1 bytes are not the notice's text: better no text than a garbled one.
    bundle.writeResource("adb-NOTICE.txt", "Copyright \xa9 2008\n");
    EXPECT_EQ(readLicenseText(bundle.bundle()), std::nullopt);
}

// Joins with line feeds and no trailing one: lines(3, "x") is "x0\nx1\nx2".
QString lines(int count, const QString& prefix) {
    QStringList result;
    for (int i = 0; i < count; ++i) {
        result.append(prefix + QString::number(i));
    }
    return result.join('\n');
}

TEST(LicenseText, blocksEndAtParagraphsOrTheirLimitAndJoinBackToTheText) {
    struct Case {
        const char* reason;
        QString text;
        QList<int> blockLineCounts;
    };
    const Case cases[] = {
        {"empty", "", {1}},
        {"short paragraph", "a\nb", {2}},
        {"trailing line feed kept", "a\nb\n", {3}},
        {"blank line before the preferred size does not end a block",
         lines(2, "x") + "\n\n" + lines(2, "y"),
         {5}},
        {"blank line after the preferred size ends the block",
         lines(4, "x") + "\n\n" + lines(3, "y"),
         {5, 3}},
        {"a paragraph longer than the limit is cut", lines(13, "z"), {6, 6, 1}},
        {"cut exactly at the end leaves no empty block", lines(12, "z"), {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A preferred size of 4 lines and a limit of 6, which the case names refer to.
        const QStringList blocks = licenseTextBlocks(c.text, 4, 6);
        QList<int> counts;
        for (const QString& block : blocks) {
            // Lines = line feeds + 1, so an empty block counts 1 and "a\nb\n" counts 3.
            counts.append(int(block.count('\n')) + 1);
        }
        EXPECT_EQ(counts, c.blockLineCounts);
        // Blocks joined with '\n' must give back the exact text, so the line feed between two
        // blocks lives in neither.
        EXPECT_EQ(blocks.join('\n'), c.text);
    }
}

} // namespace
