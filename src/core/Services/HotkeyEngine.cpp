/*
 * Turns a shortcut press into a callback posted to the main loop. Registering binds the key with
 * the system under a number and files the callback under that number in a process-wide table; the
 * event handler, installed at the first successful registration, finds it there by the number in
 * the event. An engine keeps its own registrations by Uuid, while the table and the installed flag
 * are shared across engines.
 */
#include "Services/HotkeyEngine.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"

#include <memory>

namespace korvane {
namespace {

// The dispatch table is process-wide, like the event manager's one handler it serves; a newly
// installed platform (a fresh simulated Mac) starts with an empty one.
struct HotKeyDispatch {
    std::map<std::uint32_t, std::shared_ptr<std::function<void()>>> handlers;
    bool isHandlerInstalled = false;
    HotkeyEngine* shared = nullptr;

    static HotKeyDispatch& instance() {
        static HotKeyDispatch dispatch;
        // A static initializer runs once, so the reset callback is added a single time however
        // often the table is asked for. The reset assigns into the same object, so references to
        // it stay valid.
        static const bool registered = [] {
            SharedInstances::onReset([] { dispatch = HotKeyDispatch(); });
            return true;
        }();
        (void)registered;
        return dispatch;
    }
};

} // namespace

std::uint32_t HotkeyEngine::fourCC(std::string_view text) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i) {
        // The first character ends up in the highest byte used: "AB" gives 65 * 256 + 66 = 16706.
        // The cast keeps bytes above 127 from counting as negative.
        value = value * 256 + static_cast<unsigned char>(text[i]);
    }
    return value;
}

HotkeyEngine::HotkeyEngine(HotKeys& hotKeys, Scheduler& loop) : hotKeys_(hotKeys), loop_(loop) {
    HotKeyDispatch::instance().shared = this;
}

HotkeyEngine* HotkeyEngine::shared() {
    return HotKeyDispatch::instance().shared;
}

bool HotkeyEngine::registerHotKey(const Uuid& id, std::uint32_t keyCode, std::uint32_t modifiers,
                                  std::function<void()> handler) {
    if (keyCode == 0 || modifiers == 0) {
        return false;
    }
    // An id holds one shortcut, so the old one goes first; if the system then refuses the new one,
    // the id is left with none. The check for zeros above comes earlier and leaves the old binding
    // in place.
    unregister(id);
    const std::uint32_t carbonID = nextCarbonId_++;
    HotkeyRegistration registration{id, carbonID, {fourCC("QRVN"), carbonID}, 0, std::move(handler)};
    const std::int32_t status =
        hotKeys_.registerEventHotKey(keyCode, modifiers, registration.eventID, registration.ref);
    if (status != HotKeyStatus::noErr || registration.ref == 0) {
        Logger::preset().error("Failed to register hotkey (keyCode: %u, modifiers: %u): OSStatus %d.",
                               keyCode, modifiers, status);
        return false;
    }
    HotKeyDispatch::instance().handlers[carbonID] =
        std::make_shared<std::function<void()>>(registration.handler);
    const HotkeyRegistration& filed =
        registrations_.insert_or_assign(id, std::move(registration)).first->second;
    installHotKeyHandlerIfNeeded();
    Logger::preset().info("Hotkey registered for %s.", filed.id.uuidString());
    return true;
}

void HotkeyEngine::unregister(const Uuid& id) {
    const auto it = registrations_.find(id);
    if (it == registrations_.end()) {
        return;
    }
    // Moved out before the erase, because the ref and the number are still needed to undo the
    // system binding and the table entry.
    const HotkeyRegistration registration = std::move(it->second);
    registrations_.erase(it);
    hotKeys_.unregisterEventHotKey(registration.ref);
    HotKeyDispatch::instance().handlers.erase(registration.carbonID);
    Logger::preset().debug("Hotkey unregistered for %s.", registration.id.uuidString());
}

void HotkeyEngine::unregisterAll() {
    for (const auto& [id, registration] : registrations_) {
        hotKeys_.unregisterEventHotKey(registration.ref);
    }
    registrations_.clear();
    HotKeyDispatch::instance().handlers.clear();
    // Numbering can start over because this engine no longer holds a registration with an earlier
    // number.
    nextCarbonId_ = 1;
}

void HotkeyEngine::tearDown() {
    unregisterAll();
    auto& dispatch = HotKeyDispatch::instance();
    // A newer engine may have taken this place since; it must stay reachable when an older one is
    // torn down.
    if (dispatch.shared == this) {
        dispatch.shared = nullptr;
    }
}

std::optional<std::uint32_t> HotkeyEngine::carbonId(const Uuid& id) const {
    const auto it = registrations_.find(id);
    if (it == registrations_.end()) {
        return std::nullopt;
    }
    return it->second.carbonID;
}

void HotkeyEngine::installHotKeyHandlerIfNeeded() {
    auto& dispatch = HotKeyDispatch::instance();
    if (dispatch.isHandlerInstalled) {
        return;
    }
    dispatch.isHandlerInstalled = true;
    // The handler captures the loop and not the engine, since it is installed once and may outlast
    // the engine that installed it. The loop has to live as long as the handler does.
    Scheduler& loop = loop_;
    const std::int32_t status = hotKeys_.installEventHandler(
        [&loop](const HotKeyEvent* event) { return korvaneHotKeyHandler(event, loop); });
    if (status != HotKeyStatus::noErr) {
        Logger::preset().error("InstallEventHandler failed: OSStatus %d.", status);
    }
}

std::int32_t HotkeyEngine::korvaneHotKeyHandler(const HotKeyEvent* event, Scheduler& loop) {
    if (event == nullptr || !event->hotKeyId) {
        return HotKeyStatus::eventNotHandledErr;
    }
    const auto& handlers = HotKeyDispatch::instance().handlers;
    const auto it = handlers.find(event->hotKeyId->id);
    if (it == handlers.end()) {
        return HotKeyStatus::eventNotHandledErr;
    }
    // The posted task shares ownership of the callback, which therefore stays alive even when its
    // shortcut is unregistered before that turn comes.
    loop.post([handler = it->second] { (*handler)(); });
    return HotKeyStatus::noErr;
}

} // namespace korvane
