#pragma once

#include "Foundation/Url.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace korvane {

struct HttpRequest {
    std::string method = "GET";
    Url url;
    double timeoutSeconds = 60;
    std::map<std::string, std::string> headers;
    std::string body;
    // A response body past this size is abandoned as a transport failure: no answer korvane asks
    // for comes near it, and an endless body must not fill the memory.
    std::size_t maxResponseBytes = 8 * 1024 * 1024;
};

struct HttpResponse {
    // nullopt for a response that is not an HTTP response.
    std::optional<int> statusCode;
    std::string body;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
};

// Either a response or the transport failure's description.
struct HttpResult {
    std::optional<HttpResponse> response;
    std::string errorDescription;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends the request; the completion runs on the main loop, once.
    virtual void send(const HttpRequest& request, std::function<void(HttpResult)> completion) = 0;
};

} // namespace korvane
