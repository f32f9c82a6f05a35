/*
 * Asks a Nominatim reverse endpoint for the name of a place. placeName first waits for its turn:
 * nextRequestAt_ spaces requests one requestSpacing apart. It then builds a reverse query with
 * rounded coordinates and an Accept-Language list, and sends it with a transfer timeout and an
 * identifying User-Agent. The answer's bytes go to placeNameOfNominatimAnswer, which prefers a
 * locality and otherwise joins whatever name, state and country the answer carries. A network
 * error or an unusable answer becomes none.
 */
#include "media/places/NominatimGeocoder.h"

#include "async/NetworkReplyWait.h"
#include "platform/AppVersion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <memory>

namespace {

// Passed to setTransferTimeout: a transfer that stays idle this long ends with an error, which
// placeName turns into none.
constexpr int requestTimeoutMilliseconds = 15'000;
// About 11 m: enough to name a place, and the service is not told where exactly the photo was
// taken.
constexpr int placeDecimals = 4;

// Empty when the key is missing, is not a string, or holds only whitespace, so callers need to
// test only isEmpty.
QString nonEmptyText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

// "ru_RU" → "ru-RU,ru": the region's form first, the bare language as a fallback.
QString acceptLanguage(const QString& localeIdentifier) {
    const QString tag = QString(localeIdentifier).replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString language = tag.section(QLatin1Char('-'), 0, 0);
    // A locale without a region, such as "en", gives a tag equal to its language, so no duplicate
    // fallback is appended.
    return language == tag ? tag : tag + QLatin1Char(',') + language;
}

} // namespace

NominatimGeocoder::NominatimGeocoder(QUrl baseAddress, Clock& clock)
    : baseAddress_(std::move(baseAddress)), clock_(clock) {
    network_.setCookieJar(nullptr);
    // Each reply is owned by the unique_ptr in placeName, so the manager must not delete it as
    // well.
    network_.setAutoDeleteReplies(false);
}

QUrl NominatimGeocoder::defaultBaseAddress() {
    // An environment variable with a non-empty value replaces the public service.
    const QByteArray configured = qgetenv("PAVREL_GEOCODER_URL");
    if (!configured.isEmpty()) {
        return QUrl(QString::fromUtf8(configured));
    }
    return QUrl(QStringLiteral("https://nominatim.openstreetmap.org"));
}

Task<std::optional<QString>> NominatimGeocoder::placeName(double latitude, double longitude,
                                                          QString localeIdentifier) {
    // Each request takes the next free second; later callers queue behind it.
    const Clock::Instant now = clock_.now();
    // Example: a first call at t=0 takes slot 0 and sets the next slot to 1 s. A second call at
    // 0.3 s takes slot 1 s, sleeps 0.7 s and moves the next slot to 2 s. The slot is reserved
    // before the sleep, so callers that arrive while others wait each get a distinct second.
    const Clock::Instant slot = nextRequestAt_ && *nextRequestAt_ > now ? *nextRequestAt_ : now;
    nextRequestAt_ = slot + requestSpacing;
    if (slot > now) {
        co_await clock_.sleep(slot - now);
    }

    QUrl address = baseAddress_;
    QString path = address.path();
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    address.setPath(path + QStringLiteral("reverse"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("jsonv2"));
    // Example with four decimals: a latitude of 55.755831 is sent as 55.7558.
    query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'f', placeDecimals));
    query.addQueryItem(QStringLiteral("lon"), QString::number(longitude, 'f', placeDecimals));
    query.addQueryItem(QStringLiteral("addressdetails"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("accept-language"), acceptLanguage(localeIdentifier));
    address.setQuery(query);

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Pavrel/%1 (desktop file manager for Android phones)")
                          .arg(displayVersion()));
    request.setTransferTimeout(requestTimeoutMilliseconds);
    // Deleted when the coroutine ends, including when a cancelled wait throws out of it.
    const std::unique_ptr<QNetworkReply> reply(network_.get(request));
    co_await waitForReply(*reply);
    if (reply->error() != QNetworkReply::NoError) {
        co_return std::nullopt;
    }
    co_return placeNameOfNominatimAnswer(reply->readAll());
}

std::optional<QString> placeNameOfNominatimAnswer(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Anything that is not a JSON object (bad JSON, an array), or an object with an "error"
    // member, gives none.
    if (!document.isObject() || document.object().contains(QStringLiteral("error"))) {
        return std::nullopt;
    }
    const QJsonObject answer = document.object();
    const QJsonObject address = answer.value(QStringLiteral("address")).toObject();
    // Tried in this order, so a city wins over a town in the same answer; the first non-empty one
    // is returned on its own.
    for (const char* key : {"city", "town", "village", "hamlet"}) {
        const QString locality = nonEmptyText(address, key);
        if (!locality.isEmpty()) {
            return locality;
        }
    }
    QStringList parts;
    // Example: with no locality, a name "Mont Blanc", no state and a country "France", the result
    // is "Mont Blanc, France".
    for (const QString& part : {nonEmptyText(answer, "name"), nonEmptyText(address, "state"),
                                nonEmptyText(address, "country")}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral(", ")));
}
