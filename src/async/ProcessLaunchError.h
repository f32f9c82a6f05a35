// The system refused to start a child process (missing file, no permission, not a program).
#pragma once

#include <string>
#include <system_error>

class ProcessLaunchError : public std::system_error {
public:
    ProcessLaunchError(std::error_code code, const std::string& reason)
        : std::system_error(code, reason) {}
};
