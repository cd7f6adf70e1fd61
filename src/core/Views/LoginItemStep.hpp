#pragma once

#include "Platform/LoginItems.hpp"

namespace korvane {

// The wizard's login-item page. `loginItemAdded` is the wizard's own state, shared with the page.
class LoginItemStep {
public:
    LoginItemStep(bool& loginItemAdded, LoginItems& loginItems)
        : loginItemAdded(loginItemAdded), loginItems_(loginItems) {}

    // Reads whether the application is registered, as the user may have changed it elsewhere.
    void refreshStatus();
    // Registers the application; a failure is logged and leaves the button in place for a retry.
    void addLoginItem();

    bool& loginItemAdded;

private:
    LoginItems& loginItems_;
};

} // namespace korvane
