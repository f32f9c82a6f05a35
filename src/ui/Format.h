// Byte counts for QML, in the system's locale whatever the interface language.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Format : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A JavaScript number arrives as a double; byte counts stay exact below 2^53.
    Q_INVOKABLE QString byteCount(double byteCount) const;
};
