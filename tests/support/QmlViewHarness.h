// Loads QML views offscreen in a real window, finds items by objectName, clicks and types
// into them, and saves screenshots in both languages and both themes for people to look at.
#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>

#include <functional>

class QmlViewHarness {
public:
    QmlViewHarness();

    // Loads a QML document whose root is a Window; false (with a test failure) when it fails.
    bool loadDocument(const QByteArray& source, const QVariantMap& initialProperties = {});
    // Loads a file of a QML module, such as "qrc:/Pavrel/Main.qml".
    bool loadUrl(const QUrl& url, const QVariantMap& initialProperties = {});

    QQuickWindow* window() const { return window_; }
    QQmlApplicationEngine& engine() { return engine_; }

    // The first visible item with this objectName, searched depth first; also inside popups.
    QQuickItem* find(const QString& objectName) const;
    // Every visible item with this objectName.
    QList<QQuickItem*> findAll(const QString& objectName) const;
    // Whether the item is shown and, inside a sheet or alert, that has faded in and is not
    // fading out.
    bool isFullyOpen(const QString& objectName) const;
    // Waits until the item is fully open and the window has laid it out.
    bool waitFor(const QString& objectName, int timeoutMs = 5000) const;
    // Waits until the window has laid out its items after a change (rows, sizes).
    bool waitForLayout() const;
    QString text(const QString& objectName) const;
    // Has the window's engine load `url` as an image, as a text's markup would, and waits until
    // the load has ended either way: what the engine was asked to fetch before has been asked
    // for by then.
    bool fetchImage(const QUrl& url);
    // Every visible Text item whose text holds `needle`, popups included.
    QList<QQuickItem*> textsHolding(const QString& needle) const;
    // Whether a Text item draws its text as written rather than as markup: its natural width
    // is that of its characters in its font.
    static bool drawsTextAsWritten(QQuickItem* text);

    // Clicks the middle of the item, with the given modifiers; false when it is not there.
    bool click(const QString& objectName, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    bool clickItem(QQuickItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   Qt::MouseButton button = Qt::LeftButton);
    bool doubleClickItem(QQuickItem* item);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);

    // Saves `<name>-<en|ru>-<light|dark>.png` under the build tree's screenshots/<group>
    // folder for both languages and both themes, then restores English and light.
    void saveScreenshots(const QString& group, const QString& name);
    // One screenshot under the current language and theme.
    void saveScreenshot(const QString& group, const QString& fileName);

    static QString screenshotDirectory(const QString& group);

private:
    void settleInput();
    static void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found);

    QQmlApplicationEngine engine_;
    QQuickWindow* window_ = nullptr;
};
