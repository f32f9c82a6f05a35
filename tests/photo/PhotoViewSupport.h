// Loads the photo windows offscreen with the language, theme and icons every view reads,
// saves screenshots in both languages and both themes, and stands in for the desktop's maps
// application.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

class PhotoViewEngine {
public:
    PhotoViewEngine();

    // Loads a document whose root is a Window, shows it at `size` and waits until it is active.
    QQuickWindow* load(const QByteArray& source, QSize size = {1200, 800});

    QQmlApplicationEngine& engine() { return engine_; }

private:
    QQmlApplicationEngine engine_;
};

QQuickItem* findItem(QQuickWindow* window, const QString& objectName);

// Saves `<name>-<en|ru>-<light|dark>.png` under build/tests/photo/screenshots, then restores
// English and light.
void saveScreenshots(QQuickWindow* window, const QString& name);

// Records geo: addresses instead of starting a maps application.
class OpenedGeoAddresses : public QObject {
    Q_OBJECT
public:
    OpenedGeoAddresses() { QDesktopServices::setUrlHandler(QStringLiteral("geo"), this, "open"); }
    ~OpenedGeoAddresses() override { QDesktopServices::unsetUrlHandler(QStringLiteral("geo")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Registers (or removes) a maps application for geo: in the temporary home's desktop settings.
void registerGeoHandler(bool registered);

// Puts an xdg-mime first on PATH that keeps the desktop's answer back until released, then
// answers as the real one does.
class HeldMimeQuery {
public:
    HeldMimeQuery();
    ~HeldMimeQuery();
    void release();

private:
    QTemporaryDir folder_;
    QByteArray previousPath_;
};
