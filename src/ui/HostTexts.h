// The texts that name the user's computer, for QML:
// `Language.pair(HostTexts.pair(HostTexts.DownloadButton))`.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class HostTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Phrase {
        StatisticsConsentMessage,
        SameNetworkRequirement,
        InsufficientStorageMessage,
        WifiConnectionRequirements,
        AuthorizeComputerStep,
        DownloadButton,
        CopyingToHost,
        UsbHostRequirements,
    };
    Q_ENUM(Phrase)

    using QObject::QObject;

    // { russian, english } under the host naming in force.
    Q_INVOKABLE QVariantMap pair(Phrase phrase) const;
};
