// The sheets of the main window, and which one is open: shared by the menu commands and
// the browser's Settings and About tiles, observed by the window's content.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

enum class AppSheet { settings, about };

// "settings", "about".
QString appSheetRawValue(AppSheet sheet);
std::optional<AppSheet> appSheetFromRawValue(const QString& rawValue);

// One per main window, on the main thread. QML sees `active` as the open sheet's raw value,
// empty while no sheet is open.
class AppSheetRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString active READ activeRawValue WRITE setActiveRawValue NOTIFY activeChanged)

public:
    using QObject::QObject;

    std::optional<AppSheet> active() const { return active_; }
    // The tiles set it directly; dismissing a sheet clears it.
    void setActive(std::optional<AppSheet> sheet);

    QString activeRawValue() const;
    // An empty text clears it; an unknown raw value is ignored.
    void setActiveRawValue(const QString& rawValue);

    // The browser's Settings and About tiles.
    Q_INVOKABLE void openSettings() { setActive(AppSheet::settings); }
    Q_INVOKABLE void openAbout() { setActive(AppSheet::about); }
    // The open sheet was dismissed.
    Q_INVOKABLE void dismiss() { setActive(std::nullopt); }

signals:
    void activeChanged();

private:
    std::optional<AppSheet> active_;
};
