// The shared pieces as a person sees them: the device card's chips by battery level and
// storage, the connection badge's lines, the primary button's busy and disabled states, the
// sheet footer's keys and the error banner's close button.
#include "QmlViewHarness.h"
#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"
#include "platform/Formatting.h"
#include "platform/FreshPreferences.h"
#include "platform/SymbolIcons.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Imports the statically linked QML plugins so that the gallery's module imports resolve.
Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)

namespace {

// One window with every component under test, each found by its objectName. The counters rise on
// the components' signals, and the tests read them as properties of the root. "card" has full info
// and "emptyCard" has none; both hold chips of the same names.
const QByteArray gallery = R"(
import QtQuick
import QtQuick.Window
import Pavrel.Interface
import Pavrel.Ui

Window {
    width: 760
    height: 420
    color: Theme.palette.windowBackground

    property int doneCount: 0
    property int dismissCount: 0
    property int primaryCount: 0

    Column {
        x: 24; y: 24
        spacing: 18
        Row {
            spacing: 12
            ConnectionStatusView { objectName: "badge"; isConnected: true; deviceName: "Pixel 7"; connectionMethod: "usb" }
            ConnectionStatusView { objectName: "lostBadge"; isConnected: false; deviceName: "Pixel 7" }
        }
        DeviceInfoView {
            objectName: "card"
            info: ({ model: "Pixel 7", androidVersion: "14", batteryLevel: 76, isCharging: false,
                     freeStorage: 51200000000, totalStorage: 128000000000 })
        }
        DeviceInfoView { objectName: "emptyCard" }
        Row {
            spacing: 12
            PrimaryButton { objectName: "primary"; width: 200; title: "Add device"; symbol: "wifi"; onClicked: primaryCount++ }
            PrimaryButton { objectName: "busyPrimary"; width: 200; title: "Add device"; isLoading: true; onClicked: primaryCount++ }
            PrimaryButton { objectName: "disabledPrimary"; width: 200; title: "Add device"; isDisabled: true; onClicked: primaryCount++ }
        }
        TopErrorBanner { objectName: "banner"; width: 560; message: "Device not found"; onDismiss: dismissCount++ }
        SheetFooter { objectName: "footer"; width: 560; onDone: doneCount++ }
    }
}
)";

// preferences_ is declared before views_, so it is built before the views load and destroyed after
// they are gone.
class SharedComponents : public testing::Test {
protected:
    void SetUp() override {
        // Set before loading and before every test, so the English strings and light palette
        // colours that the tests expect hold even after a test that switched to Russian.
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        AppThemeManager::shared().setCurrent(AppTheme::light);
        ASSERT_TRUE(views_.loadDocument(gallery));
    }

    // The two cards carry chips with the same names, so only the one whose direct parent is the
    // named card counts. A chip nested deeper than that gives nullptr.
    QQuickItem* chip(const char* card, const char* chipName) {
        QQuickItem* cardItem = views_.find(QString::fromLatin1(card));
        for (QQuickItem* item : views_.findAll(QString::fromLatin1(chipName))) {
            if (item->parentItem() == cardItem)
                return item;
        }
        return nullptr;
    }

    // A depth-first search over visual children that includes the parent itself and returns the
    // first match, or nullptr.
    static QQuickItem* child(QQuickItem* parent, const char* objectName) {
        if (parent->objectName() == QLatin1String(objectName))
            return parent;
        for (QQuickItem* item : parent->childItems()) {
            if (QQuickItem* found = child(item, objectName))
                return found;
        }
        return nullptr;
    }

    FreshPreferences preferences_;
    QmlViewHarness views_;
};

TEST_F(SharedComponents, batteryChipPicksSymbolAndTintByLevelBeforeCharging) {
    struct Case {
        QVariant level;
        bool charging;
        const char* symbol;
        // A pointer to a ThemePalette member, read from ThemePalette::light() because SetUp picked
        // the light theme.
        QColor ThemePalette::*tint;
    };
    // The steps as traced here: 76 gives the full symbol; 75 to 51 give three quarters; 50 to 26
    // give half; 25 to 11 give a quarter in the warning tint; 10 gives empty in the disconnected
    // tint. Charging at 40 shows the bolt in the connected tint.
    const Case cases[] = {
        {76, false, "battery.100percent", &ThemePalette::connected},
        {75, false, "battery.75percent", &ThemePalette::connected},
        {51, false, "battery.75percent", &ThemePalette::connected},
        {50, false, "battery.50percent", &ThemePalette::connected},
        {26, false, "battery.50percent", &ThemePalette::connected},
        {25, false, "battery.25percent", &ThemePalette::warning},
        {11, false, "battery.25percent", &ThemePalette::warning},
        {10, false, "battery.0percent", &ThemePalette::disconnected},
        {40, true, "battery.100percent.bolt", &ThemePalette::connected},
        // Without a level the charging symbol never shows.
        {QVariant(), true, "battery.0percent", &ThemePalette::textSecondary},
    };
    QQuickItem* card = views_.find(QStringLiteral("card"));
    QQuickItem* battery = chip("card", "batteryChip");
    ASSERT_NE(battery, nullptr);
    for (const Case& c : cases) {
        // Each pass replaces the whole info map, so nothing from the previous case is left. The
        // chip is read straight after, so the bindings must update at once.
        card->setProperty("info", QVariantMap{{"model", "Pixel"},
                                              {"androidVersion", "14"},
                                              {"batteryLevel", c.level},
                                              {"isCharging", c.charging}});
        QQuickItem* symbol = child(battery, "chipSymbol");
        EXPECT_EQ(symbol->property("source").toUrl(), iconSource(QString::fromLatin1(c.symbol)))
            << c.level.toString().toStdString();
        EXPECT_EQ(symbol->property("color").value<QColor>(), ThemePalette::light().*c.tint)
            << c.level.toString().toStdString();
        EXPECT_EQ(child(battery, "chipValue")->property("text").toString(),
                  c.level.isValid() ? c.level.toString() + "%" : QStringLiteral("—"));
        // The detail reads "Charging" whenever the flag is set, even without a level, and a single
        // space otherwise.
        EXPECT_EQ(child(battery, "chipDetail")->property("text").toString(),
                  c.charging ? QStringLiteral("Charging") : QStringLiteral(" "));
    }
}

TEST_F(SharedComponents, storageChipShowsThePercentageOnlyForAPositiveTotal) {
    struct Case {
        QVariant free;
        QVariant total;
        QString value;
        QString detail;
    };
    // Sizes go through the app's own formatter, so the expected text does not fix any unit or
    // rounding.
    const auto size = [](qint64 bytes) { return formatByteCount(bytes); };
    // 51,200,000,000 free of 128,000,000,000 gives 40%. A zero total drops the percentage, a
    // missing free value shows a dash, and a missing total leaves only "total".
    const Case cases[] = {
        {QVariant(51'200'000'000.0), QVariant(128'000'000'000.0), size(51'200'000'000) + " free",
         "of " + size(128'000'000'000) + " total • 40%"},
        {QVariant(0.0), QVariant(0.0), size(0) + " free", "of " + size(0) + " total"},
        {QVariant(), QVariant(64'000'000'000.0), "—", "of " + size(64'000'000'000) + " total"},
        {QVariant(1000.0), QVariant(), size(1000) + " free", "total"},
    };
    QQuickItem* card = views_.find(QStringLiteral("card"));
    QQuickItem* storage = chip("card", "storageChip");
    ASSERT_NE(storage, nullptr);
    for (const Case& c : cases) {
        card->setProperty("info", QVariantMap{{"model", "Pixel"},
                                              {"androidVersion", "14"},
                                              {"freeStorage", c.free},
                                              {"totalStorage", c.total}});
        EXPECT_EQ(child(storage, "chipValue")->property("text").toString(), c.value);
        EXPECT_EQ(child(storage, "chipDetail")->property("text").toString(), c.detail);
    }
    // Only the language changes the wording here: 1000 free of 4000 gives 25%.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    card->setProperty("info", QVariantMap{{"freeStorage", 1000.0}, {"totalStorage", 4000.0}});
    EXPECT_EQ(child(storage, "chipDetail")->property("text").toString(),
              QString::fromUtf8("из ") + formatByteCount(4000) + QString::fromUtf8(" всего • 25%"));
    // The longest detail a phone gives still shows its percentage.
    card->setProperty("info", QVariantMap{{"freeStorage", 81'820'000'000.0},
                                          {"totalStorage", 270'550'000'000.0}});
    // Waits for layout so that `truncated` reflects the width of the new text.
    ASSERT_TRUE(views_.waitForLayout());
    EXPECT_FALSE(child(storage, "chipDetail")->property("truncated").toBool())
        << child(storage, "chipDetail")->property("text").toString().toStdString();
}

// emptyCard never receives info. All three values show a dash, and the storage detail matches the
// missing-total case.
TEST_F(SharedComponents, cardWithoutInfoShowsDashesInEveryValue) {
    for (const char* name : {"deviceChip", "batteryChip", "storageChip"}) {
        QQuickItem* item = chip("emptyCard", name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(child(item, "chipValue")->property("text").toString(), QStringLiteral("—"))
            << name;
    }
    EXPECT_EQ(child(chip("emptyCard", "storageChip"), "chipDetail")->property("text").toString(),
              QStringLiteral("total"));
}

TEST_F(SharedComponents, badgeNamesTheMethodAndTheDeviceOnlyWhileConnected) {
    struct Case {
        bool connected;
        const char* method;
        QString english;
        QString russian;
    };
    // The Wi-Fi titles use the non-breaking hyphen U+2011 and must match it exactly. An empty
    // method gives the bare title, and a disconnected badge ignores its method.
    const Case cases[] = {
        {true, "usb", "Connected: USB", QString::fromUtf8("Подключено: По кабелю")},
        {true, "wifi", QString::fromUtf8("Connected: Wi\u2011Fi"),
         QString::fromUtf8("Подключено: По Wi\u2011Fi")},
        {true, "", "Connected", QString::fromUtf8("Подключено")},
        {false, "usb", "Disconnected", QString::fromUtf8("Нет подключения")},
    };
    QQuickItem* badge = views_.find(QStringLiteral("badge"));
    for (const Case& c : cases) {
        badge->setProperty("isConnected", c.connected);
        badge->setProperty("connectionMethod", QString::fromLatin1(c.method));
        // The language is switched after the properties, so the title has to follow a language
        // change as well as a property change. Each case starts back in English.
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        EXPECT_EQ(child(badge, "statusTitle")->property("text").toString(), c.english);
        AppLanguageManager::shared().setCurrent(AppLanguage::russian);
        EXPECT_EQ(child(badge, "statusTitle")->property("text").toString(), c.russian);
        // The device name line shows only while connected, and the dot takes the light palette's
        // connected or disconnected colour.
        EXPECT_EQ(child(badge, "statusDeviceName")->isVisible(), c.connected);
        EXPECT_EQ(child(badge, "statusDot")->property("color").value<QColor>(),
                  c.connected ? ThemePalette::light().connected
                              : ThemePalette::light().disconnected);
    }
}

TEST_F(SharedComponents, primaryButtonIgnoresClicksWhileBusyOrDisabled) {
    QObject* root = views_.window();
    views_.click(QStringLiteral("busyPrimary"));
    views_.click(QStringLiteral("disabledPrimary"));
    EXPECT_EQ(root->property("primaryCount").toInt(), 0);
    // Only busyPrimary has isLoading set in the gallery.
    EXPECT_NE(views_.find(QStringLiteral("primaryButtonSpinner")), nullptr);
    // The same click path on the enabled button counts once, so the zero above comes from the busy
    // and disabled states.
    views_.click(QStringLiteral("primary"));
    EXPECT_EQ(root->property("primaryCount").toInt(), 1);
}

TEST_F(SharedComponents, footerDoneAnswersItsButtonReturnAndEscape) {
    QObject* root = views_.window();
    views_.click(QStringLiteral("doneButton"));
    views_.key(Qt::Key_Return);
    views_.key(Qt::Key_Escape);
    // The Done button, Return and Escape each emit done once, giving 3; keys go through the
    // harness to the window.
    EXPECT_EQ(root->property("doneCount").toInt(), 3);
    views_.click(QStringLiteral("errorBannerClose"));
    EXPECT_EQ(root->property("dismissCount").toInt(), 1);
}

// Saves the gallery's screenshots under "ui" as "shared-components" and asserts nothing.
TEST_F(SharedComponents, galleryScreenshots) {
    views_.saveScreenshots(QStringLiteral("ui"), QStringLiteral("shared-components"));
}

} // namespace
