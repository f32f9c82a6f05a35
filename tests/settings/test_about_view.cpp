// The about and licence sheets over a bundle with and without adb's manifest and notice:
// their labels, the source link, the long notice laid out only where it is seen, and Escape
// closing one sheet at a time.
#include "FakeBundle.h"
#include "SettingsViewTest.h"
#include "platform/AppVersion.h"

#include <QListView>
#include <QTest>

namespace {

const QByteArray manifest = R"({"version": "36.0.0", "revision": "1234",
    "sourceURL": "https://android.googlesource.com/platform/packages/modules/adb",
    "sha256": "00"})";

// A notice of about 160 KB in paragraphs, like the licences of adb and its libraries.
QByteArray longNotice() {
    QByteArray text;
    for (int paragraph = 0; paragraph < 400; ++paragraph) {
        text += "Licensed under the Apache License, Version 2.0 (the \"License\"); paragraph " +
                QByteArray::number(paragraph) + "\n";
        for (int line = 0; line < 5; ++line) {
            text += "you may not use this file except in compliance with the License.\n";
        }
        text += "\n";
    }
    return text + "END OF NOTICES";
}

class AboutSheet : public SettingsViewTest {
protected:
    void openAbout() {
        show(bundle_.path());
        call("openAbout");
        ASSERT_TRUE(views_.waitFor("aboutSheet"));
    }
    void openLicenses() {
        views_.click("licensesButton");
        ASSERT_TRUE(views_.waitFor("licensesSheet"));
    }

    FakeBundle bundle_;
};

TEST_F(AboutSheet, namesTheBundledADBFromItsManifestAndShowsItsNotice) {
    bundle_.writeResource("adb-distribution.json", manifest);
    bundle_.writeResource("adb-NOTICE.txt", longNotice());
    openAbout();
    EXPECT_EQ(views_.text("aboutVersion"), "Version " + displayVersion(bundle_.bundle()));
    EXPECT_EQ(views_.text("aboutADBLabel"), "ADB 36.0.0");
    views_.click("aboutWebsiteLink");
    EXPECT_EQ(pages_.urls(), QList<QUrl>{server_.url("/en/")});
    views_.saveScreenshots("about", "about");

    openLicenses();
    EXPECT_EQ(views_.text("licenseSubtitle"), "Version 36.0.0 (1234) • Apache 2.0");
    EXPECT_FALSE(isOpen("licenseUnavailable"));
    views_.click("sourceCodeLink");
    EXPECT_EQ(pages_.urls().constLast(),
              QUrl("https://android.googlesource.com/platform/packages/modules/adb"));

    // Only the blocks on screen exist; the last one comes when scrolled to.
    QQuickItem* text = views_.find("licenseText");
    ASSERT_NE(text, nullptr);
    const int blockCount = text->property("count").toInt();
    EXPECT_GT(blockCount, 20);
    EXPECT_LT(views_.findAll("licenseTextBlock").size(), blockCount / 3);
    QList<QQuickItem*> blocks = views_.findAll("licenseTextBlock");
    ASSERT_FALSE(blocks.isEmpty());
    EXPECT_TRUE(blocks.constFirst()->property("text").toString().startsWith("Licensed under"));
    EXPECT_TRUE(blocks.constFirst()->property("readOnly").toBool());
    EXPECT_TRUE(blocks.constFirst()->property("selectByMouse").toBool());
    views_.saveScreenshots("about", "licenses");

    QMetaObject::invokeMethod(text, "positionViewAtEnd");
    const auto sawEnd = [this] {
        for (QQuickItem* block : views_.findAll("licenseTextBlock")) {
            if (block->property("text").toString().endsWith("END OF NOTICES"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(sawEnd));

    // Escape closes the licence sheet and leaves the about sheet; the next one closes that.
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("licensesSheet"));
    EXPECT_TRUE(isOpen("aboutSheet"));
    views_.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntilClosed("aboutSheet"));
}

TEST_F(AboutSheet, withoutManifestOrNoticeItSaysSoAndOffersNoSource) {
    openAbout();
    EXPECT_EQ(views_.text("aboutADBLabel"), "Android Debug Bridge (ADB)");
    openLicenses();
    EXPECT_EQ(views_.text("licenseSubtitle"), "Bundled component");
    EXPECT_FALSE(isOpen("sourceCodeLink"));
    EXPECT_EQ(views_.text("licenseUnavailable"), "License text is unavailable");
    views_.saveScreenshots("about", "licenses-unavailable");

    // The Done button closes it as Escape does.
    views_.clickItem(findIn(views_.find("licensesSheet"), "doneButton"));
    ASSERT_TRUE(waitUntilClosed("licensesSheet"));
    EXPECT_TRUE(isOpen("aboutSheet"));
}

} // namespace
