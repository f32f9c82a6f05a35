// The settings, about, licence and update sheets in an offscreen window over the application's
// shared objects, with the product web site and the statistics service on a loopback server.
#pragma once

#include "LoopbackHTTPServer.h"
#include "OpenedWebPages.h"
#include "QmlViewHarness.h"
#include "platform/FreshPreferences.h"

#include <QQuickItem>

#include <gtest/gtest.h>

class SettingsViewTest : public testing::Test {
protected:
    SettingsViewTest();
    ~SettingsViewTest() override;

    // Loads the window; `bundlePath` is the bundle the about sheet describes.
    void show(const QString& bundlePath = QString());
    // Calls a function of the window's document: openSettings, openAbout.
    void call(const char* function);

    // The visible item named `objectName` inside `root`.
    static QQuickItem* findIn(QQuickItem* root, const QString& objectName);
    QQuickItem* segment(const QString& picker, int index) const;
    bool isOpen(const QString& objectName) const;
    bool waitUntilClosed(const QString& objectName) const;

    void serveManifest(const QByteArray& json, int status = 200);

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    OpenedWebPages pages_;
    QmlViewHarness views_;
};
