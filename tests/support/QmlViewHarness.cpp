#include "QmlViewHarness.h"

#include "app/QmlEnvironment.h"
#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

QmlViewHarness::QmlViewHarness() {
    installQmlEnvironment(engine_);
}

bool QmlViewHarness::loadDocument(const QByteArray& source, const QVariantMap& initialProperties) {
    engine_.setInitialProperties(initialProperties);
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
    if (!window_)
        return false;
    window_->show();
    return QTest::qWaitForWindowExposed(window_);
}

void QmlViewHarness::collect(QQuickItem* item, const QString& objectName,
                             QList<QQuickItem*>& found) {
    if (!item->isVisible())
        return;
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

bool QmlViewHarness::waitFor(const QString& objectName, int timeoutMs) const {
    if (!QTest::qWaitFor([&] { return find(objectName) != nullptr; }, timeoutMs))
        return false;
    // A sheet or alert takes the keyboard when its opening transition has ended.
    QTest::qWait(250);
    return true;
}

QList<QQuickItem*> QmlViewHarness::textsHolding(const QString& needle) const {
    QList<QQuickItem*> found;
    if (!window_)
        return found;
    QList<QQuickItem*> pending{window_->contentItem()->parentItem()
                                   ? window_->contentItem()->parentItem()
                                   : window_->contentItem()};
    while (!pending.isEmpty()) {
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
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, button, modifiers, centre.toPoint());
    QTest::qWait(20);
    return true;
}

bool QmlViewHarness::doubleClickItem(QQuickItem* item) {
    const QPoint centre =
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::qWait(20);
    return true;
}

void QmlViewHarness::key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window_, static_cast<Qt::Key>(key), modifiers);
    QTest::qWait(10);
}

void QmlViewHarness::type(const QString& text) {
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    QTest::qWait(10);
}

QString QmlViewHarness::screenshotDirectory(const QString& group) {
    const QString dir = QStringLiteral(PAVREL_SCREENSHOT_DIR "/") + group;
    QDir().mkpath(dir);
    return dir;
}

void QmlViewHarness::saveScreenshot(const QString& group, const QString& fileName) {
    QTest::qWait(300); // let fades and sheet transitions finish
    window_->grabWindow().save(
        QDir(screenshotDirectory(group)).filePath(fileName + QStringLiteral(".png")));
}

void QmlViewHarness::saveScreenshots(const QString& group, const QString& name) {
    for (AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        AppThemeManager::shared().setCurrent(theme);
        for (AppLanguage language : {AppLanguage::english, AppLanguage::russian}) {
            AppLanguageManager::shared().setCurrent(language);
            saveScreenshot(group, QStringLiteral("%1-%2-%3")
                                      .arg(name, language == AppLanguage::english ? "en" : "ru",
                                           theme == AppTheme::light ? "light" : "dark"));
        }
    }
    AppThemeManager::shared().setCurrent(AppTheme::light);
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
}
