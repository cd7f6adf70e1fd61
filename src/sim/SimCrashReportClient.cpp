#include "SimCrashReportClient.hpp"

namespace korvane {

void SimCrashReportClient::start(const CrashReportOptions& options) {
    ++startCount_;
    options_ = options;
}

void SimCrashReportClient::captureError(const std::string& description, const std::string&,
                                        const std::function<void(CrashScope&)>& configureScope) {
    CrashScope scope;
    configureScope(scope);
    CrashEvent event;
    event.message = description;
    event.userId = user_;
    event.request = Json{{"url", "app://request"}};
    event.extra = scope.extra();
    sentEvents_.push_back(options_ && options_->beforeSend ? options_->beforeSend(std::move(event)) : event);
}

} // namespace korvane
