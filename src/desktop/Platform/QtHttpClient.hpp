#pragma once

#include "Platform/HttpClient.hpp"

#include <memory>

class QNetworkAccessManager;

namespace korvane {

// HTTP through QNetworkAccessManager on the main loop. A request still under way when the client
// goes away is abandoned and its completion never runs.
class QtHttpClient : public HttpClient {
public:
    QtHttpClient();
    QtHttpClient(const QtHttpClient&) = delete;
    QtHttpClient& operator=(const QtHttpClient&) = delete;
    ~QtHttpClient() override;

    void send(const HttpRequest& request, std::function<void(HttpResult)> completion) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace korvane
