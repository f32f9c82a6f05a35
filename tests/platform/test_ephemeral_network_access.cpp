// The client that keeps nothing: a cookie that a server sets is never sent back, which a
// plain client would do.
#include "LoopbackHTTPServer.h"
#include "async/BlockingWait.h"
#include "async/NetworkReplyWait.h"
#include "platform/EphemeralNetworkAccess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The Cookie header of a second request, after a first whose answer set a cookie.
QByteArray cookieSentBack(QNetworkAccessManager& network) {
    LoopbackHTTPServer server;
    server.respond("/", {200, "ok", {{"Set-Cookie", "visitor=4711; Path=/"}}});
    for (int request = 0; request < 2; ++request) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url("/"))));
        blockingWait(waitForReply(*reply));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    }
    return server.requests().value(1).headers.value("cookie");
}

TEST(EphemeralNetworkAccess, neverSendsBackACookieThatAServerSet) {
    QNetworkAccessManager plain;
    ASSERT_EQ(cookieSentBack(plain), "visitor=4711");
    EphemeralNetworkAccess ephemeral(std::chrono::seconds(10));
    EXPECT_EQ(cookieSentBack(ephemeral), "");
}

} // namespace
