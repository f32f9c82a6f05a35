/*
 * resolve looks in a run-long cache keyed by rounded position and interface locale. On a miss it
 * rejects positions outside the valid ranges, asks the geocoder, and caches only a non-empty name.
 * shared() builds the geocoder and the resolver as function-local statics. The geocoder therefore
 * exists before the resolver that refers to it and is destroyed after it.
 */
#include "media/places/PhotoLocationResolver.h"

#include "async/CancellationToken.h"
#include "async/CancelledError.h"
#include "interface/AppLanguageManager.h"
#include "media/places/NominatimGeocoder.h"

#include <cmath>

PhotoLocationResolver::PhotoLocationResolver(Geocoder& geocoder) : geocoder_(geocoder) {}

PhotoLocationResolver& PhotoLocationResolver::shared() {
    static NominatimGeocoder geocoder;
    static PhotoLocationResolver instance(geocoder);
    return instance;
}

QString PhotoLocationResolver::cacheKey(double latitude, double longitude,
                                        const QString& localeIdentifier) {
    // asprintf ignores the locale: the decimal point is always ".".
    return QString::asprintf("%.5f|%.5f|", latitude, longitude) + localeIdentifier;
}

Task<std::optional<ResolvedPhotoPlace>>
PhotoLocationResolver::resolve(PhotoLocationMetadata location) {
    const QString localeIdentifier = interfaceLocaleIdentifier();
    const QString key = cacheKey(location.latitude, location.longitude, localeIdentifier);
    if (const auto cached = cache_.constFind(key); cached != cache_.constEnd()) {
        co_return *cached;
    }
    // Written as a negated <=, so a NaN coordinate, for which every comparison is false, is
    // rejected too.
    if (!(std::abs(location.latitude) <= 90) || !(std::abs(location.longitude) <= 180)) {
        co_return std::nullopt;
    }
    std::optional<QString> name;
    try {
        name =
            co_await geocoder_.placeName(location.latitude, location.longitude, localeIdentifier);
    } catch (const CancelledError&) {
        co_return std::nullopt;
    }
    // A task cancelled after the answer arrived also gets none, and nothing is cached.
    if (isCurrentTaskCancelled() || !name || name->isEmpty()) {
        co_return std::nullopt;
    }
    const ResolvedPhotoPlace place{*name};
    cache_.insert(key, place);
    co_return place;
}
