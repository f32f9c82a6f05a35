// What the map window's QML calls: the coordinates line and "Open in Maps".
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PhotoMaps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "55.750000, 37.620000": six decimals, latitude first.
    Q_INVOKABLE static QString coordinatesText(double latitude, double longitude);
    Q_INVOKABLE static void openInMaps(double latitude, double longitude, const QString& name);
};
