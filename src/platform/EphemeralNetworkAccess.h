// An HTTP client that keeps nothing: no cache and no cookies, so that no request of ours
// can be linked to another, and a limit on how long a request may wait for more data.
#pragma once

#include <QNetworkAccessManager>

#include <chrono>

class EphemeralNetworkAccess : public QNetworkAccessManager {
public:
    explicit EphemeralNetworkAccess(std::chrono::milliseconds idleTimeout,
                                    QObject* parent = nullptr);
};
