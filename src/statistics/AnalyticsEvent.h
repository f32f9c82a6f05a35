// One anonymous usage event: the feature that was used and a few coarse values, never a
// name, path, size, device detail or identifier.
#pragma once

#include <QMap>
#include <QString>

using AnalyticsData = QMap<QString, QString>;

enum class AnalyticsConnectionMethod { wifi, usb };
enum class AnalyticsTransferDirection { upload, download };
enum class AnalyticsTransferOutcome { completed, cancelled, stopped };
enum class AnalyticsFileOperation { createFolder, deletion, rename };

class AnalyticsEvent {
public:
    enum class Case {
        appLaunched,
        deviceConnected,
        transferFinished,
        fileOperation,
        settingChanged,
        wifiDeviceAdded,
        photoPreviewOpened,
        photoMapOpened,
        favoriteAdded,
        diagnosticsExported,
    };

    // Its data, the activity fields, is computed only when it is sent.
    static AnalyticsEvent appLaunched();
    static AnalyticsEvent deviceConnected(AnalyticsConnectionMethod method);
    static AnalyticsEvent transferFinished(AnalyticsTransferDirection direction, qint64 itemCount,
                                           AnalyticsTransferOutcome outcome);
    static AnalyticsEvent fileOperation(AnalyticsFileOperation operation);
    // `setting` and `value` as the settings name them ("language", "english").
    static AnalyticsEvent settingChanged(const QString& setting, const QString& value);
    static AnalyticsEvent wifiDeviceAdded();
    static AnalyticsEvent photoPreviewOpened();
    static AnalyticsEvent photoMapOpened();
    static AnalyticsEvent favoriteAdded();
    static AnalyticsEvent diagnosticsExported();

    Case eventCase() const { return case_; }
    // The name the statistics service knows it by ("transfer_finished").
    QString name() const;
    const AnalyticsData& data() const { return data_; }

private:
    AnalyticsEvent(Case eventCase, AnalyticsData data);

    Case case_;
    AnalyticsData data_;
};

// "1" below 2 items, then "2-10", "11-100" and "100+".
QString itemCountBucket(qint64 itemCount);
