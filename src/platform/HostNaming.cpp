/*
 * Looks up host texts in a fixed table keyed by HostPhrase, where each row carries a Mac pair and
 * a computer pair of BilingualText. The naming in force starts from the build platform, and
 * setHostNaming changes what every later one-argument hostText call returns. The table is searched
 * row by row, so a phrase without a row gives an empty pair.
 */
#include "platform/HostNaming.h"

namespace {

// One table row: the phrase and its two ready-written pairs, each listing the Russian text before
// the English one.
struct HostPhrasePairs {
    HostPhrase phrase;
    BilingualText onMac;
    BilingualText onComputer;
};

// Russian needs a different case of "компьютер" in each phrase (на компьютере, на компьютер),
// so every pair is written whole rather than assembled from a host name.
const HostPhrasePairs phrasePairs[] = {
    {HostPhrase::statisticsConsentMessage,
     {QStringLiteral("Pavrel может отправлять анонимную статистику: страну и регион, версии "
                     "приложения и macOS и то, какими функциями вы пользуетесь. Идентификаторы, "
                     "имена файлов, содержимое, пути и данные Android-устройства не передаются. "
                     "Изменить выбор можно в настройках."),
      QStringLiteral("Pavrel can send anonymous statistics: your country and region, app and "
                     "macOS versions, and which features you use. Identifiers, file names, "
                     "contents, paths and Android device data are never sent. You can change "
                     "this in Settings.")},
     {QStringLiteral("Pavrel может отправлять анонимную статистику: страну и регион, версии "
                     "приложения и операционной системы и то, какими функциями вы пользуетесь. "
                     "Идентификаторы, имена файлов, содержимое, пути и данные Android-устройства "
                     "не передаются. Изменить выбор можно в настройках."),
      QStringLiteral("Pavrel can send anonymous statistics: your country and region, app and "
                     "operating system versions, and which features you use. Identifiers, file "
                     "names, contents, paths and Android device data are never sent. You can "
                     "change this in Settings.")}},
    {HostPhrase::sameNetworkRequirement,
     {QStringLiteral("Устройство и Mac должны находиться в одной сети"),
      QStringLiteral("The device and Mac must be on the same network")},
     {QStringLiteral("Устройство и компьютер должны находиться в одной сети"),
      QStringLiteral("The device and computer must be on the same network")}},
    {HostPhrase::insufficientStorageMessage,
     {QStringLiteral("На Mac недостаточно места. Требуется %1, доступно %2."),
      QStringLiteral("There is not enough space on the Mac. %1 is required, %2 is available.")},
     {QStringLiteral("На компьютере недостаточно места. Требуется %1, доступно %2."),
      QStringLiteral(
          "There is not enough space on the computer. %1 is required, %2 is available.")}},
    {HostPhrase::wifiConnectionRequirements,
     {QStringLiteral("Mac и телефон должны находиться в одной Wi\u2011Fi-сети. Сопряжение по "
                     "коду требует Android 11 или новее; телефон постарше один раз подключите "
                     "кабелем и переведите на Wi\u2011Fi из списка устройств."),
      QStringLiteral("Your Mac and phone must be on the same Wi-Fi network. Pairing by code needs "
                     "Android 11 or newer; connect an older phone by cable once and switch it to "
                     "Wi-Fi from the device list.")},
     {QStringLiteral("Компьютер и телефон должны находиться в одной Wi\u2011Fi-сети. Сопряжение "
                     "по коду требует Android 11 или новее; телефон постарше один раз подключите "
                     "кабелем и переведите на Wi\u2011Fi из списка устройств."),
      QStringLiteral("Your computer and phone must be on the same Wi-Fi network. Pairing by code "
                     "needs Android 11 or newer; connect an older phone by cable once and switch "
                     "it to Wi-Fi from the device list.")}},
    {HostPhrase::authorizeComputerStep,
     {QStringLiteral("Подключите и разрешите доступ"),
      QStringLiteral("Connect and authorize the Mac")},
     {QStringLiteral("Подключите и разрешите доступ"),
      QStringLiteral("Connect and authorize the computer")}},
    {HostPhrase::downloadButton,
     {QStringLiteral("На Mac"), QStringLiteral("Download")},
     {QStringLiteral("На компьютер"), QStringLiteral("Download")}},
    {HostPhrase::copyingToHost,
     {QStringLiteral("Копирование на Mac"), QStringLiteral("Copying to Mac")},
     {QStringLiteral("Копирование на компьютер"), QStringLiteral("Copying to computer")}},
    // A Mac opens a phone over USB as it is; Linux lets only users the udev rules admit.
    {HostPhrase::usbHostRequirements,
     {QString(), QString()},
     {QStringLiteral("В Linux компьютеру тоже нужно разрешение на доступ к телефону: установите "
                     "правила udev для Android-устройств (в Debian — пакет "
                     "android-sdk-platform-tools-common), добавьте себя в группу plugdev, затем "
                     "выйдите из системы и войдите снова."),
      QStringLiteral("On Linux the computer also needs permission to open the phone: install the "
                     "udev rules for Android devices (on Debian, the package "
                     "android-sdk-platform-tools-common), add yourself to the plugdev group, then "
                     "log out and back in.")}},
};

// Chosen at compile time: macOS builds name the host "Mac", and every other platform names it
// "computer".
HostNaming platformHostNaming() {
#ifdef Q_OS_MACOS
    return HostNaming::mac;
#else
    return HostNaming::computer;
#endif
}

// Shared by hostNaming, setHostNaming and the one-argument hostText. It is a plain variable, so a
// change is seen by the next call with no notification.
HostNaming currentNaming = platformHostNaming();

} // namespace

// Returns the phrases in table order, one entry per row, so a duplicated row would appear twice.
QList<HostPhrase> allHostPhrases() {
    QList<HostPhrase> phrases;
    for (const HostPhrasePairs& pairs : phrasePairs)
        phrases.append(pairs.phrase);
    return phrases;
}

HostNaming hostNaming() {
    return currentNaming;
}

// Affects only texts fetched afterwards; texts already taken keep their old wording.
void setHostNaming(HostNaming naming) {
    currentNaming = naming;
}

// Reads the naming at call time, so a setHostNaming in between changes the result.
BilingualText hostText(HostPhrase phrase) {
    return hostText(phrase, currentNaming);
}

BilingualText hostText(HostPhrase phrase, HostNaming naming) {
    // The first matching row wins. For usbHostRequirements the Mac pair holds two empty strings,
    // so under the mac naming that phrase yields empty texts.
    for (const HostPhrasePairs& pairs : phrasePairs) {
        if (pairs.phrase == phrase)
            return naming == HostNaming::mac ? pairs.onMac : pairs.onComputer;
    }
    // Reached only for a phrase without a row, and gives the default-constructed pair.
    return {};
}
