// Why an update check found no release: the network, the server's answer or the manifest.
#pragma once

#include <stdexcept>
#include <string>

class UpdateCheckError : public std::runtime_error {
public:
    enum class Reason { network, timedOut, badServerResponse, undecodableManifest };

    // `networkDescription` is the client's own words for a network failure.
    UpdateCheckError(Reason reason, const std::string& networkDescription = {});

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};
