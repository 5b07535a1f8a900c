// The loopback HTTPS service the network clients' tests talk to: scripted
// routes, request bodies of either framing, held requests, and trust only
// through its own client configuration.

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTest>

#include "common_test_support.h"
#include "network/loopback_https_server.h"

using test_support::LoopbackHttpsServer;

namespace {

class LoopbackService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { common_tests::test_app(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        server.route("POST", "/api/echo", [](const LoopbackHttpsServer::Request& request) {
            LoopbackHttpsServer::Response reply;
            reply.body = request.method + " " + request.body;
            reply.content_type = "application/json";
            return reply;
        });
        server.route("GET", "/api/slow", [](const LoopbackHttpsServer::Request&) {
            LoopbackHttpsServer::Response reply;
            reply.hold = true;
            return reply;
        });
    }

    // The reply's status (0 when the transfer failed), body and error.
    struct Outcome {
        int status = 0;
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };

    Outcome fetch(const QByteArray& method, const QString& path, const QByteArray& body, int timeout_ms = 20000,
                  bool trusted = true)
    {
        QNetworkRequest request(server.url(path));
        if (trusted) request.setSslConfiguration(server.client_tls());
        request.setTransferTimeout(timeout_ms);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        // A client of its own for the untrusting one: a manager reuses its open connections.
        QNetworkAccessManager untrusting;
        QNetworkReply* reply = (trusted ? network : untrusting).sendCustomRequest(request, method, body);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
        Outcome outcome{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                        reply->error()};
        reply->deleteLater();
        return outcome;
    }

    LoopbackHttpsServer server;
    QNetworkAccessManager network;
};

}  // namespace

TEST_F(LoopbackService, AnswersByRouteAndKeepsWhatItWasSent)
{
    const Outcome echoed = fetch("POST", "/api/echo?device=6", "one two");
    EXPECT_EQ(echoed.status, 200);
    EXPECT_EQ(echoed.body, "POST one two");
    EXPECT_EQ(fetch("GET", "/api/echo", {}).status, 404);  // another method
    EXPECT_EQ(fetch("GET", "/nowhere", {}).status, 404);

    ASSERT_EQ(server.requests().size(), 3);
    const LoopbackHttpsServer::Request& first = server.requests()[0];
    EXPECT_EQ(first.target, "/api/echo?device=6");
    EXPECT_EQ(first.url.query(), "device=6");
    EXPECT_EQ(first.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(first.body, "one two");

    // A held request ends by the client's own timeout.
    EXPECT_EQ(fetch("GET", "/api/slow", {}, 300).error, QNetworkReply::OperationCanceledError);
    // A client with the system's trust store does not reach it.
    EXPECT_EQ(fetch("GET", "/nowhere", {}, 20000, false).error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(LoopbackService, ReadsChunkedBodiesAndSeveralRequestsOfOneConnection)
{
    QSslSocket socket;
    socket.setSslConfiguration(server.client_tls());
    socket.connectToHostEncrypted("127.0.0.1", server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.isEncrypted(); }, 20000)) << socket.errorString().toStdString();
    // Sent in pieces, as a slow client would.
    socket.write("POST /api/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd");
    QTest::qWait(50);
    socket.write("\r\n3;ext=1\r\nefg\r\n0\r\n\r\nPOST /api/echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi");
    ASSERT_TRUE(server.wait_for_requests(2));
    EXPECT_EQ(server.requests()[0].body, "abcdefg");
    EXPECT_EQ(server.requests()[1].body, "hi");
    QByteArray replies;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            replies += socket.readAll();
            return replies.contains("POST hi");
        },
        20000));
    EXPECT_TRUE(replies.contains("POST abcdefg"));
}
