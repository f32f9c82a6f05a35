// The update dialog asked for from the settings and about sheets, answered by the product web
// site on a loopback server: each kind with its texts and buttons, "Later" and Escape storing
// the declined version, "Open Website" and Return opening the site.
#include "SettingsViewTest.h"
#include "platform/AppVersion.h"

#include <QTest>

namespace {

class UpdateDialog : public SettingsViewTest {
protected:
    // Opens a sheet by invoking `open`, clicks its check button and waits for the dialog to
    // appear.
    void checkFrom(const char* open, const QString& button) {
        call(open);
        ASSERT_TRUE(views_.waitFor(button));
        views_.click(button);
        ASSERT_TRUE(views_.waitFor("updateDialog"));
    }
};

TEST_F(UpdateDialog, eachAnswerOfTheSiteBringsItsKindOfDialog) {
    show();
    struct Case {
        const char* name;
        QByteArray manifest;
        int status;
        QString title;
        QString message;
        bool hasCard;
        QString primary;
    };
    // The running application's version: the up-to-date case serves exactly this, and the card
    // lists it before the newer one.
    const QString current = displayVersion();
    const Case cases[] = {
        {"update-available", R"({"version": "99.1", "date": "2024-05-01T12:00:00Z"})", 200,
         "A new version is available",
         "Download the new version from 127.0.0.1 and replace the installed one.", true,
         "Open Website"},
        {"update-up-to-date", "{\"version\": \"" + current.toUtf8() + "\"}", 200,
         "You’re up to date", "Pavrel " + current + " is the latest version.", false, "OK"},
        {"update-failed", "gone", 404, "Couldn’t check for updates",
         "Check your internet connection and try again.", false, "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveManifest(c.manifest, c.status);
        checkFrom("openSettings", "checkForUpdatesButton");
        EXPECT_EQ(views_.text("updateDialogTitle"), c.title);
        EXPECT_EQ(views_.text("updateDialogMessage"), c.message);
        // The version card and Later belong only to the available kind. The other kinds have a
        // single OK button.
        EXPECT_EQ(isOpen("versionCard"), c.hasCard);
        EXPECT_EQ(isOpen("updateLaterButton"), c.hasCard);
        EXPECT_EQ(views_.find("updatePrimaryButton")->property("title"), c.primary);
        if (c.hasCard) {
            QStringList versions;
            for (QQuickItem* item : views_.findAll("versionCardVersion")) {
                versions.append(item->property("text").toString());
            }
            EXPECT_EQ(versions, QStringList({current, "99.1"}));
            // The manifest's date appears on the card as the released line.
            EXPECT_EQ(views_.text("versionCardDetail"), "released May 1, 2024");
        }
        views_.saveScreenshots("update", c.name);
        // The primary button closes each kind, and only the available kind's button opens the
        // site.
        views_.click("updatePrimaryButton");
        ASSERT_TRUE(waitUntilClosed("updateDialog"));
        // The settings sheet it was asked from stays.
        EXPECT_TRUE(isOpen("settingsSheet"));
        // Escape closes the sheet so the next case opens it afresh.
        views_.key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntilClosed("settingsSheet"));
    }
    // Only the newer release's "Open Website" opens the site.
    EXPECT_EQ(pages_.urls(), QList<QUrl>{server_.url("/en/")});
}

TEST_F(UpdateDialog, laterAndEscapeDeclineTheReleaseAndReturnOpensTheSite) {
    show();
    serveManifest(R"({"version": "99.2"})");
    checkFrom("openAbout", "aboutCheckForUpdatesButton");
    // A manifest without a date leaves the card without its detail line.
    EXPECT_FALSE(isOpen("versionCardDetail"));
    views_.click("updateLaterButton");
    ASSERT_TRUE(waitUntilClosed("updateDialog"));
    // Later stores 99.2 as declined and leaves the about sheet open.
    EXPECT_EQ(preferences_.store().text("updateDismissedVersion"), "99.2");
    EXPECT_TRUE(isOpen("aboutSheet"));

    serveManifest(R"({"version": "99.3"})");
    // The check runs again from the still-open about sheet, now offering 99.3.
    views_.click("aboutCheckForUpdatesButton");
    ASSERT_TRUE(views_.waitFor("updateDialog"));
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("updateDialog"));
    EXPECT_EQ(preferences_.store().text("updateDismissedVersion"), "99.3");
    // Escape reached the dialog only.
    EXPECT_TRUE(isOpen("aboutSheet"));

    // Asked checks still show the declined 99.3, and Return takes the primary action and opens the
    // site.
    views_.click("aboutCheckForUpdatesButton");
    ASSERT_TRUE(views_.waitFor("updateDialog"));
    views_.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntilClosed("updateDialog"));
    EXPECT_EQ(pages_.urls(), QList<QUrl>{server_.url("/en/")});
    EXPECT_TRUE(isOpen("aboutSheet"));
}

} // namespace
