/*
 * Runs QtHttpClient against a real TCP server on the loopback address and checks which outcomes it
 * reports as a response and which as a failure with an error text. OneAnswerServer gathers the
 * request and sends back its canned answer. Server and client share the test's thread, so the
 * exchange moves on only while waitUntil lets events run. Each callback fills a local
 * std::optional, which stays empty until the client has reported.
 */
#include "EventLoopWait.hpp"
#include "Platform/QtHttpClient.hpp"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::waitUntil;

// Answers every request on the loopback address with one fixed HTTP response, once the whole
// request (headers and the body its Content-Length announces) has arrived.
class OneAnswerServer {
public:
    explicit OneAnswerServer(QByteArray answer) : answer_(std::move(answer)) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
        // With no port argument the system picks a free one. url() reads it back through
        // serverPort(), which has a value only once the server listens.
        server_.listen(QHostAddress::LocalHost);
    }

    Url url(const std::string& path) const {
        return *Url::parse("http://127.0.0.1:" + std::to_string(server_.serverPort()) + path);
    }
    const QByteArray& request() const { return request_; }

private:
    // The socket is a child of server_ and is destroyed with it. TCP may deliver a request in
    // pieces, so the handler runs on every readyRead and answers only when the gathered bytes hold
    // a whole request. request_ is not reset between connections: after a followed redirect it
    // holds the bytes of both requests.
    void accept() {
        QTcpSocket* socket = server_.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            request_ += socket->readAll();
            const qsizetype headerEnd = request_.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                return;
            }
            const QByteArray lengthHeader = "Content-Length: ";
            const qsizetype lengthAt = request_.indexOf(lengthHeader);
            // A request without the header counts as having no body. Otherwise the text after the
            // header name is cut at the next carriage return, so "Content-Length: 16\r\n" yields
            // 16.
            const qsizetype bodyLength =
                lengthAt < 0 ? 0
                             : request_.mid(lengthAt + lengthHeader.size()).split('\r').first().toLongLong();
            // The 4 skips the "\r\n\r\n" itself. With headerEnd at 150 and a body of 16 bytes, the
            // answer goes out once 170 bytes are in.
            if (request_.size() - (headerEnd + 4) >= bodyLength) {
                socket->write(answer_);
                // Bytes still waiting to be written are sent before the connection closes. The
                // close also marks the end of an answer that has no Content-Length.
                socket->disconnectFromHost();
            }
        });
    }

    QTcpServer server_;
    QByteArray answer_;
    QByteArray request_;
};

TEST(QtHttpClient, sendsTheRequestAndDeliversStatusAndBody) {
    OneAnswerServer server("HTTP/1.1 202 Accepted\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    QtHttpClient client;
    std::optional<HttpResult> result;
    client.send(
        {"POST", server.url("/api/event"), 60, {{"Content-Type", "application/json"}}, R"({"name":"batch"})"},
        [&](HttpResult r) { result = std::move(r); });

    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // An ASSERT, because the checks below dereference response, which is empty after a transport
    // failure.
    ASSERT_TRUE(result->response.has_value()) << result->errorDescription;
    EXPECT_EQ(result->response->statusCode, 202);
    EXPECT_EQ(result->response->body, "ok");
    EXPECT_TRUE(server.request().startsWith("POST /api/event HTTP/1.1\r\n"));
    EXPECT_TRUE(server.request().contains("\r\nContent-Type: application/json\r\n"));
    EXPECT_TRUE(server.request().endsWith(R"({"name":"batch"})"));
}

TEST(QtHttpClient, anErrorStatusIsAnAnswerAndARefusedConnectionIsATransportFailure) {
    OneAnswerServer server(
        "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QtHttpClient client;
    std::optional<HttpResult> answered;
    client.send({"GET", server.url("/feed"), 60, {}, {}}, [&](HttpResult r) { answered = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    ASSERT_TRUE(answered->response.has_value()) << answered->errorDescription;
    EXPECT_EQ(answered->response->statusCode, 500);

    // A port that was just closed refuses the connection.
    std::optional<Url> closedPort;
    {
        // The end of this block destroys the server and frees its port, while closedPort keeps the
        // number.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        closedPort = Url::parse("http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/");
    }
    std::optional<HttpResult> refused;
    client.send({"GET", *closedPort, 60, {}, {}}, [&](HttpResult r) { refused = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return refused.has_value(); }));
    EXPECT_FALSE(refused->response.has_value());
    EXPECT_FALSE(refused->errorDescription.empty());
}

TEST(QtHttpClient, aRedirectLoopOrABodyPastTheCapIsATransportFailure) {
    const QByteArray body(200, 'x');
    // The redirect leads back to /feed on the same server, which gives the same 302 again, so
    // following it never reaches a final response. The other two carry 200 bytes against the cap
    // of 100 set below: one announces its size up front, the other shows it only as the bytes
    // arrive.
    const std::vector<std::pair<const char*, QByteArray>> answers{
        {"redirect loop", "HTTP/1.1 302 Found\r\nLocation: /feed\r\nContent-Length: 0\r\n\r\n"},
        {"announced body past the cap",
         "HTTP/1.1 200 OK\r\nContent-Length: 200\r\nConnection: close\r\n\r\n" + body},
        {"unannounced body past the cap", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body},
    };
    for (const auto& [name, answer] : answers) {
        OneAnswerServer server(answer);
        QtHttpClient client;
        HttpRequest request{"GET", server.url("/feed"), 60, {}, {}};
        request.maxResponseBytes = 100;
        std::optional<HttpResult> result;
        client.send(request, [&](HttpResult r) { result = std::move(r); });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); })) << name;
        EXPECT_FALSE(result->response.has_value()) << name;
        EXPECT_FALSE(result->errorDescription.empty()) << name;
    }
    // At the cap the body still arrives whole.
    OneAnswerServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" +
                           QByteArray(100, 'y'));
    QtHttpClient client;
    HttpRequest request{"GET", server.url("/feed"), 60, {}, {}};
    // The cap is inclusive: a body of exactly 100 bytes passes.
    request.maxResponseBytes = 100;
    std::optional<HttpResult> result;
    client.send(request, [&](HttpResult r) { result = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->response.has_value()) << result->errorDescription;
    EXPECT_EQ(result->response->body.size(), 100u);
}

} // namespace
} // namespace korvane
