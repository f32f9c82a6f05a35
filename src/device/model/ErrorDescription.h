// The text a view shows for a failed device operation, in the interface language.
#pragma once

#include <QString>

#include <exception>

QString errorDescription(const std::exception_ptr& error);
