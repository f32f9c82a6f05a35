/*
 * Turns each sheet into its raw text and back, and keeps the open sheet in the router. The router
 * signals only on a real change, and its raw-value setter is the path by which QML writes the
 * `active` property.
 */
#include "app/AppSheet.h"

QString appSheetRawValue(AppSheet sheet) {
    switch (sheet) {
    case AppSheet::settings:
        return QStringLiteral("settings");
    case AppSheet::about:
        return QStringLiteral("about");
    }
    // Reached only for a value outside the enum, such as a cast integer, and yields empty text.
    return {};
}

std::optional<AppSheet> appSheetFromRawValue(const QString& rawValue) {
    // Parsing checks each sheet against its own raw value, so it stays in step with
    // appSheetRawValue: "about" matches on the second pass, while "About" matches neither and
    // gives nullopt.
    for (const AppSheet sheet : {AppSheet::settings, AppSheet::about}) {
        if (appSheetRawValue(sheet) == rawValue) {
            return sheet;
        }
    }
    return std::nullopt;
}

void AppSheetRouter::setActive(std::optional<AppSheet> sheet) {
    if (sheet != active_) {
        active_ = sheet;
        emit activeChanged();
    }
}

QString AppSheetRouter::activeRawValue() const {
    return active_ ? appSheetRawValue(*active_) : QString();
}

void AppSheetRouter::setActiveRawValue(const QString& rawValue) {
    if (rawValue.isEmpty()) {
        setActive(std::nullopt);
    } else if (const auto sheet = appSheetFromRawValue(rawValue)) {
        setActive(*sheet);
    }
}
