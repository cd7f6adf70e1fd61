#pragma once

#include "Platform/SymbolName.hpp"

#include <array>

namespace korvane {

// The wizard's first page: it introduces the product and has no action of its own.
struct WelcomeStep {
    struct FeaturePill {
        const char* icon;
        const char* label;
    };

    static constexpr const char* welcomeNote =
        "Pin project shortcuts per monitor. Running apps can stay in the "
        "system Dock — or show unpinned apps in each dock.";
    static constexpr const char* welcomeFooter =
        "Docks work with no system permissions. Window Snap and live "
        "previews each ask for one, only if you want them.";
    static constexpr std::array<FeaturePill, 3> featurePills{
        {{namedSymbol("rectangle.3.group"), "Per-Screen"},
         {namedSymbol("display.2"), "Multi-Monitor"},
         {namedSymbol("hand.raised"), "Permissions Optional"}}};
};

} // namespace korvane
