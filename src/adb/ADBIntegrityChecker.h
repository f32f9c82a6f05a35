// Start-up check that the bundle's adb is present, executable and has the digest the
// bundle records for it, and that the libraries beside it are exactly those it records.
#pragma once

#include "platform/AppBundle.h"

#include <QString>
#include <optional>
#include <variant>

enum class ADBIntegrityFailure {
    integrityDataMissing,
    executableMissing,
    notExecutable,
    checksumMismatch
};

// The code the failure screen shows ("ADB_CHECKSUM_MISMATCH").
QString diagnosticCode(ADBIntegrityFailure failure);

struct ADBIntegrityValid {
    bool operator==(const ADBIntegrityValid&) const = default;
};
using ADBIntegrityResult = std::variant<ADBIntegrityFailure, ADBIntegrityValid>;

class ADBIntegrityChecking {
public:
    virtual ~ADBIntegrityChecking() = default;
    // Blocking: reads and hashes the executable and its libraries. Callers run it off the
    // main thread.
    virtual ADBIntegrityResult verify() const = 0;
};

class ADBIntegrityChecker final : public ADBIntegrityChecking {
public:
    explicit ADBIntegrityChecker(const AppBundle& bundle);

    ADBIntegrityResult verify() const override;

private:
    std::optional<ADBIntegrityFailure> verifyLibraries() const;

    QString executablePath_;
    QString librariesPath_;
    // Empty when the bundle has no digest resource.
    QString checksumPath_;
    QString librariesChecksumPath_;
};
