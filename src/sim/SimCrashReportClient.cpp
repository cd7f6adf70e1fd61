/*
 * Builds an event from each captured error and passes it through the hook of the last accepted
 * start.
 */
#include "SimCrashReportClient.hpp"

namespace korvane {

bool SimCrashReportClient::start(const CrashReportOptions& options) {
    // Counts rejected attempts too; those leave the earlier options in place.
    ++startCount_;
    if (rejectsStarts_) {
        return false;
    }
    options_ = options;
    return true;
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
    // Without accepted options or a hook, the event is recorded unchanged.
    sentEvents_.push_back(options_ && options_->beforeSend ? options_->beforeSend(std::move(event)) : event);
}

} // namespace korvane
