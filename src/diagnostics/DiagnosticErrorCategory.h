// Reduces an error to the fixed words the diagnostic log may carry: a safe category, the
// error's type name and the numbers an error offers for the log.
#pragma once

#include "diagnostics/DiagnosticLine.h"

#include <QString>

#include <exception>
#include <system_error>

// The category of a system error code: permission_denied, storage_full, broken_pipe,
// connection_reset, timeout, else unknown.
QString systemErrorCategory(std::error_code code);

// cancelled, the category a DiagnosableError names, a system error's category, else unknown.
QString diagnosticErrorCategory(const std::exception_ptr& error);

// The error's class name without namespaces ("DeviceRepositoryError", "system_error").
QString diagnosticErrorTypeName(const std::exception_ptr& error);

// The fields a DiagnosableError offers (required_bytes and available_bytes of a storage
// shortfall); empty for any other error.
DiagnosticFields diagnosticErrorFields(const std::exception_ptr& error);
