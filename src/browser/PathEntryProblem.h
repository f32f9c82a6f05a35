// Why a folder typed into the path bar was not opened, described in the language of the
// moment it is shown.
#pragma once

#include <QString>

#include <exception>

struct PathEntryProblem {
    enum class Reason { outsideSharedStorage, missing, notAFolder, failed };
    Reason reason;
    // The folder as resolved; empty when it led outside shared storage.
    QString path;
    // What the phone or adb answered, for `failed`.
    std::exception_ptr failure;

    QString description() const;
    // The word written to the diagnostic log.
    QString outcomeName() const;
    bool operator==(const PathEntryProblem&) const = default;
};
