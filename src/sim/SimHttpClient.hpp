#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/HttpClient.hpp"

#include <deque>
#include <vector>

namespace korvane {

// Records every request and answers it from a script of results, in order; with the script empty
// a request stays unanswered until the test answers it.
class SimHttpClient : public HttpClient {
public:
    explicit SimHttpClient(Scheduler& scheduler) : scheduler_(scheduler) {}

    void send(const HttpRequest& request, std::function<void(HttpResult)> completion) override;

    void enqueueStatus(int status, std::string body = {});
    void enqueueNonHttpResponse();
    void enqueueFailure(std::string description);
    // Answers the oldest unanswered request (on the next turn of the loop).
    void answerNext(HttpResult result);

    const std::vector<HttpRequest>& requests() const { return requests_; }

private:
    void deliver(std::function<void(HttpResult)> completion, HttpResult result);

    Scheduler& scheduler_;
    std::deque<HttpResult> script_;
    std::deque<std::function<void(HttpResult)>> waiting_;
    std::vector<HttpRequest> requests_;
};

} // namespace korvane
