/*
 * Holds the copy verification choice in memory and mirrors every assignment into the standard
 * preferences store.
 */
#include "settings/CopyVerificationSetting.h"

#include "platform/Preferences.h"

namespace {
// The key under which the choice is stored; renaming it loses the users' stored choice.
const QString enabledKey = QStringLiteral("verifiesCopies");
} // namespace

CopyVerificationSetting::CopyVerificationSetting(QObject* parent)
    : QObject(parent), isEnabled_(Preferences::standard().boolean(enabledKey).value_or(false)) {}

CopyVerificationSetting& CopyVerificationSetting::shared() {
    static CopyVerificationSetting instance;
    return instance;
}

void CopyVerificationSetting::setEnabled(bool enabled) {
    const bool changed = enabled != isEnabled_;
    isEnabled_ = enabled;
    // The value is written even when it has not changed, but the signal is sent only on a change.
    Preferences::standard().setBoolean(enabledKey, enabled);
    if (changed) {
        emit isEnabledChanged(enabled);
    }
}

void CopyVerificationSetting::setUnavailableOnPhone(bool unavailable) {
    if (unavailable != isUnavailableOnPhone_) {
        isUnavailableOnPhone_ = unavailable;
        emit isUnavailableOnPhoneChanged();
    }
}
