#pragma once

#include "Platform/Dialogs.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Dialogs answered by the test: each run takes the next queued answer (none queued: the user
// cancels) and records what was asked; alerts shown are recorded too.
class SimDialogs : public Dialogs {
public:
    std::optional<std::vector<Url>> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<std::string> runTextFieldAlert(const TextFieldAlert& alert) override;
    void showAlert(const MessageAlert& alert) override { shownAlerts.push_back(alert); }
    void beep() override { ++beeps; }

    std::deque<std::optional<std::vector<Url>>> openPanelAnswers;
    std::deque<std::optional<std::string>> alertAnswers;
    std::vector<OpenPanelRequest> openPanels;
    std::vector<TextFieldAlert> alerts;
    std::vector<MessageAlert> shownAlerts;
    int beeps = 0;
};

} // namespace korvane
