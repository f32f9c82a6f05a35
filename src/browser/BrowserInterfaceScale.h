// The browser's interface scale: a factor from 50 % to 125 % in steps of 5 %, kept in the
// preferences under fileBrowserInterfaceScale. The path bar, the list and its rows multiply
// their metrics by it.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class BrowserInterfaceScale : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(double minimum MEMBER minimum CONSTANT)
    Q_PROPERTY(double maximum MEMBER maximum CONSTANT)
    Q_PROPERTY(double step MEMBER step CONSTANT)

public:
    static constexpr double minimum = 0.5;
    static constexpr double maximum = 1.25;
    static constexpr double step = 0.05;
    static constexpr double defaultScale = 1.0;

    // Reads the stored scale; an absent or unreadable one is 100 %.
    explicit BrowserInterfaceScale(QObject* parent = nullptr);

    double scale() const { return scale_; }
    // Kept within the range and on a step, then stored at once.
    void setScale(double scale);
    Q_INVOKABLE void reset() { setScale(defaultScale); }

signals:
    void scaleChanged();

private:
    double scale_ = defaultScale;
};
