// The text a view shows for a failure, in the interface language of the moment it is shown.
#pragma once

#include <QString>

#include <exception>

// The description of an error that can reach the user; for any other error, and for a
// failure no one put words to, the same plain sentence.
QString errorDescription(const std::exception_ptr& error);
QString unexplainedFailureDescription();
