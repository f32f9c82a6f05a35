// Turns a position into the name of the place there, in a language given by a locale
// identifier ("en_US", "ru_RU").
#pragma once

#include "async/Task.h"

#include <QString>

#include <optional>

class Geocoder {
public:
    virtual ~Geocoder() = default;

    // None when the service knows no name or cannot be reached. Cancelling the calling task
    // stops the request and ends the wait with CancelledError.
    virtual Task<std::optional<QString>> placeName(double latitude, double longitude,
                                                   QString localeIdentifier) = 0;
};
