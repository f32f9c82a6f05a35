// Reverse geocoding through OpenStreetMap's Nominatim. Its usage policy allows one request a
// second and asks for a User-Agent that names the application; both are kept here.
#pragma once

#include "async/Clock.h"
#include "media/places/Geocoder.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>

class NominatimGeocoder : public Geocoder {
public:
    // `baseAddress` is the service's root; `clock` spaces the requests.
    explicit NominatimGeocoder(QUrl baseAddress = defaultBaseAddress(),
                               Clock& clock = steadyClock());

    // PAVREL_GEOCODER_URL when set, otherwise the public Nominatim service.
    static QUrl defaultBaseAddress();

    Task<std::optional<QString>> placeName(double latitude, double longitude,
                                           QString localeIdentifier) override;

    static constexpr std::chrono::seconds requestSpacing{1};

private:
    QUrl baseAddress_;
    Clock& clock_;
    QNetworkAccessManager network_;
    std::optional<Clock::Instant> nextRequestAt_;
};

// The name in one answer of Nominatim's reverse endpoint (format jsonv2): the locality (city,
// town, village or hamlet); otherwise the place's name, state and country that are present,
// joined with ", ". None for an error answer or one without any of them.
std::optional<QString> placeNameOfNominatimAnswer(const QByteArray& json);
