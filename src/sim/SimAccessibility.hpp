#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/Accessibility.hpp"

#include <map>
#include <set>
#include <vector>

namespace korvane {

// Accessibility in memory: a test builds element trees per process, grants or withholds trust,
// and posts notifications that reach registered observers on the next turn of the loop.
class SimAccessibility : public Accessibility {
public:
    explicit SimAccessibility(Scheduler& loop) : loop_(loop) {}

    bool isProcessTrusted() const override { return trusted; }
    bool isProcessTrustedWithPrompt() override;
    AXUIElement createApplication(std::int32_t processIdentifier) override;
    AXError copyAttributeValue(AXUIElement element, const std::string& attribute,
                               AXValue& value) const override;
    AXError setAttributeValue(AXUIElement element, const std::string& attribute,
                              const AXValue& value) override;
    AXError performAction(AXUIElement element, const std::string& action) override;
    // Answered on the next turn of the loop, with the tree as it is then (unless the interest was
    // withdrawn meanwhile).
    void copyAttributeValueAsync(AXUIElement element, const std::string& attribute,
                                 AttributeCompletion completion, AXReadInterest interest) override;
    void performActionAsync(AXUIElement element, const std::string& action,
                            std::function<void(AXError)> completion) override;
    AXError createObserver(std::int32_t processIdentifier, AXObserverCallback callback,
                           AXObserverRef& observer) override;
    AXError addNotification(AXObserverRef observer, AXUIElement element,
                            const std::string& notification) override;
    AXError removeNotification(AXObserverRef observer, AXUIElement element,
                               const std::string& notification) override;
    void releaseObserver(AXObserverRef observer) override;

    // ---- for tests ----
    bool trusted = false;
    int promptCount = 0;

    // A new element of that process; its attributes start empty.
    AXUIElement makeElement(std::int32_t processIdentifier);
    void setAttribute(AXUIElement element, const std::string& attribute, AXValue value);
    void removeAttribute(AXUIElement element, const std::string& attribute);
    // Every call on the element answers this error from now on (a process that went away).
    void invalidate(AXUIElement element);
    // `action` on `element` answers `error` from now on (an application that refuses it); the
    // attempt is still recorded.
    void failAction(AXUIElement element, const std::string& action, AXError error);
    // Calls answer apiDisabled while untrusted unless this is off.
    bool requiresTrust = true;
    // Delivers `notification` about `element` to every observer registered for it.
    void postNotification(AXUIElement element, const std::string& notification);

    struct PerformedAction {
        AXUIElement element;
        std::string action;
    };
    const std::vector<PerformedAction>& performedActions() const { return performed_; }
    // How many reads the asynchronous calls made.
    std::size_t asyncReadCount() const { return asyncReads_; }

    // Setting `attribute` on `element` answers `error` from now on and changes nothing.
    void failSetting(AXUIElement element, const std::string& attribute, AXError error) {
        setFailures_[{element.handle, attribute}] = error;
    }
    // Every attribute set that succeeded, in order.
    struct AttributeSet {
        AXUIElement element;
        std::string attribute;
        AXValue value;
    };
    const std::vector<AttributeSet>& attributeSets() const { return sets_; }
    std::size_t liveObserverCount() const { return observers_.size(); }
    std::size_t registrationCount(AXUIElement element, const std::string& notification) const;

private:
    struct Element {
        std::int32_t processIdentifier;
        std::map<std::string, AXValue> attributes;
        bool invalid = false;
    };
    struct Observer {
        std::int32_t processIdentifier;
        std::shared_ptr<AXObserverCallback> callback;
        std::set<std::pair<AXUIElement, std::string>> registrations;
    };

    AXError check(AXUIElement element) const;

    Scheduler& loop_;
    std::map<std::uint64_t, Element> elements_;
    std::map<std::int32_t, AXUIElement> applications_;
    std::map<AXObserverRef, Observer> observers_;
    std::vector<PerformedAction> performed_;
    std::map<std::pair<std::uint64_t, std::string>, AXError> actionErrors_;
    std::map<std::pair<std::uint64_t, std::string>, AXError> setFailures_;
    std::vector<AttributeSet> sets_;
    std::size_t asyncReads_ = 0;
    std::uint64_t nextHandle_ = 1;
    AXObserverRef nextObserver_ = 1;
};

} // namespace korvane
