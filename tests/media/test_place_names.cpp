// Place names: the rules over Nominatim's answers, the geocoder against a small HTTP server
// on the loopback interface, and the resolver's keys, cache and cancellation.
#include "LoopbackHTTPServer.h"
#include "async/BlockingWait.h"
#include "async/ManualClock.h"
#include "async/OneShotWaiters.h"
#include "interface/AppLanguageManager.h"
#include "media/places/NominatimGeocoder.h"
#include "media/places/PhotoLocationResolver.h"
#include "platform/FreshPreferences.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

// Tests for place names in three layers. placeNameOfNominatimAnswer is a pure function that picks
// a place name from one reply body. NominatimGeocoder is run against a LoopbackHTTPServer, with a
// ManualClock that the test advances by hand so request spacing never depends on real time.
// PhotoLocationResolver is run over TableGeocoder, a fake that records the cache key of every
// question it gets. That record lets the tests show which lookups reached the geocoder and which
// were served from the resolver's cache.
TEST(NominatimAnswer, theLocalityWinsOtherwiseNameStateAndCountryThatArePresent) {
    struct Case {
        const char* name;
        const char* json;
        std::optional<QString> expected;
    };
    // The cases fix the locality order as city, town, village, hamlet, and an empty string counts
    // as absent. Without a locality, the non-empty parts of name, state and country are joined
    // with ", ": "Mount Elbrus" with an empty state and "Russia" gives "Mount Elbrus, Russia".
    // Error replies and bodies that are not JSON give no name.
    const std::vector<Case> cases{
        {"city with everything else",
         R"({"name":"Red Square","address":{"city":"Moscow","state":"Moscow","country":"Russia"}})",
         QStringLiteral("Moscow")},
        {"town", R"({"address":{"town":"Zvenigorod","country":"Russia"}})",
         QStringLiteral("Zvenigorod")},
        {"village", R"({"address":{"village":"Kukuevo"}})", QStringLiteral("Kukuevo")},
        {"hamlet", R"({"address":{"hamlet":"Hutor"}})", QStringLiteral("Hutor")},
        {"empty city falls through", R"({"address":{"city":"","town":"Klin"}})",
         QStringLiteral("Klin")},
        {"no locality, empty state",
         R"({"name":"Mount Elbrus","address":{"state":"","country":"Russia"}})",
         QStringLiteral("Mount Elbrus, Russia")},
        {"no locality, all three",
         R"({"name":"Lake","address":{"state":"Tver Oblast","country":"Russia"}})",
         QStringLiteral("Lake, Tver Oblast, Russia")},
        {"country only", R"({"name":"","address":{"country":"Norway"}})", QStringLiteral("Norway")},
        {"nothing usable", R"({"name":"","address":{}})", std::nullopt},
        {"error answer", R"({"error":"Unable to geocode"})", std::nullopt},
        {"not JSON", "<html>busy</html>", std::nullopt},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(placeNameOfNominatimAnswer(testCase.json), testCase.expected) << testCase.name;
    }
}

TEST(NominatimGeocoderTest, asksTheReverseEndpointInTheInterfaceLanguageAsPavrel) {
    LoopbackHTTPServer server;
    // The reply's city is Cyrillic, so the name must come back decoded exactly as sent.
    server.respond("/reverse", {200, R"({"name":"x","address":{"city":"Москва"}})", {}});
    ManualClock clock;
    NominatimGeocoder geocoder(server.url("/"), clock);
    // The locale "ru_RU" must reach the service as "ru-RU,ru": the underscore becomes a hyphen,
    // and the bare language follows as a fallback.
    EXPECT_EQ(blockingWait(geocoder.placeName(55.755831, 37.617673, "ru_RU")),
              QStringLiteral("Москва"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    // The recorded path holds the encoded path plus its query, so it is parsed as a URL to read
    // each part.
    const QUrl address = QUrl::fromEncoded(request.path);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(address.path(), "/reverse");
    const QUrlQuery query(address);
    EXPECT_EQ(query.queryItemValue("format"), "jsonv2");
    // 55.755831 is sent as "55.7558", and 37.617673 as "37.6177".
    EXPECT_EQ(query.queryItemValue("lat"), "55.7558");
    EXPECT_EQ(query.queryItemValue("lon"), "37.6177");
    // The value is compared fully decoded because the comma may arrive percent-encoded.
    EXPECT_EQ(query.queryItemValue("accept-language", QUrl::FullyDecoded), "ru-RU,ru");
    EXPECT_TRUE(request.headers.value("user-agent").startsWith("Pavrel/"))
        << request.headers.value("user-agent").toStdString();
}

TEST(NominatimGeocoderTest, theServiceLearnsThePositionOnlyToFourDecimals) {
    struct Case {
        double latitude;
        double longitude;
        const char* lat;
        const char* lon;
    };
    // Values are rounded to the nearest, not truncated. -0.00006 becomes "-0.0001", 0.00004
    // becomes "0.0000" with no sign, and 89.99999 rounds up to "90.0000".
    const std::vector<Case> cases{
        {-33.8567844, 151.2152967, "-33.8568", "151.2153"},
        {0.00004, -0.00006, "0.0000", "-0.0001"},
        {89.99999, -179.99996, "90.0000", "-180.0000"},
        {48.8583701, 2.2944813, "48.8584", "2.2945"},
    };
    LoopbackHTTPServer server;
    server.respond("/reverse", {200, R"({"address":{"town":"Somewhere"}})", {}});
    ManualClock clock;
    NominatimGeocoder geocoder(server.url("/"), clock);
    for (const Case& testCase : cases) {
        EXPECT_TRUE(blockingWait(geocoder.placeName(testCase.latitude, testCase.longitude, "en")));
        // Moving the clock on by one spacing means the next lookup owes no wait. Without it, that
        // lookup would sleep on a clock that only moves when told.
        clock.advance(NominatimGeocoder::requestSpacing);
    }
    ASSERT_EQ(server.requests().size(), qsizetype(cases.size()));
    for (size_t index = 0; index < cases.size(); ++index) {
        const QUrlQuery query(QUrl::fromEncoded(server.requests().at(qsizetype(index)).path));
        EXPECT_EQ(query.queryItemValue("lat"), cases[index].lat) << index;
        EXPECT_EQ(query.queryItemValue("lon"), cases[index].lon) << index;
    }
}

TEST(NominatimGeocoderTest, theBaseAddressComesFromTheEnvironmentWhenSet) {
    // The variable's value comes back unchanged as the base address, trailing slash included.
    qputenv("PAVREL_GEOCODER_URL", "http://127.0.0.1:9/nominatim/");
    EXPECT_EQ(NominatimGeocoder::defaultBaseAddress(), QUrl("http://127.0.0.1:9/nominatim/"));
    // Unsetting it shows the fallback host and keeps later tests from seeing the override.
    qunsetenv("PAVREL_GEOCODER_URL");
    EXPECT_EQ(NominatimGeocoder::defaultBaseAddress().host(), "nominatim.openstreetmap.org");
}

TEST(NominatimGeocoderTest, sendsAtMostOneRequestASecond) {
    LoopbackHTTPServer server;
    server.respond("/reverse", {200, R"({"address":{"city":"Kazan"}})", {}});
    ManualClock clock;
    NominatimGeocoder geocoder(server.url("/"), clock);
    // Both lookups are started at once. The first is sent straight away, and the second must wait
    // out the spacing.
    const auto first = spawn(geocoder.placeName(55.79, 49.12, "en_US"));
    const auto second = spawn(geocoder.placeName(55.80, 49.13, "en_US"));
    EXPECT_EQ(blockingWait(first), QStringLiteral("Kazan"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(clock.sleeperCount(), 1) << "the second waits for its second";
    // At 999 ms the second lookup is still asleep. The next 1 ms brings the total to exactly one
    // second, which is enough to release it.
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(clock.sleeperCount(), 1);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(blockingWait(second), QStringLiteral("Kazan"));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(NominatimGeocoderTest, failuresGiveNoNameAndCancellationAbortsTheRequest) {
    LoopbackHTTPServer server;
    ManualClock clock;
    NominatimGeocoder geocoder(server.url("/"), clock);
    // A 500 status gives no name even though its body holds a usable city, so the body is ignored
    // on failure.
    server.respond("/reverse", {500, R"({"address":{"city":"Paris"}})", {}});
    EXPECT_EQ(blockingWait(geocoder.placeName(48.85, 2.35, "en_US")), std::nullopt);

    // No server listens at this address, so the connection fails, and that failure must also give
    // no name rather than throw.
    NominatimGeocoder unreachable(QUrl("http://127.0.0.1:1/"), clock);
    EXPECT_EQ(blockingWait(unreachable.placeName(48.85, 2.35, "en_US")), std::nullopt);

    // Moving the clock on settles any spacing owed since the earlier request, so the held request
    // below is sent without waiting.
    clock.advance(std::chrono::seconds(5));
    server.respond("/reverse", {200, R"({"address":{"city":"Paris"}})", {}});
    // Holding responses keeps the request in flight, so the cancel lands while it is still open.
    server.holdResponses(true);
    const auto pending = spawn(geocoder.placeName(48.85, 2.35, "en_US"));
    // The server's second request is this one, after the 500 reply. The unreachable geocoder never
    // reached this server.
    server.waitForRequests(2);
    pending.cancel();
    // The geocoder reports cancellation by throwing, whereas the resolver turns it into no place.
    EXPECT_THROW(blockingWait(pending), CancelledError);
}

namespace {

// Answers from a table and counts the questions; a position without an entry waits until the
// test ends it (or the task is cancelled).
class TableGeocoder : public Geocoder {
public:
    // Each call records its resolver cache key, so `asked` lists the questions in order. The task
    // waits on `waiters` only when the latitude equals `waitingLatitude` exactly, which works
    // because the tests pass the same literal.
    Task<std::optional<QString>> placeName(double latitude, double longitude,
                                           QString localeIdentifier) override {
        asked.append(PhotoLocationResolver::cacheKey(latitude, longitude, localeIdentifier));
        if (latitude == waitingLatitude) {
            co_await waiters.wait(waitID);
        }
        co_return answer;
    }

    QStringList asked;
    std::optional<QString> answer = QStringLiteral("Moscow");
    // 1000 is outside any valid latitude, so by default no call waits.
    double waitingLatitude = 1000;
    QUuid waitID = QUuid::createUuid();
    OneShotWaiters<void> waiters;
};

PhotoLocationMetadata position(double latitude, double longitude) {
    return {latitude, longitude, std::nullopt, std::nullopt};
}

class PlaceResolverTest : public ::testing::Test {
protected:
    // The language manager is shared across tests, so each test starts from English and its keys
    // end in en_US.
    void SetUp() override { AppLanguageManager::shared().setCurrent(AppLanguage::english); }

    FreshPreferences preferences;
    TableGeocoder geocoder;
    // Members are built in declaration order, so the geocoder exists before the resolver is built
    // from it and is destroyed after it.
    PhotoLocationResolver resolver{geocoder};
};

} // namespace

// 55.755831 and 55.755834 both round to 55.75583, and 37.617673 and 37.617671 both round to
// 37.61767. The second lookup is therefore a cache hit.
TEST_F(PlaceResolverTest, positionsThatAgreeToFiveDecimalsShareOneRequest) {
    EXPECT_EQ(blockingWait(resolver.resolve(position(55.755831, 37.617673))),
              ResolvedPhotoPlace{"Moscow"});
    EXPECT_EQ(blockingWait(resolver.resolve(position(55.755834, 37.617671))),
              ResolvedPhotoPlace{"Moscow"});
    EXPECT_EQ(geocoder.asked, QStringList{"55.75583|37.61767|en_US"});
    // Keys use five decimals. -0.000004 keeps its minus sign as "-0.00000", and 179.999996 rounds
    // to "180.00000".
    EXPECT_EQ(PhotoLocationResolver::cacheKey(-0.000004, 179.999996, "ru_RU"),
              "-0.00000|180.00000|ru_RU");
}

TEST_F(PlaceResolverTest, eachInterfaceLanguageAsksAgainAndKeepsItsOwnEntry) {
    blockingWait(resolver.resolve(position(55.75, 37.61)));
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    geocoder.answer = QStringLiteral("Москва");
    EXPECT_EQ(blockingWait(resolver.resolve(position(55.75, 37.61))), ResolvedPhotoPlace{"Москва"});
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    // English is served from its own entry: still "Moscow" even though the fake now answers
    // "Москва", and no third question is asked.
    EXPECT_EQ(blockingWait(resolver.resolve(position(55.75, 37.61))), ResolvedPhotoPlace{"Moscow"});
    EXPECT_EQ(geocoder.asked, (QStringList{"55.75000|37.61000|en_US", "55.75000|37.61000|ru_RU"}));
}

TEST_F(PlaceResolverTest, invalidPositionsAndEmptyAnswersGiveNoneAndFailuresAreNotRemembered) {
    // A latitude of 91 and a longitude of -180.5 lie outside the valid ranges.
    EXPECT_EQ(blockingWait(resolver.resolve(position(91, 10))), std::nullopt);
    EXPECT_EQ(blockingWait(resolver.resolve(position(10, -180.5))), std::nullopt);
    EXPECT_TRUE(geocoder.asked.isEmpty()) << "an invalid position is not asked for";

    geocoder.answer = std::nullopt;
    // Neither no answer nor an empty answer is cached, so each of the three lookups at (10, 20)
    // reaches the geocoder.
    EXPECT_EQ(blockingWait(resolver.resolve(position(10, 20))), std::nullopt);
    geocoder.answer = QString();
    EXPECT_EQ(blockingWait(resolver.resolve(position(10, 20))), std::nullopt);
    geocoder.answer = QStringLiteral("Somewhere");
    EXPECT_EQ(blockingWait(resolver.resolve(position(10, 20))), ResolvedPhotoPlace{"Somewhere"});
    EXPECT_EQ(geocoder.asked.size(), 3);
}

TEST_F(PlaceResolverTest, cancellingTheCallerGivesNoneAndCachesNothing) {
    // The lookup at latitude 40 will now wait inside the fake until it is cancelled.
    geocoder.waitingLatitude = 40;
    const auto pending = spawn(resolver.resolve(position(40, 50)));
    // The lookup has already reached the fake when spawn returns, so the cancel below interrupts
    // the geocoder's wait.
    ASSERT_EQ(geocoder.asked.size(), 1);
    pending.cancel();
    EXPECT_EQ(blockingWait(pending), std::nullopt);

    // From here on the same position is answered at once, and since nothing was cached it is asked
    // again.
    geocoder.waitingLatitude = 1000;
    EXPECT_EQ(blockingWait(resolver.resolve(position(40, 50))), ResolvedPhotoPlace{"Moscow"});
    EXPECT_EQ(geocoder.asked.size(), 2) << "the cancelled lookup left no entry";
}
