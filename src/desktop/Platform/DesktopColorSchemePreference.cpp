/*
 * Merges two sources into one published scheme. Each callback stores its own source's latest
 * answer and calls update, so the order in which they arrive does not matter.
 */
#include "Platform/DesktopColorSchemePreference.hpp"

#include "X11/X11XSettingsWatch.hpp"

#include <QString>

namespace korvane {
namespace {

std::optional<ColorScheme> themeScheme(const X11XSettings& settings) {
    const auto* value = settings.value("Net/ThemeName");
    const auto* name = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    if (name == nullptr || name->empty()) {
        return std::nullopt;
    }
    // Case is ignored: "Yaru-Dark" is dark, "Yaru" is light.
    return QString::fromStdString(*name).endsWith(QStringLiteral("-dark"), Qt::CaseInsensitive)
               ? ColorScheme::dark
               : ColorScheme::light;
}

} // namespace

DesktopColorSchemePreference::DesktopColorSchemePreference(X11XSettingsWatch* settings, Scheduler& loop)
    : portal_(loop, [this](std::optional<ColorScheme> scheme) {
        portalScheme_ = scheme;
        update();
    }) {
    // Without settings theme_ stays empty and the portal alone decides.
    if (settings != nullptr) {
        settingsSubscription_ = settings->settings().sink([this](const X11XSettings& current) {
            theme_ = themeScheme(current);
            update();
        });
    }
}

void DesktopColorSchemePreference::update() {
    // The portal wins whenever it has an answer; if it later reports nullopt, the last stored
    // theme decides again.
    const std::optional<ColorScheme> preferred = portalScheme_ ? portalScheme_ : theme_;
    // The settings manager rewrites all its settings for any change (a font, a cursor): only a
    // change of scheme is one.
    if (preferred != preferred_.get()) {
        preferred_ = preferred;
    }
}

} // namespace korvane
