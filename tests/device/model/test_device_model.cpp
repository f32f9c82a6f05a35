// The device vocabulary: state words, symbols, derived texts and the bilingual error texts.
#include "device/model/AndroidDevice.h"
#include "device/model/ConnectionMethod.h"
#include "device/model/DeviceFile.h"
#include "device/model/DeviceInfo.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/model/SearchPattern.h"
#include "device/model/StorageLocation.h"
#include "interface/AppLanguageManager.h"
#include "platform/Formatting.h"
#include "platform/FreshPreferences.h"
#include "platform/HostNaming.h"

#include <gtest/gtest.h>

namespace {

// Every test that reads a text picks the language itself, on a store of its own.
class InterfaceLanguage : public ::testing::Test {
protected:
    // The manager is shared by the whole process, so a test that reads text sets the language
    // itself rather than relying on whatever an earlier test left behind.
    void use(AppLanguage language) { AppLanguageManager::shared().setCurrent(language); }
    void TearDown() override { setHostNaming(platformHostNaming); }

    FreshPreferences preferences;
    // Captured when the fixture is built, before the test body calls setHostNaming, so TearDown
    // puts back the naming the process had and later tests see the platform's own naming.
    const HostNaming platformHostNaming = hostNaming();
};

} // namespace

// The match is exact and case-sensitive: "Device" and the empty word fall to unknown, as do
// listing words with no state of their own such as recovery and sideload. The last line checks the
// way back, from connected to "device".
TEST(AndroidDeviceState, readsTheStateWordsOfTheListing) {
    struct Case {
        const char* word;
        AndroidDevice::State state;
    };
    const Case cases[] = {
        {"device", AndroidDevice::State::connected},
        {"unauthorized", AndroidDevice::State::unauthorized},
        {"offline", AndroidDevice::State::offline},
        {"unknown", AndroidDevice::State::unknown},
        {"recovery", AndroidDevice::State::unknown},
        {"sideload", AndroidDevice::State::unknown},
        {"Device", AndroidDevice::State::unknown},
        {"", AndroidDevice::State::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(androidDeviceState(QString::fromUtf8(c.word)), c.state);
    }
    EXPECT_EQ(rawValue(AndroidDevice::State::connected), "device");
}

// Changing only state, or only connectionMethod, on an otherwise equal copy must make the two
// unequal.
TEST(AndroidDeviceEquality, comparesAllFourFields) {
    const AndroidDevice device{"SER1", "Pixel 7", AndroidDevice::State::connected,
                               ConnectionMethod::usb};
    AndroidDevice other = device;
    EXPECT_EQ(device, other);
    other.state = AndroidDevice::State::offline;
    EXPECT_NE(device, other);
    other = device;
    other.connectionMethod = ConnectionMethod::wifi;
    EXPECT_NE(device, other);
}

// The directory flag is checked before any extension. Only the lower-cased part after the last dot
// of the last component counts. So "archive.TAR.GZ" is read as gz and falls to the generic symbol,
// and the dot in the parent folder "photos.d" is ignored.
TEST(DeviceFileSymbol, followsTheLowerCasedExtension) {
    struct Case {
        const char* path;
        bool isDirectory;
        const char* symbol;
    };
    const Case cases[] = {
        {"/sdcard/DCIM", true, "folder.fill"},
        // A folder wins over an extension that names a photo.
        {"/sdcard/shots.jpg", true, "folder.fill"},
        {"/sdcard/IMG.JPG", false, "photo.fill"},
        {"/sdcard/a.heic", false, "photo.fill"},
        {"/sdcard/raw.DNG", false, "photo.fill"},
        {"/sdcard/clip.mkv", false, "film.fill"},
        {"/sdcard/song.M4A", false, "music.note"},
        {"/sdcard/paper.pdf", false, "doc.richtext.fill"},
        {"/sdcard/backup.7z", false, "archivebox.fill"},
        {"/sdcard/archive.TAR.GZ", false, "doc.fill"},
        {"/sdcard/README", false, "doc.fill"},
        // A leading dot marks a hidden name, not an extension.
        {"/sdcard/.jpg", false, "doc.fill"},
        {"/sdcard/photos.d/notes", false, "doc.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DeviceFile file;
        file.path = QString::fromUtf8(c.path);
        file.isDirectory = c.isDirectory;
        EXPECT_EQ(file.symbolName(), QString::fromUtf8(c.symbol));
    }
}

// The final inequality stops the second check from passing by chance if the formatter itself
// returned the dash.
TEST(DeviceFileModificationText, isADashWithoutATimeAndTheSystemStyleWithOne) {
    DeviceFile file;
    EXPECT_EQ(file.modificationText(), QString::fromUtf8("—"));
    file.modifiedAt = QDateTime::fromSecsSinceEpoch(1'717'334'400);
    EXPECT_EQ(file.modificationText(), formatAbbreviatedDateTime(*file.modifiedAt));
    EXPECT_NE(file.modificationText(), QString::fromUtf8("—"));
}

// The id stays the same when the size changes, so identity rests on the path while equality covers
// every field. An unknown size is not equal to a known one, and a file and its copy must hash
// alike.
TEST(DeviceFileEquality, usesAllFiveFieldsAndThePathAsIdentity) {
    const DeviceFile file{"a.jpg", "/sdcard/a.jpg", false, 10, QDateTime::fromSecsSinceEpoch(100)};
    DeviceFile resized = file;
    resized.size = 11;
    EXPECT_NE(file, resized);
    EXPECT_EQ(file.id(), resized.id());
    DeviceFile unknownSize = file;
    unknownSize.size.reset();
    EXPECT_NE(file, unknownSize);
    EXPECT_EQ(qHash(file), qHash(DeviceFile(file)));
}

// Without * or ? the pattern is plain text found anywhere in the name, ignoring case, so an empty
// pattern matches every name. With either one it becomes a glob over the whole name in which only
// * and ? are special. So "photo*" fails on "my photo" because the start must match, "[ab]*" needs
// the literal bracket text at the start, and regex characters such as \d and + stay literal. ?
// stands for exactly one character, and both wildcards match a newline.
TEST(SearchPattern, findsTextAnywhereOrGlobsTheWholeNameIgnoringCase) {
    struct Case {
        QString pattern;
        QString name;
        bool matches;
    };
    const Case cases[] = {
        {"photo", "My PHOTO.jpg", true},
        {"photo", "phot.jpg", false},
        {"", "anything", true},
        {"фото", "ФОТО с дачи", true},
        {"*.jpg", "a.JPG", true},
        {"*.jpg", "a.jpg.txt", false},
        {"photo*", "my photo", false},
        {"?.jpg", "ф.jpg", true},
        {"?.jpg", "ab.jpg", false},
        {"😀?", "😀x", true},
        {"[a]", "x[a]y", true},
        {"[a]", "a", false},
        {"[ab]*", "a.txt", false},
        {"a.c", "abc", false},
        {"a+b", "a+b", true},
        {"\\d", "\\d", true},
        {"\\d", "5", false},
        {"(x|y)*", "(x|y).txt", true},
        {"*", "line\nfeed", true},
        {"a?b", "a\nb", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchPattern(c.pattern).matches(c.name), c.matches)
            << c.pattern.toStdString() << " on " << c.name.toStdString();
    }
    // Brackets alone do not make a pattern a glob; a question mark does.
    EXPECT_TRUE(SearchPattern("a?").isGlob());
    EXPECT_FALSE(SearchPattern("a[b]").isGlob());
}

// The phone is asked for names in each case of a character beyond ASCII: every character the
// rule matches for one must be among its variants, or the phone would leave such names out.
TEST(SearchPattern, caselessVariantsHoldEveryCharacterTheRuleMatches) {
    // Latin, Greek, Cyrillic and Armenian, their extensions, and the letterlike symbols.
    QString candidates;
    // Each pair is a half-open range with the last value excluded, and every code point in it is
    // added as its own one-character candidate.
    for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x20, 0x590},
                                      {0x1c80, 0x1c90},
                                      {0x1e00, 0x2000},
                                      {0x2100, 0x2150}}) {
        for (char32_t character = first; character < last; ++character) {
            candidates += QString::fromUcs4(&character, 1);
        }
    }
    // These lie beyond the basic plane, so fromUcs4 builds each one as a surrogate pair and the
    // check covers characters of two UTF-16 units.
    for (const char32_t extra : {U'\U0001E900', U'\U0001E922', U'\U00010400', U'\U00010428'}) {
        candidates += QString::fromUcs4(&extra, 1);
    }
    // The texts are the hand list plus two whole ranges and two characters beyond the basic plane.
    // toUcs4 below yields code points, so a surrogate pair counts as one text.
    QString texts = QStringLiteral("abkszKSIi0_ÅåßẞſΣσςθϑΐΰİıµМДдвоэёЁ");
    for (char32_t character = 0x400; character < 0x530; ++character) {
        texts += QString::fromUcs4(&character, 1);
    }
    for (char32_t character = 0x1c80; character < 0x1c89; ++character) {
        texts += QString::fromUcs4(&character, 1);
    }
    texts += QString::fromUcs4(U"\U0001E900\U00010400");
    for (const char32_t text : texts.toUcs4()) {
        const QList<char32_t> variants = caselessVariants(text);
        const SearchPattern rule(QString::fromUcs4(&text, 1));
        // Each text must be among its own variants. Only one direction is checked: a variant the
        // rule never matches is allowed, but a match missing from the variants fails.
        EXPECT_TRUE(variants.contains(text));
        for (const char32_t candidate : candidates.toUcs4()) {
            if (rule.matches(QString::fromUcs4(&candidate, 1))) {
                EXPECT_TRUE(variants.contains(candidate))
                    << std::hex << uint(text) << " matches " << uint(candidate);
            }
        }
    }
    // The exact lists are fixed as well, order included, with the character itself first; a digit
    // has no other case.
    EXPECT_EQ(caselessVariants(U'д'), (QList<char32_t>{U'д', U'Д', U'\u1C81'}));
    EXPECT_EQ(caselessVariants(U'7'), QList<char32_t>{U'7'});
}

// The percent is free over total times 100, rounded half away from zero. So 256000 of 1024000
// gives 25, 1 of 200 is 0.5 and becomes 1, 1 of 201 is about 0.497 and becomes 0, and 199 of 200
// is 99.5 and becomes 100. A missing size, or a total of zero or below, gives no percent.
TEST(DeviceInfoFreeStoragePercent, roundsAndNeedsBothPositiveSizes) {
    struct Case {
        std::optional<qint64> free;
        std::optional<qint64> total;
        std::optional<int> percent;
    };
    const Case cases[] = {
        {256'000, 1'024'000, 25},
        {1, 200, 1},     // 0.5 rounds away from zero
        {1, 201, 0},     // 0.497…
        {199, 200, 100}, // 99.5
        {0, 0, std::nullopt},
        {10, std::nullopt, std::nullopt},
        {std::nullopt, 10, std::nullopt},
        {5, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        DeviceInfo info;
        info.freeStorage = c.free;
        info.totalStorage = c.total;
        EXPECT_EQ(info.freeStoragePercent(), c.percent);
    }
}

// One StorageLocation is read in both languages, so title() looks up its text at the call. Only
// the listed paths are named: "/sdcard/" with its trailing slash is not "/sdcard" and is titled by
// its last component, and both Download and Downloads map to one title.
TEST_F(InterfaceLanguage, storageLocationTitlesByExactPath) {
    struct Case {
        const char* path;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {"/sdcard", "Internal storage", "Внутренняя память"},
        {"/sdcard/Download", "Downloads", "Загрузки"},
        {"/sdcard/Downloads", "Downloads", "Загрузки"},
        {"/sdcard/DCIM", "Photos", "Фотографии"},
        {"/sdcard/Documents", "Documents", "Документы"},
        // Not a named location: named by its last component, untranslated.
        {"/sdcard/", "sdcard", "sdcard"},
        {"/sdcard/DCIM/Camera", "Camera", "Camera"},
        {"/storage/1234-ABCD/Музыка", "Музыка", "Музыка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const StorageLocation location{QString::fromUtf8(c.path), "folder"};
        use(AppLanguage::english);
        EXPECT_EQ(location.title(), QString::fromUtf8(c.english));
        use(AppLanguage::russian);
        EXPECT_EQ(location.title(), QString::fromUtf8(c.russian));
    }
}

// The wifi hint follows both the language and the host naming set just before it; TearDown puts
// back the host naming changed here.
TEST_F(InterfaceLanguage, connectionMethodTitlesAndHints) {
    EXPECT_EQ(allConnectionMethods(), (QList{ConnectionMethod::usb, ConnectionMethod::wifi}));
    EXPECT_EQ(rawValue(ConnectionMethod::wifi), "wifi");
    use(AppLanguage::english);
    EXPECT_EQ(connectionMethodTitle(ConnectionMethod::usb), "USB");
    // A non-breaking hyphen keeps the word on one line.
    EXPECT_EQ(connectionMethodTitle(ConnectionMethod::wifi), QString::fromUtf8("Wi\u2011Fi"));
    setHostNaming(HostNaming::mac);
    EXPECT_EQ(connectionMethodHint(ConnectionMethod::wifi),
              "The device and Mac must be on the same network");
    setHostNaming(HostNaming::computer);
    EXPECT_EQ(connectionMethodHint(ConnectionMethod::wifi),
              "The device and computer must be on the same network");
    use(AppLanguage::russian);
    EXPECT_EQ(connectionMethodTitle(ConnectionMethod::usb), QString::fromUtf8("По кабелю"));
    EXPECT_EQ(connectionMethodTitle(ConnectionMethod::wifi), QString::fromUtf8("По Wi\u2011Fi"));
    EXPECT_EQ(
        connectionMethodHint(ConnectionMethod::usb),
        QString::fromUtf8("Подключите устройство по USB и разрешите отладку на экране телефона"));
}

// Each error is copied while Russian is current and then read in both languages, which shows
// description() builds its text when called, not when the error is made. Expected sizes come from
// formatByteCount, so these expectations do not fix how sizes are written.
TEST_F(InterfaceLanguage, errorDescriptionsFollowTheLanguageOfTheMomentTheyAreRead) {
    const QString required = formatByteCount(5'000'000'000);
    const QString available = formatByteCount(1'200'000);
    struct Case {
        DeviceRepositoryError error;
        QString english;
        QString russian;
    };
    const Case cases[] = {
        {DeviceRepositoryError::connectionFailedWithOutput("failed to connect to 10.0.0.5:5555"),
         "failed to connect to 10.0.0.5:5555", "failed to connect to 10.0.0.5:5555"},
        // The tool's words are shown as they are, untrimmed.
        {DeviceRepositoryError::commandFailedWithOutput("error: device offline\n"),
         "error: device offline\n", "error: device offline\n"},
        {DeviceRepositoryError::insufficientDeviceStorage(5'000'000'000, 1'200'000),
         "There is not enough space on the device. " + required + " is required, " + available +
             " is available.",
         QString::fromUtf8("На устройстве недостаточно места. Требуется ") + required +
             QString::fromUtf8(", доступно ") + available + "."},
        {DeviceRepositoryError::insufficientMacStorage(5'000'000'000, 1'200'000),
         "There is not enough space on the Mac. " + required + " is required, " + available +
             " is available.",
         QString::fromUtf8("На Mac недостаточно места. Требуется ") + required +
             QString::fromUtf8(", доступно ") + available + "."},
        {DeviceRepositoryError::adbNotFound(), "The bundled ADB is unavailable.",
         QString::fromUtf8("Встроенный ADB недоступен.")},
        {DeviceRepositoryError::noDevice(), "Device not found",
         QString::fromUtf8("Устройство не найдено")},
        {DeviceRepositoryError::itemAlreadyExists(), "An item with this name already exists",
         QString::fromUtf8("Объект с таким именем уже существует")},
    };
    // Set once, before the loop, so the host storage case reads with this naming in both
    // languages.
    setHostNaming(HostNaming::mac);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.what());
        use(AppLanguage::russian);
        const DeviceRepositoryError raisedInRussian = c.error;
        use(AppLanguage::english);
        EXPECT_EQ(raisedInRussian.description(), c.english);
        use(AppLanguage::russian);
        EXPECT_EQ(raisedInRussian.description(), c.russian);
    }
}

// Only the host naming differs from the matching case above: the word for the host changes in both
// languages, while the sizes and the rest of the sentence stay the same.
TEST_F(InterfaceLanguage, hostStorageErrorNamesTheComputerOffTheMac) {
    setHostNaming(HostNaming::computer);
    const DeviceRepositoryError error = DeviceRepositoryError::insufficientMacStorage(2'000, 1'000);
    use(AppLanguage::english);
    EXPECT_EQ(error.description(), "There is not enough space on the computer. " +
                                       formatByteCount(2'000) + " is required, " +
                                       formatByteCount(1'000) + " is available.");
    use(AppLanguage::russian);
    EXPECT_EQ(error.description(),
              QString::fromUtf8("На компьютере недостаточно места. Требуется ") +
                  formatByteCount(2'000) + QString::fromUtf8(", доступно ") +
                  formatByteCount(1'000) + ".");
}

// The payload getters return the sizes and the tool output unchanged, and two command failures
// differ when only their outputs differ.
TEST(DeviceRepositoryErrorPayload, keepsCaseAndPayloadAndNamesOnlyTheCase) {
    const auto error = DeviceRepositoryError::insufficientMacStorage(300, 100);
    EXPECT_EQ(error.errorCase(), DeviceRepositoryError::Case::insufficientMacStorage);
    EXPECT_EQ(error.required(), 300);
    EXPECT_EQ(error.available(), 100);
    const auto failed =
        DeviceRepositoryError::commandFailedWithOutput("rm: /sdcard/secret.txt: denied");
    EXPECT_EQ(failed.message(), "rm: /sdcard/secret.txt: denied");
    // what() may reach a log, so it never carries the message with its paths.
    EXPECT_STREQ(failed.what(), "DeviceRepositoryError.commandFailed");
    EXPECT_NE(failed, DeviceRepositoryError::commandFailedWithOutput("other"));
}

// The reason is read from the output text and is the same whether the output came from a command
// or a connection failure. Matching is on phrases, so the first case is unauthorized despite its
// extra line. Text with no known phrase, or no text at all, gives other, as does an error built
// without output such as noDevice.
TEST(DeviceRepositoryErrorReason, comesFromADBsOwnWordsAndTellsErrorsApart) {
    using Reason = DeviceRepositoryError::Reason;
    struct Case {
        QString output;
        Reason reason;
    };
    const Case cases[] = {
        {"error: device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is not set",
         Reason::unauthorized},
        {"error: device offline", Reason::deviceOffline},
        {"adb: no devices/emulators found", Reason::deviceNotFound},
        // "not found" is listed before "no devices" and wins when both occur.
        {"adb: no devices/emulators found; device 'R58M' not found", Reason::notFound},
        {"adb: error: failed to copy: closed", Reason::connectionClosed},
        {"error: transport error", Reason::transportError},
        {"read: Connection reset by peer", Reason::connectionReset},
        {"write failed: Broken pipe", Reason::brokenPipe},
        {"cannot connect to daemon at tcp:5037", Reason::adbServerFailed},
        {"rm: /sdcard/x: Permission denied", Reason::permissionDenied},
        {"adb: error: write failed: No space left on device", Reason::noSpace},
        {"failed to connect to 10.0.0.2:5555: Connection timed out", Reason::timedOut},
        {"mkdir: '/sdcard/a b': Read-only file system", Reason::other},
        {"", Reason::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        EXPECT_EQ(DeviceRepositoryError::commandFailedWithOutput(c.output).reason(), c.reason);
        EXPECT_EQ(DeviceRepositoryError::connectionFailedWithOutput(c.output).reason(), c.reason);
    }
    EXPECT_EQ(DeviceRepositoryError::noDevice().reason(), Reason::other);
    // Two failures with one message but different reasons are different errors.
    EXPECT_NE(DeviceRepositoryError::commandFailed(Reason::incompleteTransfer, "x"),
              DeviceRepositoryError::commandFailed(Reason::other, "x"));
}
