#include "platform/EphemeralNetworkAccess.h"

#include <QNetworkCookieJar>

namespace {
// Refuses every cookie a server sets, so nothing is ever sent back.
class RefusingCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};
} // namespace

EphemeralNetworkAccess::EphemeralNetworkAccess(std::chrono::milliseconds idleTimeout,
                                               QObject* parent)
    : QNetworkAccessManager(parent) {
    setCookieJar(new RefusingCookieJar(this));
    setTransferTimeout(int(idleTimeout.count()));
}
