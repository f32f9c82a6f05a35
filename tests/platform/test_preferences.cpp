// The typed preferences store: values keep their types on disk and back, typed readers
// refuse other types, and a fresh store stands in for the user's.
#include "LocalTestFiles.h"
#include "platform/FreshPreferences.h"
#include "platform/Preferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the file's top-level JSON object. A failed open is a test failure. Content that does not
// parse, or is not an object, gives an empty object, so every value() lookup on it is undefined.
QJsonObject storedObject(const QString& filePath) {
    QFile file(filePath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// One kind of value: how to store it, and what each reader must then give.
struct StoredKind {
    const char* name;
    // Stores this kind's sample value under the given key through the matching typed setter.
    std::function<void(Preferences&, const QString&)> write;
    // Checks the raw JSON value found on disk: its JSON type and, for most kinds, the sample value
    // itself.
    std::function<bool(const QJsonValue&)> storedAsJson;
};

// The milliseconds (250) and the UTC zone make a round trip through disk prove that sub-second
// precision and the zone survive.
const QDateTime installDate(QDate(2024, 3, 9), QTime(14, 5, 7, 250), Qt::UTC);

// Each kind's name must match the strings in expectOnlyItsOwnReaderAnswers, which picks its
// expected values by name.
const StoredKind storedKinds[] = {
    {"boolean", [](Preferences& p, const QString& k) { p.setBoolean(k, true); },
     [](const QJsonValue& v) { return v.isBool() && v.toBool(); }},
    {"integer", [](Preferences& p, const QString& k) { p.setInteger(k, 1024); },
     [](const QJsonValue& v) { return v.isDouble() && v.toInteger() == 1024; }},
    {"number", [](Preferences& p, const QString& k) { p.setNumber(k, 0.85); },
     [](const QJsonValue& v) { return v.isDouble() && v.toDouble() == 0.85; }},
    {"text", [](Preferences& p, const QString& k) { p.setText(k, QStringLiteral("english")); },
     [](const QJsonValue& v) { return v.isString() && v.toString() == "english"; }},
    {"textArray",
     [](Preferences& p, const QString& k) {
         // The second path contains Cyrillic, so the round trip also covers non-ASCII text in the
         // file.
         p.setTextArray(k, {QStringLiteral("/sdcard/DCIM"), QStringLiteral("/sdcard/Фото")});
     },
     [](const QJsonValue& v) { return v.isArray() && v.toArray().size() == 2; }},
    {"date", [](Preferences& p, const QString& k) { p.setDate(k, installDate); },
     [](const QJsonValue& v) { return v.isObject(); }},
};

// One result from each typed reader for the same key. An empty optional means that reader declined
// the stored value.
struct Readings {
    std::optional<bool> boolean;
    std::optional<qint64> integer;
    std::optional<double> number;
    std::optional<QString> text;
    std::optional<QStringList> textArray;
    std::optional<QDateTime> date;
};

Readings readAll(const Preferences& store, const QString& key) {
    return {store.boolean(key), store.integer(key),   store.number(key),
            store.text(key),    store.textArray(key), store.date(key)};
}

// Only the reader for the written kind answers, with its sample value. The one overlap is the
// number reader: it answers both for an integer (1024 read as 1024.0) and for a number (0.85),
// while the integer reader declines 0.85.
void expectOnlyItsOwnReaderAnswers(const char* kind, const Readings& r) {
    const std::string name = kind;
    EXPECT_EQ(r.boolean, name == "boolean" ? std::optional(true) : std::nullopt);
    // An integer is also a number; nothing else is either.
    EXPECT_EQ(r.integer, name == "integer" ? std::optional<qint64>(1024) : std::nullopt);
    if (name == "integer")
        EXPECT_EQ(r.number, std::optional(1024.0));
    else if (name == "number")
        EXPECT_EQ(r.number, std::optional(0.85));
    else
        EXPECT_EQ(r.number, std::nullopt);
    EXPECT_EQ(r.text, name == "text" ? std::optional(QStringLiteral("english")) : std::nullopt);
    EXPECT_EQ(r.textArray, name == "textArray"
                               ? std::optional(QStringList{"/sdcard/DCIM", "/sdcard/Фото"})
                               : std::nullopt);
    EXPECT_EQ(r.date, name == "date" ? std::optional(installDate) : std::nullopt);
}

} // namespace

// Each kind is checked three ways: in the store that wrote it, as raw JSON in the file, and
// through a new store opened on the same path. The "nested" folder does not exist beforehand, so
// the store must create missing parents.
TEST(Preferences, eachKindRoundTripsWithItsTypeInMemoryOnDiskAndInANewStore) {
    for (const StoredKind& kind : storedKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir directory;
        const QString path = directory.filePath("nested/preferences.json");
        {
            // The writing store lives in its own block, so it is destroyed before the file is
            // inspected and reopened. The second half therefore sees only what reached disk.
            Preferences store(path);
            kind.write(store, QStringLiteral("key"));
            expectOnlyItsOwnReaderAnswers(kind.name, readAll(store, QStringLiteral("key")));
        }
        EXPECT_TRUE(kind.storedAsJson(storedObject(path).value("key")));
        const Preferences reopened(path);
        expectOnlyItsOwnReaderAnswers(kind.name, readAll(reopened, QStringLiteral("key")));
    }
}

// A fresh store holds no keys: contains is false and every reader gives no value.
TEST(Preferences, missingKeyGivesNoValueToEveryReader) {
    FreshPreferences fresh;
    const Readings r = readAll(fresh.store(), QStringLiteral("thumbnailCacheLimitMB"));
    EXPECT_FALSE(fresh.store().contains(QStringLiteral("thumbnailCacheLimitMB")));
    EXPECT_FALSE(r.boolean || r.integer || r.number || r.text || r.textArray || r.date);
}

// No save call or store destruction happens here, so the file must reflect each setter and each
// remove as soon as it returns. A remove deletes only the named key.
TEST(Preferences, writesReachTheFileAtOnceAndRemoveDeletes) {
    FreshPreferences fresh;
    fresh.store().setBoolean(QStringLiteral("legacyAppCleanupPrompted"), true);
    fresh.store().setText(QStringLiteral("analyticsInstallID"), QStringLiteral("retired"));
    EXPECT_TRUE(storedObject(fresh.filePath()).value("legacyAppCleanupPrompted").isBool());

    fresh.store().remove(QStringLiteral("analyticsInstallID"));
    EXPECT_FALSE(fresh.store().contains(QStringLiteral("analyticsInstallID")));
    EXPECT_FALSE(storedObject(fresh.filePath()).contains("analyticsInstallID"));
    EXPECT_TRUE(storedObject(fresh.filePath()).contains("legacyAppCleanupPrompted"));
}

// These files are written directly, bypassing the setters, to pin down how each reader interprets
// plain JSON types.
TEST(Preferences, handWrittenFileReadsWithJsonTypes) {
    struct Case {
        const char* json;
        std::function<void(const Preferences&)> check;
    };
    const Case cases[] = {
        // A whole number written with a fraction is still an integer; 300.5 is not.
        {R"({"k": 3.0})", [](const Preferences& p) { EXPECT_EQ(p.integer("k"), 3); }},
        {R"({"k": 300.5})", [](const Preferences& p) { EXPECT_EQ(p.integer("k"), std::nullopt); }},
        // A text "true" is not a Boolean.
        {R"({"k": "true"})", [](const Preferences& p) { EXPECT_EQ(p.boolean("k"), std::nullopt); }},
        // One non-text element makes the whole array unreadable as texts.
        {R"({"k": ["/sdcard", 5]})",
         [](const Preferences& p) { EXPECT_EQ(p.textArray("k"), std::nullopt); }},
        {R"({"k": []})", [](const Preferences& p) { EXPECT_EQ(p.textArray("k"), QStringList()); }},
        {R"({"k": {"$date": "not a date"}})",
         [](const Preferences& p) { EXPECT_EQ(p.date("k"), std::nullopt); }},
        {R"({"k": null})", [](const Preferences& p) { EXPECT_EQ(p.text("k"), std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        QTemporaryDir directory;
        const QString path = directory.filePath("preferences.json");
        writeFile(path, c.json);
        // Each case builds its own temporary store on the file and reads only the key "k".
        c.check(Preferences(path));
    }
}

TEST(Preferences, unreadableFileGivesNoValuesAndNoCrash) {
    for (const QByteArray& content :
         {QByteArray("{not json"), QByteArray("[1, 2]"), QByteArray("\xff\xfe garbage", 11)}) {
        SCOPED_TRACE(content.toStdString());
        QTemporaryDir directory;
        const QString path = directory.filePath("preferences.json");
        writeFile(path, content);
        Preferences store(path);
        EXPECT_FALSE(store.contains(QStringLiteral("selectedAppLanguage")));
        store.setText(QStringLiteral("selectedAppLanguage"), QStringLiteral("english"));
        EXPECT_EQ(store.text(QStringLiteral("selectedAppLanguage")), QStringLiteral("english"));
        // The next write replaces the unreadable file, so the choice survives a restart.
        EXPECT_EQ(storedObject(path).value("selectedAppLanguage").toString(), "english");
    }
}

TEST(Preferences, unwritableLocationKeepsValuesForTheRun) {
    QTemporaryDir directory;
    // A plain file named "occupied" sits where the store's folder must go, so the store can never
    // write its file. Values that are set must still be readable from memory for the rest of the
    // run.
    writeFile(directory.filePath("occupied"), "a file where a folder should be");
    Preferences store(directory.filePath("occupied/preferences.json"));
    store.setBoolean(QStringLiteral("thumbnailPreloadingEnabled"), false);
    EXPECT_EQ(store.boolean(QStringLiteral("thumbnailPreloadingEnabled")), false);
}

// FreshPreferences behaves like a stack. While it lives, it replaces Preferences::standard(); an
// inner one hides the outer's values; and each destruction brings back the store that was standard
// before it.
TEST(Preferences, freshStoreStandsInForTheStandardOneAndNests) {
    Preferences* const user = &Preferences::standard();
    {
        FreshPreferences outer;
        EXPECT_EQ(&Preferences::standard(), &outer.store());
        Preferences::standard().setText(QStringLiteral("selectedAppTheme"), QStringLiteral("dark"));
        {
            FreshPreferences inner;
            EXPECT_EQ(&Preferences::standard(), &inner.store());
            EXPECT_FALSE(Preferences::standard().contains(QStringLiteral("selectedAppTheme")));
        }
        EXPECT_EQ(Preferences::standard().text(QStringLiteral("selectedAppTheme")),
                  QStringLiteral("dark"));
    }
    // Pointer identity: the user's own store object is back, not an equal copy.
    EXPECT_EQ(&Preferences::standard(), user);
}

// With XDG_CONFIG_HOME set, the standard path is that folder plus
// "app.pavrel.Pavrel/preferences.json". The check uses EXPECT, not ASSERT, so the previous value
// is always restored, or the variable unset, for the tests that follow.
TEST(Preferences, standardFileHonoursXdgConfigHome) {
    QTemporaryDir configuration;
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
    EXPECT_EQ(Preferences::standardFilePath(),
              configuration.filePath("app.pavrel.Pavrel/preferences.json"));
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
