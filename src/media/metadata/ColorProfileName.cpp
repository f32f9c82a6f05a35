/*
 * Opens ICC bytes with Little CMS and returns the English (US) description, trimmed. It returns
 * nothing when the data is empty, cannot be parsed, or yields a blank description.
 */
#include "media/metadata/ColorProfileName.h"

#include <lcms2.h>

#include <vector>

std::optional<QString> colorProfileName(const QByteArray& iccProfile) {
    if (iccProfile.isEmpty()) {
        return std::nullopt;
    }
    cmsHPROFILE profile = cmsOpenProfileFromMem(iccProfile.constData(),
                                                static_cast<cmsUInt32Number>(iccProfile.size()));
    if (!profile) {
        return std::nullopt;
    }
    QString name;
    // With a null buffer, this call only reports the size it needs, in bytes.
    const cmsUInt32Number length =
        cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (length > 0) {
        // Converts bytes to wchar_t elements, with one extra zeroed element so the text is always
        // terminated.
        std::vector<wchar_t> buffer(length / sizeof(wchar_t) + 1, L'\0');
        cmsGetProfileInfo(profile, cmsInfoDescription, "en", "US", buffer.data(), length);
        name = QString::fromWCharArray(buffer.data()).trimmed();
    }
    // Every path that opened the profile reaches this close.
    cmsCloseProfile(profile);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}
