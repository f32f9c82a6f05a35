/*
 * Sets up the QML engine and windows the photo tests draw, finds items by name, writes screenshots
 * for each language and theme, and fakes the desktop's geo: handling. PhotoViewEngine fixes
 * English and light before any document loads, and saveScreenshots returns to those same settings,
 * so the next step starts from the state the engine set. registerGeoHandler edits mimeapps.list
 * and a desktop entry under the writable config and data locations. HeldMimeQuery shadows xdg-mime
 * on PATH until release() or its destructor lets the query through.
 */
#include "PhotoViewSupport.h"

#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"
#include "photo/MapTiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The engine does not take ownership of its network factory, so the factory lives at file scope
// and outlives every PhotoViewEngine.
MapNetworkAccessFactory networkFactory;
}

PhotoViewEngine::PhotoViewEngine() {
    engine_.addImportPath(QStringLiteral("qrc:/"));
    engine_.setNetworkAccessManagerFactory(&networkFactory);
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    AppThemeManager::shared().setCurrent(AppTheme::light);
}

QQuickWindow* PhotoViewEngine::load(const QByteArray& source, QSize size) {
    engine_.loadData(source);
    if (engine_.rootObjects().isEmpty()) {
        ADD_FAILURE() << "the document did not load";
        return nullptr;
    }
    // rootObjects() keeps the roots of earlier loads too, so the last one is the document just
    // loaded.
    auto* window = qobject_cast<QQuickWindow*>(engine_.rootObjects().constLast());
    if (!window) {
        ADD_FAILURE() << "the document's root is not a window";
        return nullptr;
    }
    window->resize(size);
    window->show();
    window->requestActivate();
    // These are non-fatal expectations: a window that never becomes exposed or active is still
    // returned, and the test is marked failed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return window;
}

// Returns the first visible item with this name, else the first hidden one, else nullptr when no
// item has it. This way a name shared with a hidden copy still finds the one on screen.
QQuickItem* findItem(QQuickWindow* window, const QString& objectName) {
    const QList<QQuickItem*> items = window->findChildren<QQuickItem*>(objectName);
    for (QQuickItem* item : items) {
        if (item->isVisible()) {
            return item;
        }
    }
    return items.isEmpty() ? nullptr : items.first();
}

void saveScreenshots(QQuickWindow* window, const QString& name) {
    const QString directory = QStringLiteral(PAVREL_SCREENSHOT_DIR);
    QDir().mkpath(directory);
    for (const auto language : {AppLanguage::english, AppLanguage::russian}) {
        for (const auto theme : {AppTheme::light, AppTheme::dark}) {
            AppLanguageManager::shared().setCurrent(language);
            AppThemeManager::shared().setCurrent(theme);
            // Let bindings, animations and images settle.
            QTest::qWait(400);
            // For name "map" with Russian and dark, the file is "map-ru-dark.png".
            const QString file = QStringLiteral("%1-%2-%3.png")
                                     .arg(name, language == AppLanguage::english ? "en" : "ru",
                                          theme == AppTheme::light ? "light" : "dark");
            EXPECT_TRUE(window->grabWindow().save(QDir(directory).filePath(file)))
                << file.toStdString();
        }
    }
    // Back to the language and theme the engine starts with, for the steps that follow.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    AppThemeManager::shared().setCurrent(AppTheme::light);
}

void registerGeoHandler(bool registered) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    QFile list(QDir(config).filePath(QStringLiteral("mimeapps.list")));
    // The list is truncated first, so the unregistered case leaves an empty list with no default
    // for geo:.
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString applications =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("applications"));
    QFile entry(QDir(applications).filePath(QStringLiteral("maps.desktop")));
    // An application that declares geo: is found even when no default names it.
    if (!registered) {
        // Removing the entry, not only the default, is what leaves geo: unhandled.
        entry.remove();
        return;
    }
    list.write("[Default Applications]\nx-scheme-handler/geo=maps.desktop\n");
    QDir().mkpath(applications);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entry.write("[Desktop Entry]\nType=Application\nName=Maps\nExec=true "
                "%u\nMimeType=x-scheme-handler/geo;\n");
}

HeldMimeQuery::HeldMimeQuery() : previousPath_(qgetenv("PATH")) {
    // The real tool is looked up before PATH changes, so the wrapper cannot find itself.
    const QString real = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    QFile script(folder_.filePath(QStringLiteral("xdg-mime")));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // The script polls every 0.05 s for a file named released in the temporary folder, then execs
    // the real tool with the same arguments.
    script.write("#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(folder_.filePath("released")) +
                 "' ]; do sleep 0.05; done\nexec '" + QFile::encodeName(real) + "' \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Prepending the folder makes this script the xdg-mime that anything started afterwards finds
    // first.
    qputenv("PATH", QFile::encodeName(folder_.path()) + ":" + previousPath_);
}

HeldMimeQuery::~HeldMimeQuery() {
    // Releasing before restoring PATH lets any script still waiting go on to the real tool.
    release();
    qputenv("PATH", previousPath_);
}

void HeldMimeQuery::release() {
    // Opening for writing creates the empty file the script waits for; the temporary QFile closes
    // it at once.
    QFile(folder_.filePath(QStringLiteral("released"))).open(QIODevice::WriteOnly);
}
