// Texts naming the host: exact on macOS, naming the computer in correct Russian elsewhere,
// selected by one switch.
#include "platform/HostNaming.h"

#include <gtest/gtest.h>

namespace {

// Captures the process-wide naming when constructed and puts it back in its destructor, so a test
// that calls setHostNaming leaves later tests with the platform default. It must be constructed
// before the first setHostNaming call.
struct HostNamingRestore {
    HostNaming saved = hostNaming();
    ~HostNamingRestore() { setHostNaming(saved); }
};

} // namespace

// The default naming follows the build platform: mac when Q_OS_MACOS is defined, computer
// otherwise.
TEST(HostNaming, thisSystemNamesTheComputer) {
#ifdef Q_OS_MACOS
    EXPECT_EQ(hostNaming(), HostNaming::mac);
#else
    EXPECT_EQ(hostNaming(), HostNaming::computer);
#endif
}

// Each phrase is checked two ways: through the overload that takes an explicit naming, and through
// the one-argument overload, which follows whatever setHostNaming last stored.
TEST(HostNaming, pairsUnderEachNaming) {
    struct Case {
        HostPhrase phrase;
        BilingualText onMac;
        BilingualText onComputer;
    };
    const Case cases[] = {
        {HostPhrase::copyingToHost,
         {"Копирование на Mac", "Copying to Mac"},
         {"Копирование на компьютер", "Copying to computer"}},
        // Direction: accusative "на компьютер".
        {HostPhrase::downloadButton, {"На Mac", "Download"}, {"На компьютер", "Download"}},
        // Location: prepositional "на компьютере".
        {HostPhrase::insufficientStorageMessage,
         {"На Mac недостаточно места. Требуется %1, доступно %2.",
          "There is not enough space on the Mac. %1 is required, %2 is available."},
         {"На компьютере недостаточно места. Требуется %1, доступно %2.",
          "There is not enough space on the computer. %1 is required, %2 is available."}},
        {HostPhrase::sameNetworkRequirement,
         {"Устройство и Mac должны находиться в одной сети",
          "The device and Mac must be on the same network"},
         {"Устройство и компьютер должны находиться в одной сети",
          "The device and computer must be on the same network"}},
        // The Russian title never named the host.
        {HostPhrase::authorizeComputerStep,
         {"Подключите и разрешите доступ", "Connect and authorize the Mac"},
         {"Подключите и разрешите доступ", "Connect and authorize the computer"}},
    };
    // Declared after the table and before the loop, so the original naming is saved before the
    // first setHostNaming below. It is restored when the test ends.
    HostNamingRestore restore;
    for (const Case& c : cases) {
        // Failures are tagged with the phrase's enum value, so the failing case can be found.
        SCOPED_TRACE(static_cast<int>(c.phrase));
        EXPECT_EQ(hostText(c.phrase, HostNaming::mac), c.onMac);
        EXPECT_EQ(hostText(c.phrase, HostNaming::computer), c.onComputer);
        setHostNaming(HostNaming::mac);
        EXPECT_EQ(hostText(c.phrase), c.onMac);
        setHostNaming(HostNaming::computer);
        EXPECT_EQ(hostText(c.phrase), c.onComputer);
    }
}

// Every phrase from allHostPhrases must have computer text in both languages that never mentions
// Mac or macOS. It must also differ from the mac text, which has to mention one of them in at
// least one language.
TEST(HostNaming, everyPhraseNamesTheMacOnlyUnderMacNaming) {
    const auto namesMac = [](const QString& text) {
        // Matching is case-sensitive, and "Mac" does not occur inside "macOS", so both spellings
        // are tested.
        return text.contains(QStringLiteral("Mac")) || text.contains(QStringLiteral("macOS"));
    };
    for (HostPhrase phrase : allHostPhrases()) {
        SCOPED_TRACE(static_cast<int>(phrase));
        const BilingualText mac = hostText(phrase, HostNaming::mac);
        const BilingualText computer = hostText(phrase, HostNaming::computer);
        EXPECT_FALSE(computer.russian.isEmpty() || computer.english.isEmpty());
        // What Linux needs for USB has nothing to say on a Mac.
        if (phrase == HostPhrase::usbHostRequirements) {
            // The Linux USB phrase is the one exception: under mac naming it is an empty
            // BilingualText. Under computer naming, both languages must mention the plugdev group.
            EXPECT_EQ(mac, BilingualText());
            EXPECT_TRUE(computer.english.contains(QStringLiteral("plugdev")));
            EXPECT_TRUE(computer.russian.contains(QStringLiteral("plugdev")));
            continue;
        }
        EXPECT_TRUE(namesMac(mac.russian) || namesMac(mac.english));
        EXPECT_FALSE(namesMac(computer.russian) || namesMac(computer.english));
        EXPECT_FALSE(computer.russian.isEmpty() || computer.english.isEmpty());
        // Guards against a phrase whose two namings happen to produce the same text.
        EXPECT_NE(mac, computer);
    }
}

TEST(HostNaming, wifiRequirementsKeepTheNonBreakingHyphenInRussian) {
    for (HostNaming naming : {HostNaming::mac, HostNaming::computer}) {
        const BilingualText text = hostText(HostPhrase::wifiConnectionRequirements, naming);
        // The Russian text must use the non-breaking hyphen U+2011 inside "Wi‑Fi" and a plain
        // hyphen before "сети". The English text uses a plain hyphen. This holds under both
        // namings.
        EXPECT_TRUE(text.russian.contains(QStringLiteral("Wi\u2011Fi-сети")));
        EXPECT_TRUE(text.english.contains(QStringLiteral("same Wi-Fi network")));
    }
    // Under computer naming, the Russian text must also name the computer itself, as "Компьютер и
    // телефон".
    EXPECT_TRUE(hostText(HostPhrase::wifiConnectionRequirements, HostNaming::computer)
                    .russian.contains(QStringLiteral("Компьютер и телефон")));
}
