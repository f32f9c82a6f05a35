/*
 * Maps each phrase the QML side asks for to the platform's host phrase and returns its Russian and
 * English text as a map the view picks from.
 */
#include "ui/HostTexts.h"

#include "platform/HostNaming.h"

namespace {

// A one-to-one translation of the two enums; a new Phrase needs its own case here.
HostPhrase hostPhrase(HostTexts::Phrase phrase) {
    switch (phrase) {
    case HostTexts::StatisticsConsentMessage:
        return HostPhrase::statisticsConsentMessage;
    case HostTexts::SameNetworkRequirement:
        return HostPhrase::sameNetworkRequirement;
    case HostTexts::InsufficientStorageMessage:
        return HostPhrase::insufficientStorageMessage;
    case HostTexts::WifiConnectionRequirements:
        return HostPhrase::wifiConnectionRequirements;
    case HostTexts::AuthorizeComputerStep:
        return HostPhrase::authorizeComputerStep;
    case HostTexts::DownloadButton:
        return HostPhrase::downloadButton;
    case HostTexts::CopyingToHost:
        return HostPhrase::copyingToHost;
    case HostTexts::UsbHostRequirements:
        return HostPhrase::usbHostRequirements;
    }
    // A value outside the enum falls back to the copyingToHost text, so the function always
    // returns a phrase.
    return HostPhrase::copyingToHost;
}

} // namespace

QVariantMap HostTexts::pair(Phrase phrase) const {
    const BilingualText text = hostText(hostPhrase(phrase));
    // Same keys as the update dialog's title and message maps, so the view reads every text pair
    // the same way.
    return {{QStringLiteral("russian"), text.russian}, {QStringLiteral("english"), text.english}};
}
