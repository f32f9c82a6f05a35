/*
 * Drives one QML window through a single engine. A load fills window_, and searches walk visible
 * items from the content item's parent so that popups are included. Every click, key or typed text
 * is followed by an event-loop pass and a wait for polish. Screenshots switch the shared theme and
 * language managers, then set them back.
 */
#include "QmlViewHarness.h"

#include "StillPicture.h"

#include "app/QmlEnvironment.h"
#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <memory>

QmlViewHarness::QmlViewHarness() {
    // Runs before any load, since both loaders use this engine.
    installQmlEnvironment(engine_);
}

bool QmlViewHarness::loadDocument(const QByteArray& source, const QVariantMap& initialProperties) {
    // The initial properties apply to the root created by the next load.
    engine_.setInitialProperties(initialProperties);
    // The qrc URL is the document's own address, against which relative URLs in it resolve.
    engine_.loadData(source, QUrl(QStringLiteral("qrc:/test/View.qml")));
    if (engine_.rootObjects().isEmpty()) {
        ADD_FAILURE() << "the QML document did not load";
        return false;
    }
    window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().constFirst());
    if (!window_) {
        ADD_FAILURE() << "the QML document's root is not a window";
        return false;
    }
    window_->show();
    window_->requestActivate();
    // Returns false when the window does not become active within QTest's default wait.
    return QTest::qWaitForWindowActive(window_);
}

bool QmlViewHarness::loadUrl(const QUrl& url, const QVariantMap& initialProperties) {
    engine_.setInitialProperties(initialProperties);
    engine_.load(url);
    if (engine_.rootObjects().isEmpty()) {
        ADD_FAILURE() << "the QML file did not load";
        return false;
    }
    window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().constFirst());
    // Unlike loadDocument, a root that is not a window returns false without a test failure. Only
    // exposure is awaited here, not activation.
    if (!window_)
        return false;
    window_->show();
    return QTest::qWaitForWindowExposed(window_);
}

void QmlViewHarness::collect(QQuickItem* item, const QString& objectName,
                             QList<QQuickItem*>& found) {
    // A hidden item hides its whole subtree, so nothing below it is collected.
    if (!item->isVisible())
        return;
    // The item is checked before its children, so matches come in depth-first pre-order and find()
    // returns the earliest one.
    if (item->objectName() == objectName)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, objectName, found);
}

QList<QQuickItem*> QmlViewHarness::findAll(const QString& objectName) const {
    QList<QQuickItem*> found;
    if (window_) {
        // Popups live under the window's overlay, which is a child of the content item's parent.
        collect(window_->contentItem()->parentItem() ? window_->contentItem()->parentItem()
                                                     : window_->contentItem(),
                objectName, found);
    }
    return found;
}

QQuickItem* QmlViewHarness::find(const QString& objectName) const {
    const QList<QQuickItem*> found = findAll(objectName);
    return found.isEmpty() ? nullptr : found.constFirst();
}

bool QmlViewHarness::isFullyOpen(const QString& objectName) const {
    const QQuickItem* item = find(objectName);
    if (!item)
        return false;
    // A sheet or alert takes the keyboard once it has opened, when its fade in has ended.
    for (const QQuickItem* above = item; above; above = above->parentItem()) {
        if (!above->inherits("QQuickPopupItem"))
            continue;
        const QObject* popup = above->parent();
        // && binds tighter than ?:, so a real QQuickPopup must report opened, while any other
        // popup item counts only at full opacity. Every enclosing popup must pass.
        if (popup && popup->inherits("QQuickPopup") ? !popup->property("opened").toBool()
                                                    : above->opacity() < 1)
            return false;
    }
    return true;
}

bool QmlViewHarness::waitFor(const QString& objectName, int timeoutMs) const {
    // The layout wait runs only after the item opened in time; a timeout returns false at once.
    return QTest::qWaitFor([&] { return isFullyOpen(objectName); }, timeoutMs) && waitForLayout();
}

bool QmlViewHarness::fetchImage(const QUrl& url) {
    QQmlComponent component(&engine_);
    // An asynchronous Image whose ended turns true on either Ready or Error, so a failed fetch
    // also ends the wait.
    component.setData(
        "import QtQuick\n"
        "Image {\n"
        "    readonly property bool ended: status === Image.Ready || status === Image.Error\n"
        "    asynchronous: true\n"
        "}\n",
        QUrl());
    // Owned here, so the image is destroyed when the method returns, after the wait.
    const std::unique_ptr<QObject> image(
        component.createWithInitialProperties({{QStringLiteral("source"), url}}));
    if (!image) {
        ADD_FAILURE() << component.errorString().toStdString();
        return false;
    }
    return QTest::qWaitFor([&] { return image->property("ended").toBool(); }, 5000);
}

bool QmlViewHarness::waitForLayout() const {
    return QQuickTest::qWaitForPolish(window_);
}

QList<QQuickItem*> QmlViewHarness::textsHolding(const QString& needle) const {
    QList<QQuickItem*> found;
    if (!window_)
        return found;
    QList<QQuickItem*> pending{window_->contentItem()->parentItem()
                                   ? window_->contentItem()->parentItem()
                                   : window_->contentItem()};
    while (!pending.isEmpty()) {
        // takeLast makes the list a stack, so children are visited last first and results come in
        // a different order than findAll's.
        QQuickItem* item = pending.takeLast();
        if (!item->isVisible())
            continue;
        if (item->inherits("QQuickText") && item->property("text").toString().contains(needle))
            found.append(item);
        pending.append(item->childItems());
    }
    return found;
}

bool QmlViewHarness::drawsTextAsWritten(QQuickItem* text) {
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    // A text drawn as markup is narrower than its source: "<b>x</b>" draws as a bold x, so the gap
    // exceeds the 2-pixel tolerance and the result is false.
    return qAbs(text->implicitWidth() -
                metrics.horizontalAdvance(text->property("text").toString())) < 2;
}

QString QmlViewHarness::text(const QString& objectName) const {
    QQuickItem* item = find(objectName);
    return item ? item->property("text").toString() : QString();
}

bool QmlViewHarness::click(const QString& objectName, Qt::KeyboardModifiers modifiers,
                           Qt::MouseButton button) {
    QQuickItem* item = find(objectName);
    if (!item) {
        ADD_FAILURE() << "no visible item named " << objectName.toStdString();
        return false;
    }
    return clickItem(item, modifiers, button);
}

bool QmlViewHarness::clickItem(QQuickItem* item, Qt::KeyboardModifiers modifiers,
                               Qt::MouseButton button) {
    // Where the item is after the latest change (a language's longer texts move buttons).
    waitForLayout();
    // A QQuickItem's scene coordinates are the window's coordinates, which mouseClick expects;
    // toPoint rounds the centre.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, button, modifiers, centre.toPoint());
    settleInput();
    // Always true once an item is given; only click() reports a missing one.
    return true;
}

bool QmlViewHarness::doubleClickItem(QQuickItem* item) {
    const QPoint centre =
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    // A single click at the same point precedes the double click, and unlike clickItem no layout
    // wait comes first.
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
    settleInput();
    return true;
}

void QmlViewHarness::key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window_, static_cast<Qt::Key>(key), modifiers);
    settleInput();
}

void QmlViewHarness::type(const QString& text) {
    // Each character is sent as Qt::Key_unknown carrying its text, so only the text reaches text
    // fields. Input settles once, after the last character.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    settleInput();
}

QString QmlViewHarness::screenshotDirectory(const QString& group) {
    // The build's PAVREL_SCREENSHOT_DIR literal joined with the group. mkpath's result is not
    // checked, so the path is returned either way.
    const QString dir = QStringLiteral(PAVREL_SCREENSHOT_DIR "/") + group;
    QDir().mkpath(dir);
    return dir;
}

void QmlViewHarness::settleInput() {
    // The input's reactions that were posted (bindings, queued calls, layout) run before the
    // test looks.
    QCoreApplication::processEvents();
    waitForLayout();
}

void QmlViewHarness::saveScreenshot(const QString& group, const QString& fileName) {
    stillPicture(window_).save(
        QDir(screenshotDirectory(group)).filePath(fileName + QStringLiteral(".png")));
}

void QmlViewHarness::saveScreenshots(const QString& group, const QString& name) {
    // Theme is the outer loop, so the name "main" gives main-en-light, main-ru-light, main-en-dark
    // and main-ru-dark, in that order.
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        AppThemeManager::shared().setCurrent(theme);
        for (AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
            AppLanguageManager::shared().setCurrent(language);
            saveScreenshot(group, QStringLiteral("%1-%2-%3")
                                      .arg(name, language == AppLanguage::english ? "en" : "ru",
                                           theme == AppTheme::light ? "light" : "dark"));
        }
    }
    // Back to light and English whatever was current before, so later tests start from those.
    AppThemeManager::shared().setCurrent(AppTheme::light);
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
}
