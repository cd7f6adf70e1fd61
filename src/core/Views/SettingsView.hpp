#pragma once

namespace korvane {

// Posted on the default notification centre after the "showMenuBarIcon" setting was stored.
inline constexpr const char* menuBarIconPreferenceChangedNotification = "menuBarIconPreferenceChanged";

// The settings window's root view. Until its pages exist the window is an empty shell that
// opens on the section it was asked for.
class SettingsView {
public:
    enum class Section { general };

    static constexpr const char* windowTitle = "Zarvel Settings";
    // The window's content size in points.
    static constexpr double windowWidth = 720;
    static constexpr double windowHeight = 500;

    explicit SettingsView(Section initialSection = Section::general) : initialSection_(initialSection) {}

    Section initialSection() const { return initialSection_; }

private:
    Section initialSection_;
};

} // namespace korvane
