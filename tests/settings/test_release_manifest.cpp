// Version order, the release manifest, its date line and the product web site's addresses.
#include "settings/ProductWebsite.h"
#include "settings/ReleaseManifest.h"
#include "settings/UpdateDialog.h"
#include "settings/VersionComparison.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionComparison, comparesNumbersBetweenPointsFromTheLeft) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"2", "1.99", 1},
        {"1.99", "2", -1},
        {"1.2.0", "1.2", 0},
        {"1.2", "1.2.0.0", 0},
        {"1.10", "1.9", 1},
        {"1.42", "1.42", 0},
        {"1.43", "1.42", 1},
        {"1.2beta", "1.0", 0},
        {"2beta", "1", -1},
        {"1..2", "1.2", 0},
        {".1.", "1", 0},
        {"", "0.0", 0},
        {"+3", "2", 1},
        {"-1", "0", -1},
        {"1.-", "1", 0},
        {"1. 2", "1.0", 0},
        {"99999999999999999999", "0", 0},
        {"9223372036854775807", "9223372036854775806", 1},
        {"1.٣", "1.0", 0},
    };
    for (const Case& c : cases) {
        // The streamed pair names the failing row, since one loop carries every case.
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

// A release needs a JSON object whose "version" is a string. A "date" that is absent or null gives
// no date, and extra keys are ignored. A date of another type, a numeric version, a missing
// version, a top-level array, HTML or empty input all give no release.
TEST(ReleaseManifest, decodesVersionAndOptionalDate) {
    struct Case {
        const char* json;
        std::optional<QString> version;
        std::optional<QString> date;
    };
    const Case cases[] = {
        {R"({"version": "1.43", "date": "2024-05-01T12:00:00Z"})", "1.43", "2024-05-01T12:00:00Z"},
        {R"({"version": "1.43"})", "1.43", std::nullopt},
        {R"({"version": "1.43", "date": null, "notes": [1, 2]})", "1.43", std::nullopt},
        {R"({"version": "1.43", "date": 1714564800})", std::nullopt, std::nullopt},
        {R"({"version": 1.43})", std::nullopt, std::nullopt},
        {R"({"date": "2024-05-01T12:00:00Z"})", std::nullopt, std::nullopt},
        {R"(["1.43"])", std::nullopt, std::nullopt},
        {"<html>Not here</html>", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<Release> release = decodeRelease(c.json);
        // Presence is asserted first so that *c.version below is only read when both sides hold a
        // value.
        ASSERT_EQ(release.has_value(), c.version.has_value());
        if (release) {
            EXPECT_EQ(release->version, *c.version);
            EXPECT_EQ(release->date, c.date);
        }
    }
}

// Only a full date and time with seconds and a zone, Z or an offset, gives a line. A date alone,
// fractional seconds, missing seconds, a space in place of the T, a day that does not exist, free
// text or no date at all give nothing.
TEST(ReleaseManifest, theDateLineNeedsAnInternetDateTimeAndFollowsTheInterfaceLanguage) {
    struct Case {
        std::optional<QString> date;
        std::optional<QString> english;
        std::optional<QString> russian;
    };
    const Case cases[] = {
        {"2024-05-01T12:00:00Z", "released May 1, 2024", "от 1 мая 2024 г."},
        {"2024-12-24T12:30:00+02:00", "released December 24, 2024", "от 24 декабря 2024 г."},
        {"2024-05-01", std::nullopt, std::nullopt},
        {"2024-05-01T12:00:00.250Z", std::nullopt, std::nullopt},
        {"2024-05-01T12:00Z", std::nullopt, std::nullopt},
        {"2024-05-01 12:00:00Z", std::nullopt, std::nullopt},
        {"2024-02-30T12:00:00Z", std::nullopt, std::nullopt},
        {"yesterday", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // The line is worked out on each call from the shared manager's current language, so the
    // language is switched before each of the two calls.
    AppLanguageManager& language = AppLanguageManager::shared();
    for (const Case& c : cases) {
        // value_or gives the absent case a readable label in the trace.
        SCOPED_TRACE(c.date.value_or("(none)").toStdString());
        language.setCurrent(AppLanguage::english);
        EXPECT_EQ(releaseDateLine(c.date), c.english);
        language.setCurrent(AppLanguage::russian);
        EXPECT_EQ(releaseDateLine(c.date), c.russian);
    }
}

TEST(ProductWebsite, pagesAndManifestLieOnTheSiteAlsoUnderAPathPrefix) {
    // Unset first so a value from the environment cannot change the default addresses.
    qunsetenv("PAVREL_SITE_URL");
    EXPECT_EQ(releaseManifestURL(), QUrl("https://pavrel.app/downloads/latest.json"));
    EXPECT_EQ(productWebsiteHomePage(AppLanguage::russian), QUrl("https://pavrel.app/ru/"));
    EXPECT_EQ(productWebsiteHomePage(AppLanguage::english), QUrl("https://pavrel.app/en/"));
    EXPECT_EQ(productWebsiteDomain(), "pavrel.app");

    // The override's path is kept as a prefix: with the trailing slash, "downloads/latest.json"
    // and "en/" land under "/mirror/".
    qputenv("PAVREL_SITE_URL", "http://127.0.0.1:8080/mirror/");
    EXPECT_EQ(releaseManifestURL(), QUrl("http://127.0.0.1:8080/mirror/downloads/latest.json"));
    EXPECT_EQ(productWebsiteHomePage(AppLanguage::english),
              QUrl("http://127.0.0.1:8080/mirror/en/"));
    // Unset again so later tests in the process see the default site.
    qunsetenv("PAVREL_SITE_URL");
}

TEST(UpdateDialogTexts, titlesAndMessagesByKind) {
    // The available message names the site's domain, so the default site must be in force for
    // "pavrel.app" to appear in it.
    qunsetenv("PAVREL_SITE_URL");
    struct Case {
        UpdateDialogKind kind;
        BilingualText title;
        BilingualText message;
    };
    // Each BilingualText lists the Russian text first, then the English. The up-to-date message
    // carries the installed version, while the available one names neither version.
    const Case cases[] = {
        {UpdateDialogKind::available("1.43", std::nullopt, "1.42"),
         {"Доступна новая версия", "A new version is available"},
         {"Скачайте новую версию на сайте pavrel.app и замените ею установленную.",
          "Download the new version from pavrel.app and replace the installed one."}},
        {UpdateDialogKind::upToDate("1.42"),
         {"У вас последняя версия", "You’re up to date"},
         {"Pavrel 1.42 — самая новая версия.", "Pavrel 1.42 is the latest version."}},
        {UpdateDialogKind::failed(),
         {"Не удалось проверить обновления", "Couldn’t check for updates"},
         {"Проверьте подключение к интернету и попробуйте ещё раз.",
          "Check your internet connection and try again."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(updateDialogTitle(c.kind), c.title);
        EXPECT_EQ(updateDialogMessage(c.kind), c.message);
    }
}

} // namespace
