// The inspector's rows for a photo's stored properties: image properties, where it was taken
// and the DNG tags, each as a text pair ready to show. Rows whose value is unknown are left
// out. `metadata` is the photo's properties keyed by their field names (pixelWidth,
// cameraMake, location, dng, …).
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class PhotoFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Each row is {name, label: {russian, english}, value: {russian, english}}.
    Q_INVOKABLE static QVariantList imageRows(const QVariant& metadata);
    // Altitude and camera direction of the position.
    Q_INVOKABLE static QVariantList locationRows(const QVariant& metadata);
    Q_INVOKABLE static QVariantList dngRows(const QVariant& metadata);
    // "55.750000, 37.620000": latitude first, six decimals.
    Q_INVOKABLE static QString coordinatesText(double latitude, double longitude);

    // The single texts behind the rows.
    static QString aspectRatioText(qint64 width, qint64 height);
    static QString cameraText(const QString& make, const QString& model);
    static QString exposureText(double seconds);
    static QString dateTakenText(const QString& capturedAt);
};
