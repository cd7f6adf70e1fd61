#pragma once

#include "Platform/Dialogs.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Dialogs answered by the test: each run takes the next queued answer (none queued: the user
// cancels) and records what was asked.
class SimDialogs : public Dialogs {
public:
    std::optional<std::vector<Url>> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<std::string> runTextFieldAlert(const TextFieldAlert& alert) override;
    void beep() override { ++beeps; }

    std::deque<std::optional<std::vector<Url>>> openPanelAnswers;
    std::deque<std::optional<std::string>> alertAnswers;
    std::vector<OpenPanelRequest> openPanels;
    std::vector<TextFieldAlert> alerts;
    int beeps = 0;
};

} // namespace korvane
