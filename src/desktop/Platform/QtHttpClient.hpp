#pragma once

#include "Platform/HttpClient.hpp"

#include <memory>

class QNetworkAccessManager;

namespace korvane {

// HTTP through QNetworkAccessManager on the main loop. A request still under way when the client
// goes away is abandoned and its completion never runs. Redirects are followed (never from https
// to http) up to a limit, and a body past the request's size cap is abandoned: a redirect loop or
// an endless answer ends as a transport failure instead of running on.
class QtHttpClient : public HttpClient {
public:
    // More hops than any real site needs; a loop reaches it at once.
    static constexpr int maxRedirects = 10;

    QtHttpClient();
    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;
    ~QtHttpClient() override;

    void send(const HttpRequest& request, std::function<void(HttpResult)> completion) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace korvane
