/*
 * Serves a settings page whose values come from the login-item service, the user defaults and the
 * bundle's information. Launching at login is kept as a published copy, read again at
 * construction, when the page appears and at each activation, since it can change outside the
 * application. The two stored switches have no copy here: their getters read the defaults at each
 * call, and their setters share one store-then-announce path. A login-item change goes to the
 * service first and reaches the published copy only when that succeeds.
 */
#include "Views/Settings/GeneralSettingsView.hpp"

#include "Foundation/Logger.hpp"

namespace korvane {

GeneralSettingsView::GeneralSettingsView(Services services) : services_(services) {
    launchAtLogin = loginItemEnabled();
    // The user may approve or remove the login item in the system's settings meanwhile.
    activation_ = services_.notifications.addObserver(applicationDidBecomeActiveNotification,
                                                      [this] { refreshExternallyOwnedState(); });
}

// Besides the login item, both permission monitors are refreshed, because those permissions can
// also be changed while another application is in front.
void GeneralSettingsView::refreshExternallyOwnedState() {
    launchAtLogin = loginItemEnabled();
    services_.accessibilityMonitor.refresh();
    services_.screenCaptureMonitor.refresh();
}

bool GeneralSettingsView::loginItemEnabled() const {
    // Waiting for approval or not found both read as off.
    return services_.loginItems.mainAppStatus() == ServiceStatus::enabled;
}

Binding<bool> GeneralSettingsView::launchAtLoginBinding() {
    return {[this] { return *launchAtLogin; }, [this](bool enabled) { setLaunchAtLogin(enabled); }};
}

void GeneralSettingsView::setLaunchAtLogin(bool enabled) {
    if (toggleLoginItem(enabled)) {
        launchAtLogin = enabled;
    } else {
        // Announced all the same, so the switch goes back to where it was.
        launchAtLogin = *launchAtLogin;
    }
}

// The service answers with an error text on failure and with nothing on success, so an empty
// result here means the change was accepted.
bool GeneralSettingsView::toggleLoginItem(bool enabled) {
    const auto failure =
        enabled ? services_.loginItems.registerMainApp() : services_.loginItems.unregisterMainApp();
    if (failure) {
        Logger::dock().error("Login item toggle failed: %s.", *failure);
        return false;
    }
    return true;
}

// The key's presence is tested first because an absent key must read as on, while the boolean read
// alone is also false for a key that was never stored.
bool GeneralSettingsView::showMenuBarIcon() const {
    return !services_.defaults.object(showMenuBarIconKey) ||
           services_.defaults.boolForKey(showMenuBarIconKey);
}

void GeneralSettingsView::setShowMenuBarIcon(bool show) {
    storeSwitch(showMenuBarIconKey, show, showMenuBarIcon(), menuBarIconPreferenceChanged);
}

bool GeneralSettingsView::enableNativeDockPreviews() const {
    return services_.defaults.boolForKey(enableNativeDockPreviewsKey);
}

void GeneralSettingsView::setEnableNativeDockPreviews(bool enable) {
    storeSwitch(enableNativeDockPreviewsKey, enable, enableNativeDockPreviews(),
                nativeDockPreviewsPreferenceChangedNotification);
}

// The current value is the effective one, defaults included: switching the menu-bar icon on while
// its key is absent compares true with true, so nothing is stored or posted.
void GeneralSettingsView::storeSwitch(const char* key, bool value, bool current, const char* notification) {
    if (value == current) {
        return;
    }
    // Stored first: the observers read the key themselves.
    services_.defaults.set(key, PropertyValue(value));
    services_.notifications.post(notification);
}

std::string GeneralSettingsView::appVersion() const {
    return services_.bundle.infoString(InfoKey::shortVersion).value_or("—");
}

std::string GeneralSettingsView::buildNumber() const {
    return services_.bundle.infoString(InfoKey::bundleVersion).value_or("—");
}

std::vector<GeneralSettingsView::Link> GeneralSettingsView::links() const {
    // Trailing slashes go so that a root and a path join with exactly one: a root ending in "//"
    // loses both before "/changelog" is added.
    const auto site = [this](const char* key) -> std::optional<std::string> {
        auto text = services_.bundle.infoString(key);
        while (text && !text->empty() && text->back() == '/') {
            text->pop_back();
        }
        return text;
    };
    const auto product = site(InfoKey::productSiteUrl);
    const auto maker = site(InfoKey::makerSiteUrl);
    std::vector<Link> links;
    const auto add = [&links](std::string title, const std::optional<std::string>& root,
                              std::string_view path) {
        // A missing root, a text that does not parse and a scheme other than http or https all end
        // the same way: no link is added and the others keep their order.
        const auto url = root ? Url::parse(*root + std::string(path)) : std::nullopt;
        if (url && (url->scheme() == "https" || url->scheme() == "http")) {
            links.push_back(Link{std::move(title), *url});
        }
    };
    add("Website", product, "");
    add("Changelog", product, "/changelog");
    add("Privacy Policy", maker, "/privacy");
    add("Terms", maker, "/terms");
    return links;
}

void GeneralSettingsView::openLink(const Link& link) {
    services_.workspace.openUrl(link.url);
}

} // namespace korvane
