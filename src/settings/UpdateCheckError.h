// Why an update check found no release: the network, the server's answer or the manifest.
#pragma once

#include "diagnostics/DiagnosableError.h"

#include <exception>

class UpdateCheckError : public std::exception, public DiagnosableError {
public:
    enum class Reason { network, timedOut, badServerResponse, undecodableManifest };

    explicit UpdateCheckError(Reason reason) : reason_(reason) {}

    Reason reason() const { return reason_; }

    QString description() const override;
    // network_error, timeout, bad_server_response, undecodable_manifest.
    QString diagnosticCategory() const override;
    const char* what() const noexcept override;

private:
    Reason reason_;
};
