/*
 * Logs each dialog request, then answers at once from the front of that dialog's queue, so answers
 * must be queued before the dialog runs.
 */
#include "SimDialogs.hpp"

namespace korvane {
namespace {

template <class T> std::optional<T> takeNext(std::deque<std::optional<T>>& answers) {
    std::optional<T> answer;
    if (!answers.empty()) {
        // A queued nullopt is consumed like any answer, which lets a test cancel one dialog and
        // answer the next.
        answer.swap(answers.front());
        answers.pop_front();
    }
    return answer;
}

} // namespace

std::optional<std::vector<Url>> SimDialogs::runOpenPanel(const OpenPanelRequest& request) {
    openPanels.push_back(request);
    return takeNext(openPanelAnswers);
}

std::optional<std::string> SimDialogs::runTextFieldAlert(const TextFieldAlert& alert) {
    alerts.push_back(alert);
    return takeNext(alertAnswers);
}

} // namespace korvane
