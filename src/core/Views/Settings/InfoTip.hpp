#pragma once

#include "Platform/SymbolName.hpp"

#include <string>
#include <string_view>

namespace korvane {

// The help button beside a dock-editor row: its tooltip and its popover show the same text.
struct InfoTip {
    static constexpr std::string_view symbol = namedSymbol("info.circle");
    static constexpr std::string_view accessibilityLabel = "More info";
    // The popover's text wraps within this width, in points.
    static constexpr double maxTextWidth = 260;

    std::string text;
    bool isPresented = false;

    // The button: opens the popover, or closes it when open.
    void toggle() { isPresented = !isPresented; }
    // The popover was dismissed (a click elsewhere).
    void dismiss() { isPresented = false; }
};

} // namespace korvane
