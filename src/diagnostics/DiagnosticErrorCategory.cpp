/*
 * Reduces an exception_ptr to log-safe words by rethrowing it inside a try block and seeing which
 * handler catches it. The category comes from the first matching handler, the type name from the
 * ABI's current-exception type, and the extra fields only from a DiagnosableError. System errors
 * are matched against a small table of portable error conditions. A null pointer gives unknown or
 * no fields, and each catch-all handler keeps the rethrown error inside these functions.
 */
#include "diagnostics/DiagnosticErrorCategory.h"

#include "async/CancelledError.h"
#include "diagnostics/DiagnosableError.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace {

// "std::filesystem::__cxx11::filesystem_error" → "filesystem_error"; template arguments stay.
QString withoutNamespaces(const QString& name) {
    // The namespace is searched only before the first '<', so a "::" inside template arguments is
    // never taken: "a::B<c::D>" gives "B<c::D>", while "Foo<std::string>" comes back whole.
    const qsizetype templateStart = name.indexOf(QLatin1Char('<'));
    const QString head = templateStart < 0 ? name : name.left(templateStart);
    const qsizetype separator = head.lastIndexOf(QStringLiteral("::"));
    return separator < 0 ? name : name.mid(separator + 2);
}

// __cxa_demangle allocates its result with malloc, hence the free deleter. Any nonzero status or
// null result falls back to the raw mangled name rather than an empty string.
QString demangled(const char* mangled) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : mangled);
}

} // namespace

QString systemErrorCategory(std::error_code code) {
    struct KnownCode {
        std::errc condition;
        const char* category;
    };
    // The first matching entry wins, and two conditions share permission_denied. The == between an
    // error_code and an errc goes through the categories' equivalence, so a system_category code
    // such as EACCES matches its portable condition.
    constexpr KnownCode knownCodes[] = {
        {std::errc::permission_denied, "permission_denied"},
        {std::errc::operation_not_permitted, "permission_denied"},
        {std::errc::no_space_on_device, "storage_full"},
        {std::errc::broken_pipe, "broken_pipe"},
        {std::errc::connection_reset, "connection_reset"},
        {std::errc::timed_out, "timeout"},
    };
    for (const KnownCode& known : knownCodes) {
        if (code == known.condition) {
            return QString::fromLatin1(known.category);
        }
    }
    return QStringLiteral("unknown");
}

QString diagnosticErrorCategory(const std::exception_ptr& error) {
    if (!error) {
        return QStringLiteral("unknown");
    }
    // Handlers are tried in order, so an error that is both a CancelledError and a
    // DiagnosableError is reported as cancelled.
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return QStringLiteral("cancelled");
    } catch (const DiagnosableError& diagnosable) {
        return diagnosable.diagnosticCategory();
    } catch (const std::system_error& systemError) {
        return systemErrorCategory(systemError.code());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

QString diagnosticErrorTypeName(const std::exception_ptr& error) {
    if (!error) {
        return QStringLiteral("unknown");
    }
    try {
        std::rethrow_exception(error);
    } catch (...) {
        // Inside catch(...) this yields the dynamic type of the exception being handled, so a
        // std::filesystem::filesystem_error caught as anything still reads "filesystem_error".
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? withoutNamespaces(demangled(type->name())) : QStringLiteral("unknown");
    }
}

DiagnosticFields diagnosticErrorFields(const std::exception_ptr& error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const DiagnosableError& diagnosable) {
        return diagnosable.diagnosticFields();
    } catch (...) {
    }
    return {};
}
