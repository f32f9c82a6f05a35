/*
 * Opens a photo's position in a maps program. openInMaps asks whether the desktop handles geo:
 * addresses and opens one if so, and otherwise opens the position on the OpenStreetMap website. On
 * macOS the question is skipped and geo: is tried first; elsewhere xdg-mime is asked for the
 * default handler, with a time limit.
 */
#include "photo/MapsHandOff.h"

#include "async/ProcessLaunchError.h"
#include "async/ProcessRun.h"

#include <QDesktopServices>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

namespace {

constexpr int desktopAnswerMilliseconds = 3000;

QString coordinate(double value) {
    // Six decimals, about a tenth of a metre, and never an exponent.
    return QString::number(value, 'f', 6);
}

} // namespace

QUrl geoAddress(double latitude, double longitude, const QString& name) {
    const QString point = coordinate(latitude) + QLatin1Char(',') + coordinate(longitude);
    QString query = point;
    if (!name.isEmpty()) {
        // The label may hold any text; the brackets delimit it, so they are taken out.
        QString label = name;
        label.replace(QLatin1Char('('), QLatin1Char(' '))
            .replace(QLatin1Char(')'), QLatin1Char(' '));
        query += QLatin1Char('(') + label.simplified() + QLatin1Char(')');
    }
    // Example: 52.5, 13.4 named "Cafe" gives the path 52.500000,13.400000 and
    // q=52.500000,13.400000(Cafe).
    QUrl url(QStringLiteral("geo:") + point);
    QUrlQuery urlQuery;
    urlQuery.addQueryItem(QStringLiteral("q"), query);
    url.setQuery(urlQuery);
    return url;
}

QUrl openStreetMapAddress(double latitude, double longitude, const QString& name) {
    QUrl url(QStringLiteral("https://www.openstreetmap.org/"));
    QUrlQuery query;
    // With a name the search path is used; the coordinates and the zoom-16 fragment go along
    // either way.
    if (!name.isEmpty()) {
        url.setPath(QStringLiteral("/search"));
        query.addQueryItem(QStringLiteral("query"), name);
    }
    query.addQueryItem(QStringLiteral("mlat"), coordinate(latitude));
    query.addQueryItem(QStringLiteral("mlon"), coordinate(longitude));
    url.setQuery(query);
    url.setFragment(
        QStringLiteral("map=16/%1/%2").arg(coordinate(latitude), coordinate(longitude)));
    return url;
}

Task<bool> desktopOpensGeoAddresses() {
#ifdef Q_OS_MACOS
    co_return true;
#else
    QProcess query;
    query.setProgram(QStringLiteral("xdg-mime"));
    query.setArguments({QStringLiteral("query"), QStringLiteral("default"),
                        QStringLiteral("x-scheme-handler/geo")});
    // A lookup that hangs is killed after three seconds; the kill ends in a crash exit, which
    // counts as no answer below.
    QTimer::singleShot(desktopAnswerMilliseconds, &query, [&query] { query.kill(); });
    try {
        co_await runProcess(query);
    } catch (const ProcessLaunchError&) {
        co_return false;
    }
    const bool answered = query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
    // Success with empty output means no default handler is set.
    co_return answered && !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

Task<void> openInMaps(double latitude, double longitude, QString name) {
    const bool desktopTakesGeo = co_await desktopOpensGeoAddresses();
    // A failing geo: open falls through to the website as well.
    if (desktopTakesGeo && QDesktopServices::openUrl(geoAddress(latitude, longitude, name))) {
        co_return;
    }
    QDesktopServices::openUrl(openStreetMapAddress(latitude, longitude, name));
}
