/*
 * Plays the accessibility service from maps keyed by element handle and observer number. Calls
 * that read, set or act on an element pass through check() first, then consult any failure the
 * test planted, and log what happened. The asynchronous calls post the synchronous ones to the
 * loop, so they see trust and attributes as they are when the loop runs them. Notifications are
 * matched to observers when posted but delivered through the loop.
 */
#include "SimAccessibility.hpp"

namespace korvane {

// Counts a prompt only while untrusted, and grants nothing: trust changes only when the test
// assigns it.
bool SimAccessibility::isProcessTrustedWithPrompt() {
    if (!trusted) {
        ++promptCount;
    }
    return trusted;
}

// Repeated calls for one process answer the same element, so attributes a test sets on it are
// found by the code under test. An invalidated element stays cached and is returned again.
AXUIElement SimAccessibility::createApplication(std::int32_t processIdentifier) {
    const auto it = applications_.find(processIdentifier);
    if (it != applications_.end()) {
        return it->second;
    }
    const AXUIElement element = makeElement(processIdentifier);
    applications_[processIdentifier] = element;
    return element;
}

// Handles count up from 1 and are not reused, and entries are never erased, so a handle keeps
// meaning the same element even after invalidate().
AXUIElement SimAccessibility::makeElement(std::int32_t processIdentifier) {
    const AXUIElement element{nextHandle_++};
    elements_[element.handle] = Element{processIdentifier, {}, false};
    return element;
}

// Trust is tested first, so an untrusted caller gets apiDisabled even for an unknown handle.
// Unknown and invalidated elements answer alike. Success guarantees that the entry exists, which
// the at() calls after it rely on.
AXError SimAccessibility::check(AXUIElement element) const {
    if (requiresTrust && !trusted) {
        return AXErrorCode::apiDisabled;
    }
    const auto it = elements_.find(element.handle);
    if (it == elements_.end() || it->second.invalid) {
        return AXErrorCode::invalidUIElement;
    }
    return AXErrorCode::success;
}

// Leaves value untouched on every error, including noValue for an attribute that was never set or
// was removed.
AXError SimAccessibility::copyAttributeValue(AXUIElement element, const std::string& attribute,
                                             AXValue& value) const {
    if (const AXError error = check(element); error != AXErrorCode::success) {
        return error;
    }
    const auto& attributes = elements_.at(element.handle).attributes;
    const auto it = attributes.find(attribute);
    if (it == attributes.end()) {
        return AXErrorCode::noValue;
    }
    value = it->second;
    return AXErrorCode::success;
}

AXError SimAccessibility::setAttributeValue(AXUIElement element, const std::string& attribute,
                                            const AXValue& value) {
    if (const AXError error = check(element); error != AXErrorCode::success) {
        return error;
    }
    // A planted failure returns before the change and before the log, so sets_ holds successful
    // sets only.
    if (const auto failure = setFailures_.find({element.handle, attribute}); failure != setFailures_.end()) {
        return failure->second;
    }
    elements_.at(element.handle).attributes[attribute] = value;
    sets_.push_back({element, attribute, value});
    return AXErrorCode::success;
}

AXError SimAccessibility::performAction(AXUIElement element, const std::string& action) {
    if (const AXError error = check(element); error != AXErrorCode::success) {
        return error;
    }
    // Logged before the planted error is looked up, so a refused action still counts as attempted;
    // one stopped by check() is not logged.
    performed_.push_back({element, action});
    const auto failure = actionErrors_.find({element.handle, action});
    return failure == actionErrors_.end() ? AXErrorCode::success : failure->second;
}

void SimAccessibility::copyAttributeValueAsync(AXUIElement element, const std::string& attribute,
                                               AttributeCompletion completion, AXReadInterest interest) {
    // The closure holds a plain this pointer, so this object must outlive the work it has posted.
    loop_.post(
        [this, element, attribute, completion = std::move(completion), interest = std::move(interest)] {
            // Asked when the loop gets here, not at the call, so interest withdrawn in between is
            // honoured. The completion still runs exactly once, and the read is not counted.
            if (interest.isWithdrawn()) {
                completion(AXErrorCode::cannotComplete, {});
                return;
            }
            ++asyncReads_;
            AXValue value;
            const AXError error = copyAttributeValue(element, attribute, value);
            completion(error, std::move(value));
        });
}

// The action is logged when the loop runs it, so performedActions() does not show it right after
// this call.
void SimAccessibility::performActionAsync(AXUIElement element, const std::string& action,
                                          std::function<void(AXError)> completion) {
    loop_.post([this, element, action, completion = std::move(completion)] {
        completion(performAction(element, action));
    });
}

void SimAccessibility::failAction(AXUIElement element, const std::string& action, AXError error) {
    actionErrors_[{element.handle, action}] = error;
}

// Needs trust but does not look at whether the process has any elements. The observer number is
// written only on success.
AXError SimAccessibility::createObserver(std::int32_t processIdentifier, AXObserverCallback callback,
                                         AXObserverRef& observer) {
    if (requiresTrust && !trusted) {
        return AXErrorCode::apiDisabled;
    }
    observer = nextObserver_++;
    // The callback is shared so that a queued delivery can hold it independently of this entry.
    observers_[observer] =
        Observer{processIdentifier, std::make_shared<AXObserverCallback>(std::move(callback)), {}};
    return AXErrorCode::success;
}

AXError SimAccessibility::addNotification(AXObserverRef observer, AXUIElement element,
                                          const std::string& notification) {
    const auto it = observers_.find(observer);
    if (it == observers_.end()) {
        return AXErrorCode::invalidUIElementObserver;
    }
    if (const AXError error = check(element); error != AXErrorCode::success) {
        return error;
    }
    // The set refuses a second identical pair, which is how a duplicate registration is
    // recognised.
    if (!it->second.registrations.insert({element, notification}).second) {
        return AXErrorCode::notificationAlreadyRegistered;
    }
    return AXErrorCode::success;
}

// Does not call check(), so a registration can still be removed after its element was invalidated
// or trust was withdrawn.
AXError SimAccessibility::removeNotification(AXObserverRef observer, AXUIElement element,
                                             const std::string& notification) {
    const auto it = observers_.find(observer);
    if (it == observers_.end()) {
        return AXErrorCode::invalidUIElementObserver;
    }
    if (it->second.registrations.erase({element, notification}) == 0) {
        return AXErrorCode::notificationNotRegistered;
    }
    return AXErrorCode::success;
}

// Drops the registrations along with the observer; an unknown number is ignored.
void SimAccessibility::releaseObserver(AXObserverRef observer) {
    observers_.erase(observer);
}

// Changes the tree directly, without the trust check, planted failures or log of
// setAttributeValue(). The handle must come from makeElement() or createApplication(), as at()
// throws for any other.
void SimAccessibility::setAttribute(AXUIElement element, const std::string& attribute, AXValue value) {
    elements_.at(element.handle).attributes[attribute] = std::move(value);
}

void SimAccessibility::removeAttribute(AXUIElement element, const std::string& attribute) {
    elements_.at(element.handle).attributes.erase(attribute);
}

void SimAccessibility::invalidate(AXUIElement element) {
    elements_.at(element.handle).invalid = true;
}

// Skips check(), so a notification about an invalidated element still reaches its observers, as
// for an element reported destroyed.
void SimAccessibility::postNotification(AXUIElement element, const std::string& notification) {
    for (const auto& [ref, observer] : observers_) {
        if (observer.registrations.contains({element, notification})) {
            // Delivered later and only while the observer is alive, as a released observer's
            // run-loop source no longer fires.
            loop_.post([this, ref = ref, callback = observer.callback, element, notification] {
                // Observer numbers are not reused, so finding this one means the same observer is
                // still alive.
                if (observers_.contains(ref)) {
                    (*callback)(element, notification);
                }
            });
        }
    }
}

// Counts observers, each at most once, as its registrations form a set.
std::size_t SimAccessibility::registrationCount(AXUIElement element, const std::string& notification) const {
    std::size_t count = 0;
    for (const auto& [ref, observer] : observers_) {
        count += observer.registrations.contains({element, notification}) ? 1 : 0;
    }
    return count;
}

} // namespace korvane
