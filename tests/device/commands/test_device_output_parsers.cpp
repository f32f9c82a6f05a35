// The parsers of adb's outputs, fed with outputs captured from devices and from adb.
#include "device/commands/ADBDevicesParser.h"
#include "device/commands/DeviceInfoParser.h"
#include "device/commands/StatLineParser.h"
#include "device/commands/TextDecoding.h"
#include "device/commands/WiFiAddressParser.h"
#include "platform/StrictUTF8.h"

#include <gtest/gtest.h>

#include <limits>

using State = AndroidDevice::State;

// Each line after the first becomes one device, in order. A line holding only a serial ("lonely")
// and the empty last line give none. The model: value has its underscores turned into spaces. A
// line without model: takes its serial as the name. Serials written as an address with a port, or
// as an mDNS service name, count as Wi-Fi, and all others as USB.
TEST(ADBDevicesParser, readsEachLineAfterTheHeaderInOrder) {
    const QByteArray output =
        "List of devices attached\n"
        "0123456789ABCDEF       device usb:1-1 product:panther model:Pixel_7 device:panther "
        "transport_id:1\n"
        "SER2                   unauthorized usb:1-2 transport_id:2\n"
        "10.0.0.5:5555          device product:gts9fe model:Tab_S9_FE device:gts9fe "
        "transport_id:3\n"
        "adb-R5CT1234._adb-tls-connect._tcp device product:x model:SM_A546B transport_id:4\n"
        "emulator-5554          offline transport_id:5\n"
        "lonely\n"
        "\n";
    // Traced: "model:Tab_S9_FE" gives "Tab S9 FE". "SER2" has no model: piece, so its name repeats
    // the serial. emulator-5554 is USB because it has neither a port nor a service suffix.
    const QList<AndroidDevice> expected{
        {"0123456789ABCDEF", "Pixel 7", State::connected, ConnectionMethod::usb},
        {"SER2", "SER2", State::unauthorized, ConnectionMethod::usb},
        {"10.0.0.5:5555", "Tab S9 FE", State::connected, ConnectionMethod::wifi},
        {"adb-R5CT1234._adb-tls-connect._tcp", "SM A546B", State::connected,
         ConnectionMethod::wifi},
        {"emulator-5554", "emulator-5554", State::offline, ConnectionMethod::usb},
    };
    // The comparison covers all four fields of every device and their order, so a reordered or
    // merged line fails here.
    EXPECT_EQ(parseADBDevices(output), expected);
}

// These cases judge the output as a whole, so only the number of devices is checked, and then the
// state of one of them.
TEST(ADBDevicesParser, edgeCasesOfTheWholeOutput) {
    struct Case {
        const char* reason;
        QByteArray output;
        qsizetype count;
    };
    // The first line is dropped whatever it says, so a lone device line gives nothing. One
    // undecodable byte empties the whole result, even with a proper header. Any first line serves
    // as the header, as "List" shows in the last case.
    const Case cases[] = {
        {"only the header", "List of devices attached\n\n", 0},
        {"nothing at all", "", 0},
        {"a device line in first place is taken for the header", "SER1 device\n", 0},
        {"undecodable bytes give no devices", "List of devices attached\nSER\xff device\n", 0},
        {"a state word adb may add later", "List\nSER1 rescue\n", 1},
    };
    // SCOPED_TRACE tags any failure in the loop with the case's reason, since the cases share one
    // set of expectations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(parseADBDevices(c.output).size(), c.count);
    }
    // A state word the parser does not know still gives a device, and its state is unknown rather
    // than the device being dropped.
    EXPECT_EQ(parseADBDevices("List\nSER1 rescue\n").at(0).state, State::unknown);
}

// Each case parses a single line, with no header. A nullopt means the line gives no device.
TEST(ADBDevicesParser, linePieces) {
    struct Case {
        const char* line;
        std::optional<AndroidDevice> device;
    };
    // "A__B" gives "A  B": each underscore becomes one space. Runs of spaces between pieces are
    // skipped. In "SER1 model:X" the second piece is the model, and the state is then unknown. A
    // serial alone, or a line of spaces only, gives nullopt.
    const Case cases[] = {
        {"SER1 device usb:1 model:Tab_S9_FE",
         AndroidDevice{"SER1", "Tab S9 FE", State::connected, ConnectionMethod::usb}},
        {"SER1    device   model:A__B",
         AndroidDevice{"SER1", "A  B", State::connected, ConnectionMethod::usb}},
        // "model:" counts from any position, even the state's.
        {"SER1 model:X", AndroidDevice{"SER1", "X", State::unknown, ConnectionMethod::usb}},
        {"SER1", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseADBDevicesLine(QString::fromUtf8(c.line)), c.device);
    }
}

// What adb 34 prints for a USB phone the user may not open, with each reason its udev and plugdev
// checks give, beside the other states a USB phone passes through.
TEST(ADBDevicesParser, aPhoneTheSystemWillNotLetAdbOpenHasItsOwnState) {
    // Unlike the other tests here, each case names the whole device it expects, not only its
    // state.
    struct Case {
        const char* reason;
        const char* line;
        AndroidDevice device;
    };
    // "no permissions" spans many words, parentheses and brackets, yet each variant maps to
    // noPermissions. This holds whether spaces or a tab follow the serial, and whether or not usb:
    // and transport_id: come after. A serial of question marks is kept as written. The last case
    // shows that a state starting with "no" is not enough on its own.
    const Case cases[] = {
        {"rules missing, user in plugdev",
         "0123456789ABCDEF       no permissions (missing udev rules? user is in the plugdev "
         "group); see [http://developer.android.com/tools/device.html] usb:1-1 transport_id:1",
         {"0123456789ABCDEF", "0123456789ABCDEF", State::noPermissions, ConnectionMethod::usb}},
        {"user not in plugdev",
         "R58M123ABC             no permissions (user alice is not in the plugdev group); see "
         "[http://developer.android.com/tools/device.html] usb:3-2 transport_id:4",
         {"R58M123ABC", "R58M123ABC", State::noPermissions, ConnectionMethod::usb}},
        {"rules wrong, listing without -l",
         "R58M123ABC\tno permissions (user in plugdev group; are your udev rules wrong?); see "
         "[http://developer.android.com/tools/device.html]",
         {"R58M123ABC", "R58M123ABC", State::noPermissions, ConnectionMethod::usb}},
        {"no udev information: no reason, and an older server's hidden serial",
         "????????????           no permissions; see "
         "[http://developer.android.com/tools/device.html] usb:1-1 transport_id:2",
         {"????????????", "????????????", State::noPermissions, ConnectionMethod::usb}},
        {"unauthorized",
         "R58M123ABC             unauthorized usb:1-1 transport_id:5",
         {"R58M123ABC", "R58M123ABC", State::unauthorized, ConnectionMethod::usb}},
        {"offline",
         "R58M123ABC\toffline",
         {"R58M123ABC", "R58M123ABC", State::offline, ConnectionMethod::usb}},
        {"the state word no alone is not a permission problem",
         "R58M123ABC no device",
         {"R58M123ABC", "R58M123ABC", State::unknown, ConnectionMethod::usb}},
    };
    // The reason, not the long line, labels failures, so traces stay short.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(parseADBDevicesLine(QString::fromUtf8(c.line)), c.device);
    }
}

// The serial alone decides between Wi-Fi and USB.
TEST(WifiSerialRecognition, addressesAndMdnsServiceNames) {
    struct Case {
        const char* serial;
        bool isWifi;
    };
    // Wi-Fi serials are host:port pairs, bracketed IPv6 included, or names ending in one of three
    // _tcp service suffixes, matched case-insensitively and with an optional final dot. "adb_tcp"
    // lacks the dotted suffix and "emulator-5554" lacks a colon, so both are USB.
    const Case cases[] = {
        {"10.0.0.5:5555", true},
        {"[fe80::1]:5555", true},
        {"adb-R5CT._adb-tls-connect._tcp", true},
        {"ADB-R5CT._ADB-TLS-PAIRING._TCP", true},
        {"adb-R5CT._adb._tcp.", true},
        {"R5CT1234", false},
        {"emulator-5554", false},
        {"adb_tcp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(isWifiSerial(QString::fromUtf8(c.serial)), c.isWifi);
    }
}

// The output's first line is the model and its second the Android version.
TEST(ModelAndVersionParser, twoTrimmedLines) {
    struct Case {
        QByteArray output;
        const char* model;
        std::optional<QString> version;
    };
    // Both lines are trimmed, carriage returns included. "\n\n" gives an empty model and an empty
    // version. A missing second line gives no version at all, which is how the fourth and fifth
    // cases differ from the third.
    const Case cases[] = {
        {"Pixel 7\n14\n", "Pixel 7", "14"},
        {"  SM-A546B \r\n 13\r\n", "SM-A546B", "13"},
        {"\n\n", "", ""},
        {"Pixel 7", "Pixel 7", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const auto parsed = parseModelAndVersion(c.output);
        EXPECT_EQ(parsed.model, QString::fromUtf8(c.model));
        EXPECT_EQ(parsed.androidVersion, c.version);
    }
}

// The answer of a battery query, as the key names suggest, reused here to test the general
// key-value split.
TEST(KeyValueParser, splitsAtTheFirstColonAndTrimsSpacesAndTabs) {
    // Splitting at the first colon keeps "10:30:00" whole. Spaces and tabs are trimmed on both
    // sides of the key and of the value. A later line with the same key replaces the earlier one,
    // so level is 78. ":orphan" has an empty key and is dropped. The unindented header line is
    // left out, while an indented key with an empty value, "spaced", is kept.
    const auto values = parseKeyValueLines("Current Battery Service state:\n"
                                           "  AC powered: false\n"
                                           "\tstatus:\t2 \n"
                                           "  time: 10:30:00\n"
                                           "  level: 50\n"
                                           "  level: 78\n"
                                           ":orphan\n"
                                           "  spaced:   \n");
    EXPECT_EQ(values.value("AC powered"), "false");
    EXPECT_EQ(values.value("status"), "2");
    EXPECT_EQ(values.value("time"), "10:30:00");
    EXPECT_EQ(values.value("level"), "78");
    EXPECT_EQ(values.value("spaced"), "");
    EXPECT_FALSE(values.contains("Current Battery Service state"));
    EXPECT_FALSE(values.contains(""));
}

TEST(BatteryParser, levelAndCharging) {
    struct Case {
        const char* reason;
        QByteArray output;
        std::optional<int> level;
        bool charging;
    };
    // Status 2 and 5 count as charging, and 3 does not. A missing or non-numeric status means not
    // charging. The level is nullopt when it is missing, not a number, or beyond an int. A leading
    // + is accepted for both values.
    const Case cases[] = {
        {"charging", "Current Battery Service state:\n  status: 2\n  level: 78\n", 78, true},
        {"full on the charger", "  status: 5\n  level: 100\n", 100, true},
        {"discharging", "  status: 3\n  level: 41\n", 41, false},
        {"no level line", "  status: 5\n", std::nullopt, true},
        {"no status line", "  level: 12\n", 12, false},
        {"level not a number", "  level: high\n  status: two\n", std::nullopt, false},
        {"signed values", "  level: +7\n  status: +2\n", 7, true},
        {"level beyond an int", "  level: 99999999999\n", std::nullopt, false},
        {"empty output", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto battery = parseBatteryState(c.output);
        EXPECT_EQ(battery.level, c.level);
        EXPECT_EQ(battery.isCharging, c.charging);
    }
}

// Each case gives a df-style output and the byte counts read from it.
TEST(StorageLineParser, secondAndFourthColumnsInKibibytes) {
    struct Case {
        const char* reason;
        QByteArray output;
        std::optional<qint64> total;
        std::optional<qint64> available;
    };
    // The second column is the total and the fourth the available space, both in KiB times 1024:
    // 1000 gives 1,024,000 and 250 gives 256,000. A short line still gives its total. The header's
    // "1K-blocks" is no number. In the last case 9007199254740992 × 1024 is 2^63, one past
    // qint64's maximum, so the product overflows and both values are dropped.
    const Case cases[] = {
        {"one df line", "/dev/fuse 1000 750 250 75% /storage/emulated\n", 1'024'000, 256'000},
        {"real spacing", "/dev/fuse       115009792 43225164  71653244  38% /storage/emulated\n",
         115'009'792LL * 1024, 71'653'244LL * 1024},
        {"only two pieces", "/dev/fuse 1000\n", 1'024'000, std::nullopt},
        {"three pieces", "/dev/fuse 1000 750\n", 1'024'000, std::nullopt},
        {"header line only", "Filesystem 1K-blocks Used Available Use% Mounted on\n", std::nullopt,
         std::nullopt},
        {"nothing", "", std::nullopt, std::nullopt},
        {"too large to count in bytes", "/dev/x 9223372036854775807 0 9007199254740992 0% /\n",
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto space = parseStorageLine(c.output);
        EXPECT_EQ(space.totalBytes, c.total);
        EXPECT_EQ(space.availableBytes, c.available);
    }
}

// Feeds the decimal parser used by the parsers above, with the bounds of the qint64 range and
// texts it must refuse.
TEST(DecimalParsing, integersWithAnOptionalSignAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<qint64> value;
    };
    // Only an optional sign followed by ASCII digits parses, across the full qint64 range. One
    // past the maximum gives nullopt instead of wrapping. Surrounding spaces, a decimal point, a
    // hex prefix and non-ASCII digits are all refused.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"4.2", std::nullopt},
        {"0x10", std::nullopt},
        {"٤٢", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimalInteger(QString::fromUtf8(c.text)), c.value);
    }
    // Strict decoding accepts a complete two-byte sequence, and gives nullopt for a lone lead byte
    // instead of a replacement character.
    EXPECT_EQ(decodeStrictUTF8("\xd0\xa4"), QString::fromUtf8("Ф"));
    EXPECT_EQ(decodeStrictUTF8("\xd0"), std::nullopt);
}

TEST(StatRecordParser, readsTypeSizeTimeAndThePathUpToTheDoubleSlash) {
    struct Case {
        const char* reason;
        const char* record;
        std::optional<DeviceFile> file;
    };
    // Builds the expected UTC time from whole seconds since the epoch.
    const auto at = [](qint64 seconds) {
        return std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    };
    // A record reads path//mode|size|time. The path runs up to the double slash, so bars and line
    // feeds inside names survive. The name is the path's last piece. A folder's size is dropped
    // (3488 gives nullopt), while links and pipes keep theirs. "?" or an empty field gives
    // nullopt. A fractional time is cut to whole seconds, and -5.0 gives -5. "." and ".." give no
    // file.
    const Case cases[] = {
        {"a regular file", "/sdcard/DCIM/IMG_1.jpg//-rw-rw----|3842100|1717334400\n",
         DeviceFile{"IMG_1.jpg", "/sdcard/DCIM/IMG_1.jpg", false, 3842100, at(1717334400)}},
        {"a folder has no size", "/sdcard/DCIM/Camera//drwxrwx--x|3488|1717334400\n",
         DeviceFile{"Camera", "/sdcard/DCIM/Camera", true, std::nullopt, at(1717334400)}},
        {"a bar inside the name", "/sdcard/DCIM/a|b.txt//-rw-rw----|5|1\n",
         DeviceFile{"a|b.txt", "/sdcard/DCIM/a|b.txt", false, 5, at(1)}},
        {"bars everywhere in the name", "/sdcard/DCIM/||x||//-rw-rw----|0|1\n",
         DeviceFile{"||x||", "/sdcard/DCIM/||x||", false, 0, at(1)}},
        {"a line feed inside the name", "/sdcard/DCIM/a\nb//-rw-rw----|2|1\n",
         DeviceFile{"a\nb", "/sdcard/DCIM/a\nb", false, 2, at(1)}},
        {"two leading dots", "/sdcard/DCIM/..data//drwxrwx--x|4096|1\n",
         DeviceFile{"..data", "/sdcard/DCIM/..data", true, std::nullopt, at(1)}},
        {"a link is not a folder", "/sdcard/DCIM/link//lrwxrwxrwx|21|1\n",
         DeviceFile{"link", "/sdcard/DCIM/link", false, 21, at(1)}},
        {"unknown size and time", "/sdcard/DCIM/x//-rw-rw----|?|?\n",
         DeviceFile{"x", "/sdcard/DCIM/x", false, std::nullopt, std::nullopt}},
        {"empty size and time", "/sdcard/DCIM/x//-rw-rw----||\n",
         DeviceFile{"x", "/sdcard/DCIM/x", false, std::nullopt, std::nullopt}},
        {"find's time: whole seconds, the nanoseconds without their leading zeros dropped",
         "/sdcard/DCIM/x//-rw-rw----|1|1717334400.5000\n",
         DeviceFile{"x", "/sdcard/DCIM/x", false, 1, at(1717334400)}},
        {"a time before 1970 from find", "/sdcard/DCIM/x//-rw-rw----|1|-5.0\n",
         DeviceFile{"x", "/sdcard/DCIM/x", false, 1, at(-5)}},
        {"a folder with the sticky bit", "/sdcard/DCIM/t//drwxrwxrwt|4096|1\n",
         DeviceFile{"t", "/sdcard/DCIM/t", true, std::nullopt, at(1)}},
        {"a pipe is no folder", "/sdcard/DCIM/p//prw-rw----|0|1\n",
         DeviceFile{"p", "/sdcard/DCIM/p", false, 0, at(1)}},
        {"quotes and Cyrillic", "/sdcard/DCIM/Mum's «фото».jpg//-rw-rw----|7|1\n",
         DeviceFile{"Mum's «фото».jpg", "/sdcard/DCIM/Mum's «фото».jpg", false, 7, at(1)}},
        {"the folder itself", "/sdcard/DCIM/.//drwxrwx--x|4096|1\n", std::nullopt},
        {"its parent", "/sdcard/DCIM/..//drwxrwx--x|4096|1\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The second argument is the folder every record must lie below.
        const StatRecords records = parseStatRecords(QString::fromUtf8(c.record), "/sdcard/DCIM");
        // Each case holds one complete record and nothing more, so a single record and an empty
        // rest are required before comparing files.
        ASSERT_EQ(records.records.size(), 1);
        EXPECT_TRUE(records.rest.isEmpty());
        EXPECT_EQ(deviceFileOf(records.records.at(0)), c.file);
    }
}

// The mode's first letter, as stat's %A and find's %M write it, says the kind.
TEST(StatRecordParser, kindComesFromTheModesFirstLetter) {
    // Setuid and sticky bits do not change the kind. Any first letter other than -, d or l gives
    // other, and an empty mode gives other too.
    const std::pair<const char*, StatRecord::Kind> cases[] = {
        {"-rw-rw----", StatRecord::Kind::file},   {"-rwsr-xr-x", StatRecord::Kind::file},
        {"drwxrwx--x", StatRecord::Kind::folder}, {"drwxrwxrwt", StatRecord::Kind::folder},
        {"lrwxrwxrwx", StatRecord::Kind::link},   {"prw-rw----", StatRecord::Kind::other},
        {"crw-rw-rw-", StatRecord::Kind::other},  {"brw-------", StatRecord::Kind::other},
        {"srwxrwxrwx", StatRecord::Kind::other},  {"", StatRecord::Kind::other},
    };
    for (const auto& [mode, kind] : cases) {
        SCOPED_TRACE(mode);
        // The record is built directly from path, mode, size and time texts, so only kind() is
        // tested.
        EXPECT_EQ((StatRecord{"/sdcard/x", mode, "1", "1"}.kind()), kind);
    }
}

TEST(StatRecordParser, stopsAtTheFirstTextThatIsNoWholeRecordBelowTheFolder) {
    struct Case {
        const char* reason;
        const char* text;
        qsizetype records;
        const char* rest;
    };
    // Parsing stops at the first text that is not a whole record below the folder. That text and
    // everything after it go to rest. A record needs all three fields after the double slash, so
    // one cut anywhere lands in rest. "/sdcardx" is not below "/sdcard": the folder's path must be
    // followed by a slash.
    const Case cases[] = {
        {"two records and an answer word",
         "/sdcard/a//drwxrwx--x|1|1\n/sdcard/b//prw-rw----|0|1\nafm-folder\n", 2, "afm-folder\n"},
        {"three fields needed", "/sdcard/a//-rw-rw----|5\n", 0, "/sdcard/a//-rw-rw----|5\n"},
        {"cut before the line's end", "/sdcard/a//drwxrwx--x|1|1\n/sdcard/b//-rw-rw-", 1,
         "/sdcard/b//-rw-rw-"},
        {"cut inside the path", "/sdcard/a//drwxrwx--x|1|1\n/sdcard/lo", 1, "/sdcard/lo"},
        {"outside the folder", "/sdcardx/a//drwxrwx--x|1|1\n", 0, "/sdcardx/a//drwxrwx--x|1|1\n"},
        {"shell noise", "stat: cannot stat '/sdcard/x'\n", 0, "stat: cannot stat '/sdcard/x'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const StatRecords records = parseStatRecords(QString::fromUtf8(c.text), "/sdcard");
        EXPECT_EQ(records.records.size(), c.records);
        EXPECT_EQ(records.rest, QString::fromUtf8(c.rest));
    }
    // The root's children start with a single slash.
    EXPECT_EQ(parseStatRecords("/system//drwxrwx--x|1|1\n", "/").records.size(), 1);
    // The folder's own record, as find writes it for the folder it starts from.
    const StatRecords withOwn = parseStatRecords(".//drwxrwx--x|1|1\n./a//-rw-rw----|5|1\n", ".");
    // The folder's own "." record is kept here. The earlier test shows that deviceFileOf drops "."
    // afterwards.
    ASSERT_EQ(withOwn.records.size(), 2);
    EXPECT_EQ(withOwn.records.at(0).path, ".");
    EXPECT_EQ(withOwn.records.at(1).path, "./a");
    EXPECT_TRUE(withOwn.rest.isEmpty());
}

// Builds a tree entry from a stat record found under a root folder.
TEST(RemoteTreeEntries, keepItemsBelowTheRootWithANumericSize) {
    const QString root = "/sdcard/Music";
    struct Case {
        const char* reason;
        StatRecord record;
        std::optional<RemoteDirectoryEntry> entry;
    };
    // Only records strictly below the root are kept, and each gets its path relative to the root.
    // A folder keeps its numeric size here, unlike DeviceFile. A size that is no number drops the
    // record, while a time that is no number only gives nullopt. "/sdcard/Musicals" fails because
    // the root must be followed by a slash.
    const Case cases[] = {
        {"a folder",
         {"/sdcard/Music/Albums", "drwxrwx--x", "3488", "7"},
         RemoteDirectoryEntry{"/sdcard/Music/Albums", "Albums", true, 3488, 7}},
        {"a nested file with a bar",
         {"/sdcard/Music/Albums/a|b.mp3", "-rw-rw----", "12", "x"},
         RemoteDirectoryEntry{"/sdcard/Music/Albums/a|b.mp3", "Albums/a|b.mp3", false, 12,
                              std::nullopt}},
        {"outside the root", {"/sdcard/Musicals/x.mp3", "-rw-rw----", "12", "1"}, std::nullopt},
        {"the root itself", {"/sdcard/Music/", "drwxrwx--x", "3488", "1"}, std::nullopt},
        {"size not a number", {"/sdcard/Music/x", "-rw-rw----", "?", "1"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(treeEntryOf(c.record, root), c.entry);
    }
}

TEST(WiFiAddressParser, firstIPv4AddressOfAnInetLine) {
    struct Case {
        const char* reason;
        QByteArray output;
        std::optional<QString> address;
    };
    // The address comes from the first "inet " line, with any /prefix length cut off. Later inet
    // lines are ignored. Each octet must be plain digits from 0 to 255, so 256 and "+1" fail. The
    // "inet addr:" wording of ifconfig is not accepted.
    const Case cases[] = {
        {"a phone on Wi-Fi",
         "30: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc mq state UP\n"
         "    inet 192.168.1.25/24 brd 192.168.1.255 scope global wlan0\n"
         "       valid_lft forever preferred_lft forever\n",
         "192.168.1.25"},
        {"the first of two addresses",
         "    inet 10.0.0.7/8 scope global wlan0\n    inet 192.168.1.25/24 scope global "
         "secondary wlan0\n",
         "10.0.0.7"},
        {"no prefix length", "    inet 172.16.4.2 peer 172.16.4.1 scope global wlan0\n",
         "172.16.4.2"},
        {"Wi-Fi off", "30: wlan0: <BROADCAST,MULTICAST> mtu 1500 state DOWN\n", std::nullopt},
        {"nothing", "", std::nullopt},
        {"an octet out of range", "    inet 192.168.1.256/24 scope global wlan0\n", std::nullopt},
        {"ifconfig's wording is not ip's", "          inet addr:192.168.1.25  Bcast:x\n",
         std::nullopt},
        {"a signed octet", "    inet 192.168.+1.25/24\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(parseWiFiAddress(c.output), c.address);
    }
}
