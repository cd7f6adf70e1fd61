#pragma once

#include "Platform/DesktopPlatform.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/HotkeyEngine.hpp"
#include "Services/PresetManager.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/MenuBarPopover.hpp"
#include "Views/OnboardingWindow.hpp"
#include "Views/SymbolLabel.hpp"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <memory>
#include <string_view>

namespace korvane::test {

// The services the tray popover and the onboarding window read, on the desktop host, with the
// records in a temporary folder.
struct ShellViewsHarness {
    ShellViewsHarness() { registry.loadFromDisk(); }

    std::unique_ptr<MenuBarPopover> popover() {
        auto popover = std::make_unique<MenuBarPopover>(std::make_shared<MenuBarView>(
                                                            registry, presets, [] {}, [] {}),
                                                        nullptr);
        // Closing must not delete what the test owns.
        popover->setAttribute(Qt::WA_DeleteOnClose, false);
        return popover;
    }
    std::unique_ptr<OnboardingWindow> onboarding() {
        return std::make_unique<OnboardingWindow>(std::make_shared<OnboardingView>(
            registry, accessibility, screenCapture, platform.loginItems(), platform.userDefaults().standard(),
            platform.notificationCenter(), [] {}));
    }

    QTemporaryDir data;
    DesktopPlatform platform;
    ScreenMonitor screens{platform.screens(), platform.notificationCenter()};
    DockRegistry registry{screens, data.path().toStdString(), platform.scheduler(),
                          platform.userDefaults().standard()};
    HotkeyEngine hotkeys{platform.hotKeys(), platform.scheduler()};
    PresetManager presets{registry, hotkeys, platform.workspace(), platform.scheduler()};
    AccessibilityPermissionMonitor accessibility{platform.accessibility(), platform.workspace(),
                                                 platform.notificationCenter(), platform.scheduler()};
    ScreenCapturePermissionMonitor screenCapture{platform.screenCapture(), platform.workspace(),
                                                 platform.notificationCenter(), platform.scheduler()};
};

// A light and a dark desktop palette, each with its own accent colour, put in place for as long
// as the object lives.
class ScopedPalette {
public:
    explicit ScopedPalette(bool dark) : previous_(QApplication::palette()) {
        QPalette colors = previous_;
        const QColor window = dark ? QColor(36, 36, 38) : QColor(240, 240, 240);
        const QColor text = dark ? QColor(235, 235, 235) : QColor(20, 20, 20);
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            colors.setColor(role, role == QPalette::Base ? window.lighter(dark ? 120 : 106) : window);
        }
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            colors.setColor(role, text);
        }
        QColor placeholder = text;
        placeholder.setAlpha(128);
        colors.setColor(QPalette::PlaceholderText, placeholder);
        colors.setColor(QPalette::Highlight, dark ? QColor(10, 132, 255) : QColor(0, 110, 230));
        colors.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(colors);
    }
    ~ScopedPalette() { QApplication::setPalette(previous_); }
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette previous_;
};

// The first widget of type W under `root` showing `text`, or null.
template <class W> W* withText(const QWidget& root, const QString& text) {
    for (W* widget : root.findChildren<W*>()) {
        if (widget->text() == text) {
            return widget;
        }
    }
    return nullptr;
}

// The first symbol under `root` drawing `symbol`, or null.
// SymbolLabel has no meta-object of its own, so findChildren<SymbolLabel*> would take every widget
// for one: each is checked by its real type.
inline SymbolLabel* symbolNamed(const QWidget& root, std::string_view symbol) {
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (auto* label = dynamic_cast<SymbolLabel*>(widget); label != nullptr && label->symbol() == symbol) {
            return label;
        }
    }
    return nullptr;
}

} // namespace korvane::test
