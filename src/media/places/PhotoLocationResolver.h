// The place where a photo was taken, as a short name, in the interface language. Every answer
// is kept for the rest of the run, per position rounded to five decimals (about a metre) and
// per language; failures are not kept, so a later call asks again.
#pragma once

#include "async/Task.h"
#include "media/metadata/PhotoMetadata.h"
#include "media/places/Geocoder.h"

#include <QHash>
#include <QString>

#include <optional>

struct ResolvedPhotoPlace {
    QString displayName;

    bool operator==(const ResolvedPhotoPlace&) const = default;
};

class PhotoLocationResolver {
public:
    explicit PhotoLocationResolver(Geocoder& geocoder);

    // Over Nominatim, created on first use.
    static PhotoLocationResolver& shared();

    // None for an invalid position, a failed or empty lookup, and a cancelled task; never
    // throws.
    Task<std::optional<ResolvedPhotoPlace>> resolve(PhotoLocationMetadata location);

    // "55.75583|37.61767|en_US".
    static QString cacheKey(double latitude, double longitude, const QString& localeIdentifier);

private:
    Geocoder& geocoder_;
    QHash<QString, ResolvedPhotoPlace> cache_;
};
