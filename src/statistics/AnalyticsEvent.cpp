/*
 * Each factory picks a Case and turns its arguments into a small map of coarse string values;
 * name() maps the Case to the event name the service knows. The constructor is private, so these
 * factories are the only way to build an event. Every key and value is a fixed text or a bucket,
 * except settingChanged, which passes the caller's two strings through as given.
 */
#include "statistics/AnalyticsEvent.h"

AnalyticsEvent::AnalyticsEvent(Case eventCase, AnalyticsData data)
    : case_(eventCase), data_(std::move(data)) {}

AnalyticsEvent AnalyticsEvent::appLaunched() {
    // Empty data; the sender adds the activity fields when the launch is sent.
    return {Case::appLaunched, {}};
}

AnalyticsEvent AnalyticsEvent::deviceConnected(AnalyticsConnectionMethod method) {
    const QString value =
        method == AnalyticsConnectionMethod::wifi ? QStringLiteral("wifi") : QStringLiteral("usb");
    return {Case::deviceConnected, {{QStringLiteral("method"), value}}};
}

AnalyticsEvent AnalyticsEvent::transferFinished(AnalyticsTransferDirection direction,
                                                qint64 itemCount,
                                                AnalyticsTransferOutcome outcome) {
    // Any direction other than upload is reported as "download".
    const QString directionText = direction == AnalyticsTransferDirection::upload
                                      ? QStringLiteral("upload")
                                      : QStringLiteral("download");
    // Stays empty when the outcome lies outside the enum.
    QString outcomeText;
    switch (outcome) {
    case AnalyticsTransferOutcome::completed:
        outcomeText = QStringLiteral("completed");
        break;
    case AnalyticsTransferOutcome::cancelled:
        outcomeText = QStringLiteral("cancelled");
        break;
    case AnalyticsTransferOutcome::stopped:
        outcomeText = QStringLiteral("stopped");
        break;
    }
    return {Case::transferFinished,
            {{QStringLiteral("direction"), directionText},
             {QStringLiteral("items"), itemCountBucket(itemCount)},
             {QStringLiteral("outcome"), outcomeText}}};
}

AnalyticsEvent AnalyticsEvent::fileOperation(AnalyticsFileOperation operation) {
    // Stays empty when the operation lies outside the enum.
    QString value;
    switch (operation) {
    case AnalyticsFileOperation::createFolder:
        value = QStringLiteral("create_folder");
        break;
    case AnalyticsFileOperation::deletion:
        // The enum's deletion is reported as "delete".
        value = QStringLiteral("delete");
        break;
    case AnalyticsFileOperation::rename:
        value = QStringLiteral("rename");
        break;
    }
    return {Case::fileOperation, {{QStringLiteral("operation"), value}}};
}

AnalyticsEvent AnalyticsEvent::settingChanged(const QString& setting, const QString& value) {
    // The two strings go into the data unchanged, so the caller is the one who keeps them coarse.
    return {Case::settingChanged,
            {{QStringLiteral("setting"), setting}, {QStringLiteral("value"), value}}};
}

AnalyticsEvent AnalyticsEvent::wifiDeviceAdded() {
    return {Case::wifiDeviceAdded, {}};
}

AnalyticsEvent AnalyticsEvent::photoPreviewOpened() {
    return {Case::photoPreviewOpened, {}};
}

AnalyticsEvent AnalyticsEvent::photoMapOpened() {
    return {Case::photoMapOpened, {}};
}

AnalyticsEvent AnalyticsEvent::favoriteAdded() {
    return {Case::favoriteAdded, {}};
}

AnalyticsEvent AnalyticsEvent::diagnosticsExported() {
    return {Case::diagnosticsExported, {}};
}

QString AnalyticsEvent::name() const {
    switch (case_) {
    case Case::appLaunched:
        return QStringLiteral("app_launched");
    case Case::deviceConnected:
        return QStringLiteral("device_connected");
    case Case::transferFinished:
        return QStringLiteral("transfer_finished");
    case Case::fileOperation:
        return QStringLiteral("file_operation");
    case Case::settingChanged:
        return QStringLiteral("setting_changed");
    case Case::wifiDeviceAdded:
        return QStringLiteral("wifi_device_added");
    case Case::photoPreviewOpened:
        return QStringLiteral("photo_preview_opened");
    case Case::photoMapOpened:
        return QStringLiteral("photo_map_opened");
    case Case::favoriteAdded:
        return QStringLiteral("favorite_added");
    case Case::diagnosticsExported:
        return QStringLiteral("diagnostics_exported");
    }
    // A Case outside the enum gives an empty name.
    return {};
}

QString itemCountBucket(qint64 itemCount) {
    // Zero and negative counts also land in "1". Traced: 10 gives "2-10", 11 gives "11-100", 101
    // gives "100+".
    if (itemCount < 2) {
        return QStringLiteral("1");
    }
    if (itemCount <= 10) {
        return QStringLiteral("2-10");
    }
    if (itemCount <= 100) {
        return QStringLiteral("11-100");
    }
    return QStringLiteral("100+");
}
