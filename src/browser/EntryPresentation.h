// What the browser's rows and inspector show for an entry: its symbol, its date, its folder.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class EntryPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The system symbol of the entry's kind ("folder.fill", "photo.fill", …).
    Q_INVOKABLE QString symbolName(const QString& name, bool isDirectory) const;
    // The date in the system's abbreviated style with a short time; "—" when unknown.
    Q_INVOKABLE QString modificationText(const QVariant& modifiedAt) const;
    // The folder that holds `path`.
    Q_INVOKABLE QString parentPath(const QString& path) const;
};
