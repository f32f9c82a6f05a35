#include "photo/MapsHandOff.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrlQuery>

namespace {
QString coordinate(double value) {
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
    QUrl url(QStringLiteral("geo:") + point);
    QUrlQuery urlQuery;
    urlQuery.addQueryItem(QStringLiteral("q"), query);
    url.setQuery(urlQuery);
    return url;
}

QUrl openStreetMapAddress(double latitude, double longitude) {
    QUrl url(QStringLiteral("https://www.openstreetmap.org/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mlat"), coordinate(latitude));
    query.addQueryItem(QStringLiteral("mlon"), coordinate(longitude));
    url.setQuery(query);
    url.setFragment(
        QStringLiteral("map=16/%1/%2").arg(coordinate(latitude), coordinate(longitude)));
    return url;
}

bool desktopOpensGeoAddresses() {
#ifdef Q_OS_MACOS
    return true;
#else
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/geo")});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        query.kill();
        return false;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

void openInMaps(double latitude, double longitude, const QString& name) {
    if (desktopOpensGeoAddresses() &&
        QDesktopServices::openUrl(geoAddress(latitude, longitude, name))) {
        return;
    }
    QDesktopServices::openUrl(openStreetMapAddress(latitude, longitude));
}
