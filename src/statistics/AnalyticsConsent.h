// The user's answer to sending anonymous usage statistics, stored under analyticsConsent.
#pragma once

#include <QString>

#include <optional>

enum class AnalyticsConsent { undecided, granted, denied };

// "undecided", "granted", "denied".
QString analyticsConsentRawValue(AnalyticsConsent consent);
std::optional<AnalyticsConsent> analyticsConsentFromRawValue(const QString& rawValue);
