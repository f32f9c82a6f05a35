// Path joining and splitting of device paths, the quoting of paths for the device's shell, and
// the temporary names of transfers.
#include "device/commands/ShellQuoting.h"
#include "device/model/DevicePath.h"
#include "device/transfer/TemporaryNames.h"

#include <gtest/gtest.h>

// Whitespace around a name is not held against it: "  Holiday  " passes, while a name of only
// whitespace fails, as does " .. ". The dot names . and .. are refused, but "..." and a leading
// dot are allowed. Any slash or NUL character makes the name invalid.
TEST(DevicePath, aNewNameIsOneComponentThatIsNotEmpty) {
    const std::pair<QString, bool> names[] = {
        {"Holiday", true}, {"  Holiday  ", true}, {".hidden", true},
        {"...", true},     {"", false},           {"   \n", false},
        {".", false},      {"..", false},         {" .. ", false},
        {"a/b", false},    {"/", false},          {QString("a") + QChar(u'\0') + "b", false},
    };
    for (const auto& [name, valid] : names) {
        EXPECT_EQ(isValidName(name), valid) << name.toStdString();
    }
}

// Slashes at the end of the parent and at the start of the component collapse into one. An empty
// component gives the parent back unchanged, and an empty parent gives the component alone. The
// component's characters, dashes and quotes included, are neither checked nor altered.
TEST(DevicePath, appendingPutsExactlyOneSlashBetween) {
    struct Case {
        const char* parent;
        const char* component;
        const char* joined;
    };
    const Case cases[] = {
        {"/sdcard", "DCIM", "/sdcard/DCIM"},
        {"/sdcard/", "DCIM", "/sdcard/DCIM"},
        {"/sdcard///", "DCIM", "/sdcard/DCIM"},
        {"/", "sdcard", "/sdcard"},
        {"/sdcard", "/DCIM", "/sdcard/DCIM"},
        // A slash inside the name stays: it creates nested folders.
        {"/sdcard", "a/b", "/sdcard/a/b"},
        {"/sdcard", "", "/sdcard"},
        {"/sdcard", "-rf", "/sdcard/-rf"},
        {"/sdcard/Музыка", "Mum's | song.mp3", "/sdcard/Музыка/Mum's | song.mp3"},
        {"", "name", "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " + " + c.component);
        EXPECT_EQ(
            appendingPathComponent(QString::fromUtf8(c.parent), QString::fromUtf8(c.component)),
            QString::fromUtf8(c.joined));
    }
}

// Trailing slashes are dropped before splitting. The parent of a top-level entry is "/", the root
// is its own parent and last component, and a bare name has an empty parent.
TEST(DevicePath, deletingAndReadingTheLastComponent) {
    struct Case {
        const char* path;
        const char* parent;
        const char* last;
    };
    const Case cases[] = {
        {"/sdcard/DCIM/IMG_1.jpg", "/sdcard/DCIM", "IMG_1.jpg"},
        {"/sdcard/DCIM/", "/sdcard", "DCIM"},
        {"/sdcard", "/", "sdcard"},
        {"/", "/", "/"},
        {"name", "", "name"},
        {"/sdcard/a|b.txt", "/sdcard", "a|b.txt"},
        {"/sdcard/..data", "/sdcard", "..data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(deletingLastPathComponent(path), QString::fromUtf8(c.parent));
        EXPECT_EQ(lastPathComponent(path), QString::fromUtf8(c.last));
    }
}

// Each single quote becomes '\'', which closes the quoted run, adds an escaped quote and reopens
// the run. Tracing "''": the opening quote, then '\'' twice, then the closing quote gives
// ''\'''\'''.
TEST(ShellQuoting, wrapsInSingleQuotesAndEscapesOnlySingleQuotes) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"it's", R"('it'\''s')"},
        {"/sdcard/Mum's photos", R"('/sdcard/Mum'\''s photos')"},
        {"''", R"(''\'''\''')"},
        {"", "''"},
        // Everything else the shell would read is inert inside single quotes.
        {"$(rm -rf /) `x` \"y\" | ; & * \\", R"('$(rm -rf /) `x` "y" | ; & * \')"},
        {"Фото", "'Фото'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quote(QString::fromUtf8(c.text)), QString::fromUtf8(c.quoted));
    }
}

// The whole name is a dot, the kept start of the file name and the suffix, at most 255 UTF-8
// bytes. Since 205 plain letters exactly fit, the dot and suffix take the other 50 bytes. Two-byte
// letters keep 102, because 204 bytes fit and 206 do not. The emoji would need 207 bytes, so it is
// dropped whole and the round trip through UTF-8 stays exact.
TEST(TemporaryNames, partialNamesFitInAFileSystemName) {
    const QString identifier = newTransferIdentifier();
    const QString suffix = ".afm-partial-" + identifier;
    struct Case {
        const char* title;
        QString fileName;
        // The start of the name that is kept.
        QString kept;
    };
    const Case cases[] = {
        {"short", "IMG_1.jpg", "IMG_1.jpg"},
        {"exactly fitting", QString(205, 'a'), QString(205, 'a')},
        {"one byte over", QString(206, 'a'), QString(205, 'a')},
        {"two-byte letters", QString(120, QChar(0x0416)), QString(102, QChar(0x0416))},
        // A four-byte character is never cut in half.
        {"emoji at the cut", QString(203, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80"),
         QString(203, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString name = partialName(c.fileName, identifier);
        EXPECT_EQ(name, "." + c.kept + suffix);
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
    }
}

// Removable names are the transfer, staging and partial ones with the identifier exactly as
// written here; a backup name is recognised but not removable. A lower-cased identifier, a missing
// leading dot, or an empty file name before the partial suffix is not recognised. A newline inside
// the file name is still recognised.
TEST(TemporaryNames, onlyThisAppsTemporaryNamesAreRecognised) {
    const QString id = "0123ABCD-0000-4000-8000-000000000001";
    struct Case {
        QString name;
        bool removable;
        bool temporary;
    };
    const Case cases[] = {
        {".afm-transfer-" + id, true, true},
        {".afm-staging-" + id, true, true},
        {".IMG_1.jpg.afm-partial-" + id, true, true},
        {".a\nb.afm-partial-" + id, true, true},
        {".afm-backup-" + id, false, true},
        {".afm-transfer-" + id.toLower(), false, false},
        {".afm-transfer-notes", false, false},
        {"afm-transfer-" + id, false, false},
        {".afm-partial-" + id, false, false},
        {"IMG_1.jpg", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(isRemovableTemporaryName(c.name), c.removable);
        EXPECT_EQ(isTemporaryName(c.name), c.temporary);
    }
}
