/*
 * Gives each reason for a failed update check three forms: a message for the user in Russian and
 * English, a fixed category name for diagnostics, and a plain name for what().
 */
#include "settings/UpdateCheckError.h"

#include "interface/AppLanguageManager.h"

// The user-facing text, chosen through localizedText from its Russian and English versions.
QString UpdateCheckError::description() const {
    switch (reason_) {
    case Reason::network:
        return localizedText(QStringLiteral("Сайт обновлений недоступен."),
                             QStringLiteral("The update site cannot be reached."));
    case Reason::timedOut:
        return localizedText(QStringLiteral("Сайт обновлений не ответил вовремя."),
                             QStringLiteral("The update site did not answer in time."));
    case Reason::badServerResponse:
        return localizedText(QStringLiteral("Сайт обновлений вернул неверный ответ."),
                             QStringLiteral("The update site returned a bad response."));
    case Reason::undecodableManifest:
        return localizedText(
            QStringLiteral("Сведения о выпуске записаны в неизвестном формате."),
            QStringLiteral("The release information is not in the expected format."));
    }
    // Reached only by a value outside the four enumerators, which then has no description.
    return {};
}

// These names are fixed strings for the diagnostic log and do not depend on the interface
// language.
QString UpdateCheckError::diagnosticCategory() const {
    switch (reason_) {
    case Reason::network:
        return QStringLiteral("network_error");
    case Reason::timedOut:
        return QStringLiteral("timeout");
    case Reason::badServerResponse:
        return QStringLiteral("bad_server_response");
    case Reason::undecodableManifest:
        return QStringLiteral("undecodable_manifest");
    }
    return QStringLiteral("unknown");
}

// Returns string literals, so the pointer stays valid for the whole run and nothing is allocated
// inside a noexcept call.
const char* UpdateCheckError::what() const noexcept {
    switch (reason_) {
    case Reason::network:
        return "UpdateCheckError.network";
    case Reason::timedOut:
        return "UpdateCheckError.timedOut";
    case Reason::badServerResponse:
        return "UpdateCheckError.badServerResponse";
    case Reason::undecodableManifest:
        return "UpdateCheckError.undecodableManifest";
    }
    return "UpdateCheckError";
}
