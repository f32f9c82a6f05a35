#include "settings/UpdateCheckError.h"

namespace {
// The diagnostic log reduces these to a safe category ("timed out" gives `timeout`).
std::string description(UpdateCheckError::Reason reason, const std::string& networkDescription) {
    switch (reason) {
    case UpdateCheckError::Reason::network:
        return networkDescription;
    case UpdateCheckError::Reason::timedOut:
        return "The request timed out.";
    case UpdateCheckError::Reason::badServerResponse:
        return "The server returned a bad response.";
    case UpdateCheckError::Reason::undecodableManifest:
        return "The release manifest is not in the expected format.";
    }
    return {};
}
} // namespace

UpdateCheckError::UpdateCheckError(Reason reason, const std::string& networkDescription)
    : std::runtime_error(description(reason, networkDescription)), reason_(reason) {}
