/*
 * Gives each connection method its stored key, its place in the list of methods, and a title and
 * hint for the user. The Russian and English texts are passed to localizedText, or the Wi-Fi
 * hint's host phrase is.
 */
#include "device/model/ConnectionMethod.h"

#include "platform/HostNaming.h"

#include "interface/AppLanguageManager.h"

QString rawValue(ConnectionMethod method) {
    switch (method) {
    case ConnectionMethod::usb:
        return QStringLiteral("usb");
    case ConnectionMethod::wifi:
        return QStringLiteral("wifi");
    }
    // Reached only for a value outside the enum, and then gives the empty string.
    return {};
}

QList<ConnectionMethod> allConnectionMethods() {
    // Callers that list the methods see them in this order, USB first.
    return {ConnectionMethod::usb, ConnectionMethod::wifi};
}

QString connectionMethodTitle(ConnectionMethod method) {
    // The hyphen of "Wi‑Fi" is U+2011 so that the word never breaks across lines.
    switch (method) {
    case ConnectionMethod::usb:
        return localizedText(QStringLiteral("По кабелю"), QStringLiteral("USB"));
    case ConnectionMethod::wifi:
        return localizedText(QStringLiteral("По Wi\u2011Fi"), QStringLiteral("Wi\u2011Fi"));
    }
    return {};
}

QString connectionMethodHint(ConnectionMethod method) {
    switch (method) {
    case ConnectionMethod::usb:
        return localizedText(
            QStringLiteral("Подключите устройство по USB и разрешите отладку на экране телефона"),
            QStringLiteral("Connect the device via USB and allow debugging on its screen"));
    case ConnectionMethod::wifi:
        // The Wi-Fi hint comes from a host phrase passed as one argument, unlike the USB hint's
        // two literal texts.
        return localizedText(hostText(HostPhrase::sameNetworkRequirement));
    }
    return {};
}
