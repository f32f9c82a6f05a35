/*
 * Snaps every scale onto the clamped step grid, whether read from the preferences or set later;
 * setScale stores and signals only real changes.
 */
#include "browser/BrowserInterfaceScale.h"

#include "platform/Preferences.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

const QString storageKey = QStringLiteral("fileBrowserInterfaceScale");

double onStep(double scale) {
    if (!std::isfinite(scale))
        return BrowserInterfaceScale::defaultScale;
    const double clamped =
        std::clamp(scale, BrowserInterfaceScale::minimum, BrowserInterfaceScale::maximum);
    // Example: 0.87 / 0.05 = 17.4 rounds to 17, so 0.85; NaN or infinity becomes 1.0 before
    // clamping.
    return std::round(clamped / BrowserInterfaceScale::step) * BrowserInterfaceScale::step;
}

} // namespace

BrowserInterfaceScale::BrowserInterfaceScale(QObject* parent)
    : QObject(parent),
      scale_(onStep(Preferences::standard().number(storageKey).value_or(defaultScale))) {}

void BrowserInterfaceScale::setScale(double scale) {
    const double stepped = onStep(scale);
    // Half a step of tolerance absorbs floating error, so setting the same value again stores and
    // emits nothing.
    if (std::abs(stepped - scale_) < step / 2)
        return;
    scale_ = stepped;
    Preferences::standard().setNumber(storageKey, scale_);
    emit scaleChanged();
}
