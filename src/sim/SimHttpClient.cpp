/*
 * Pairs requests with results: a request takes the front of the script, or its completion queues
 * until answerNext. Either way the completion is posted to the scheduler instead of being called
 * directly. Results scripted later do not reach a request that is already waiting.
 */
#include "SimHttpClient.hpp"

namespace korvane {

void SimHttpClient::send(const HttpRequest& request, std::function<void(HttpResult)> completion) {
    requests_.push_back(request);
    if (script_.empty()) {
        waiting_.push_back(std::move(completion));
        return;
    }
    HttpResult result = std::move(script_.front());
    script_.pop_front();
    deliver(std::move(completion), std::move(result));
}

void SimHttpClient::enqueueStatus(int status, std::string body) {
    script_.push_back(HttpResult{HttpResponse{status, std::move(body), {}}, {}});
}

void SimHttpClient::enqueueNonHttpResponse() {
    // A response without a status, unlike a failure, which has no response at all.
    script_.push_back(HttpResult{HttpResponse{std::nullopt, {}, {}}, {}});
}

void SimHttpClient::enqueueFailure(std::string description) {
    script_.push_back(HttpResult{std::nullopt, std::move(description)});
}

void SimHttpClient::answerNext(HttpResult result) {
    // With no request waiting, the result is dropped, not kept for a later one.
    if (waiting_.empty()) {
        return;
    }
    auto completion = std::move(waiting_.front());
    waiting_.pop_front();
    deliver(std::move(completion), std::move(result));
}

void SimHttpClient::deliver(std::function<void(HttpResult)> completion, HttpResult result) {
    scheduler_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

} // namespace korvane
