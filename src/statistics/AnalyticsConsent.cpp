/*
 * Converts consent to and from its stored text; parsing reuses the same switch, so the two
 * directions cannot disagree.
 */
#include "statistics/AnalyticsConsent.h"

#include <array>

namespace {
// The values the parser tries; a new enum value must be added here too, or its text never parses
// back.
constexpr std::array allConsents = {AnalyticsConsent::undecided, AnalyticsConsent::granted,
                                    AnalyticsConsent::denied};
}

QString analyticsConsentRawValue(AnalyticsConsent consent) {
    switch (consent) {
    case AnalyticsConsent::undecided:
        return QStringLiteral("undecided");
    case AnalyticsConsent::granted:
        return QStringLiteral("granted");
    case AnalyticsConsent::denied:
        return QStringLiteral("denied");
    }
    // A value outside the enum gives an empty text.
    return {};
}

std::optional<AnalyticsConsent> analyticsConsentFromRawValue(const QString& rawValue) {
    for (AnalyticsConsent consent : allConsents) {
        if (analyticsConsentRawValue(consent) == rawValue) {
            return consent;
        }
    }
    // Unknown or empty text gives nullopt, leaving the default to the caller.
    return std::nullopt;
}
