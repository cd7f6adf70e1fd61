#pragma once

#include "Foundation/NotificationCenter.hpp"
#include "Platform/Screens.hpp"

#include <QObject>
#include <memory>

class QScreen;

namespace korvane {

// The screens Qt knows, in the bottom-left global space. Attaching, detaching, resizing or moving
// a screen posts the screen-parameters notification on the default centre.
class DesktopScreens : public Screens {
public:
    explicit DesktopScreens(NotificationCenter& notifications);
    DesktopScreens(const DesktopScreens&) = delete;
    DesktopScreens& operator=(const DesktopScreens&) = delete;
    ~DesktopScreens() override;

    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    std::uint32_t mainDisplayId() const override;

    // Qt gives screens no number; one made from the connector's name stays the same when the
    // same display is plugged in again.
    static std::uint32_t displayNumber(const QScreen& screen);

private:
    void watch(QScreen* screen);

    NotificationCenter& notifications_;
    std::unique_ptr<QObject> context_;
};

} // namespace korvane
