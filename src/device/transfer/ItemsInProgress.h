// The temporary items that transfers of this process are using right now, so that tidying
// leftovers never takes one from under a running transfer.
#pragma once

#include <QString>

class ItemInProgress {
public:
    ItemInProgress(QString deviceID, QString path);
    ~ItemInProgress();
    ItemInProgress(const ItemInProgress&) = delete;
    ItemInProgress& operator=(const ItemInProgress&) = delete;

    static bool isInProgress(const QString& deviceID, const QString& path);

private:
    QString key_;
};
