#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/Url.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

// Result codes of Accessibility calls, in the platform's numbering.
using AXError = std::int32_t;
namespace AXErrorCode {
inline constexpr AXError success = 0;
inline constexpr AXError failure = -25200;
inline constexpr AXError illegalArgument = -25201;
inline constexpr AXError invalidUIElement = -25202;
inline constexpr AXError invalidUIElementObserver = -25203;
inline constexpr AXError cannotComplete = -25204;
inline constexpr AXError attributeUnsupported = -25205;
inline constexpr AXError actionUnsupported = -25206;
inline constexpr AXError notImplemented = -25208;
inline constexpr AXError notificationAlreadyRegistered = -25209;
inline constexpr AXError notificationNotRegistered = -25210;
inline constexpr AXError apiDisabled = -25211;
inline constexpr AXError noValue = -25212;
} // namespace AXErrorCode

// One user-interface element of some application, as a handle the platform gave out. Two
// handles to the same element compare equal. 0 is no element.
struct AXUIElement {
    std::uint64_t handle = 0;
    bool operator==(const AXUIElement&) const = default;
    auto operator<=>(const AXUIElement&) const = default;
};

// An attribute's value, loosely typed as the platform hands it over: callers check the type
// they expect. Points and sizes are in the global top-left space, as Accessibility reports them.
struct AXValue;
using AXValueArray = std::vector<AXValue>;
struct AXValue {
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Point, Size, Url,
                                 AXUIElement, AXValueArray>;
    Storage storage;

    AXValue() = default;
    template <class T>
    requires std::is_constructible_v<Storage, T> AXValue(T value) : storage(std::move(value)) {}
    AXValue(int value) : storage(static_cast<std::int64_t>(value)) {}
    AXValue(const char* value) : storage(std::string(value)) {}

    template <class T> bool is() const { return std::holds_alternative<T>(storage); }
    template <class T> const T* get() const { return std::get_if<T>(&storage); }
    bool operator==(const AXValue&) const = default;
};

// Whether the asker of asynchronous reads still wants their answers. A preview that closes
// withdraws its interest, and its reads still waiting for their turn then answer an error
// without asking the application, so a slow application is not kept busy for nobody. Copies share
// one state, which any thread may read.
class AXReadInterest {
public:
    void withdraw() const { *withdrawn_ = true; }
    bool isWithdrawn() const { return *withdrawn_; }

private:
    std::shared_ptr<std::atomic<bool>> withdrawn_ = std::make_shared<std::atomic<bool>>(false);
};

// An observer registration: the platform calls back on the main loop for the notifications
// added to it. 0 is no observer.
using AXObserverRef = std::uint64_t;
using AXObserverCallback = std::function<void(AXUIElement element, const std::string& notification)>;

// The Accessibility service: trust, elements, attributes, actions and observers.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether the user granted this process Accessibility access.
    virtual bool isProcessTrusted() const = 0;
    // The same, and asks the system to show its permission prompt when not trusted.
    virtual bool isProcessTrustedWithPrompt() = 0;

    // The element of the application with this process identifier (no check that it exists).
    virtual AXUIElement createApplication(std::int32_t processIdentifier) = 0;
    virtual AXError copyAttributeValue(AXUIElement element, const std::string& attribute,
                                       AXValue& value) const = 0;
    virtual AXError setAttributeValue(AXUIElement element, const std::string& attribute,
                                      const AXValue& value) = 0;
    virtual AXError performAction(AXUIElement element, const std::string& action) = 0;

    // The same read and action without holding the caller: the answer comes on the main loop, on
    // a later turn. Another application's tree is read this way, since that application may be
    // slow or hung and the loop must keep answering the user meanwhile. A read whose `interest`
    // was withdrawn before its turn is not made and answers an error.
    using AttributeCompletion = std::function<void(AXError error, AXValue value)>;
    virtual void copyAttributeValueAsync(AXUIElement element, const std::string& attribute,
                                         AttributeCompletion completion, AXReadInterest interest) = 0;
    virtual void performActionAsync(AXUIElement element, const std::string& action,
                                    std::function<void(AXError error)> completion) = 0;

    // Creates an observer of one application's notifications. The callback runs on the main loop
    // until the observer is released.
    virtual AXError createObserver(std::int32_t processIdentifier, AXObserverCallback callback,
                                   AXObserverRef& observer) = 0;
    virtual AXError addNotification(AXObserverRef observer, AXUIElement element,
                                    const std::string& notification) = 0;
    virtual AXError removeNotification(AXObserverRef observer, AXUIElement element,
                                       const std::string& notification) = 0;
    // Stops the observer's callbacks and frees it.
    virtual void releaseObserver(AXObserverRef observer) = 0;
};

} // namespace korvane
