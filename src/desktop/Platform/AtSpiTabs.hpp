#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Accessibility.hpp"

#include <atomic>
#include <chrono>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvane {

// The page tabs inside other applications' windows, read from the desktop's accessibility bus
// (AT-SPI2). A browser answers the bus at its own pace and may hang, and the blocking D-Bus client
// has no other way to wait, so the bus is spoken to by one worker thread of this class alone: a
// question is queued, the worker asks the bus, and the answer comes back posted to the main loop.
// The worker touches nothing but its own connection and the copies it was handed.
//
// The bus is looked for on the first question: AT_SPI_BUS_ADDRESS, else the address the session
// bus's accessibility service gives. While there is none, every question answers "no", and the
// first question past a pause looks for it again. Every call
// is bounded; a walk through one window's tree has its own budget, and an application that missed
// a read's deadline rests: reads of it are not made until it answers again, which the next read
// of its windows' tabs asks once. So a hung browser costs its own tabs, never the loop nor the
// other browsers' tabs. An action the user asked for waits longer, and its slow answer rests
// nothing: a browser busy with a page answers a click late but answers.
class AtSpiTabs {
public:
    // A window as the window manager lists it: its process, title and frame (global top-left
    // space), matched to the application's accessible window by title, else by nearest centre.
    struct Window {
        std::int32_t pid = 0;
        std::string title;
        Rect frame;
    };
    // One accessible object: the bus connection of the application that owns it, and its path.
    struct Object {
        std::string bus;
        std::string path;
        auto operator<=>(const Object&) const = default;
    };

    // Who still wants a read: the asker, and the window it is about, withdrawn when that window
    // closes. A read either of them no longer wants is not made.
    struct Interest {
        AXReadInterest asker;
        AXReadInterest window;
        bool isWithdrawn() const { return asker.isWithdrawn() || window.isWithdrawn(); }
    };
    // How an action on a tab ended: carried out; not made, as the tab is gone or no longer a tab
    // of that window; not carried out; or asked of the browser, which then did not answer in time,
    // so that it may have been carried out or may be yet.
    enum class Outcome { done, gone, failed, unconfirmed };

    template <class T> using Completion = std::function<void(T)>;

    // Answers are posted to `loop`, which must outlive this object.
    explicit AtSpiTabs(Scheduler& loop);
    AtSpiTabs(const AtSpiTabs&) = delete;
    AtSpiTabs& operator=(const AtSpiTabs&) = delete;
    // Waits for the question the worker is asking, at most one call's timeout, and drops the rest.
    ~AtSpiTabs();

    // The page tabs of the window's tab list, in tab order; nullopt without a bus, a matching
    // window or a tab list, when the application did not answer in time or rests, or when
    // `interest` was withdrawn before the question's turn (the bus is then not asked).
    void tabs(const Window& window, Completion<std::optional<std::vector<Object>>> completion,
              Interest interest);
    // The tab's name as the application says it now, cut where every title is cut; nullopt when
    // the tab is gone, and as above.
    void name(const Object& tab, Completion<std::optional<std::string>> completion, Interest interest);
    // Selects the tab through the action it offers, when it is still a tab of `window`; failed
    // when it offers none (logged) or refused.
    void select(const Window& window, const Object& tab, Completion<Outcome> completion);
    // Presses the close button inside the tab, when it is still a tab of `window`, and waits for
    // the tab to go. A tab that shows its button only while selected (narrow tabs) is selected
    // first, closed, and the tab selected before is selected again, also when the browser was too
    // slow for the close: one that fell silent past the budget gets it at its next tabs() read that
    // it answers, once, unless the user chose another tab meanwhile. Failed when no close button could be
    // pressed or the browser still listed the tab at the end of the wait; unconfirmed when it fell silent
    // after the press.
    void close(const Window& window, const Object& tab, Completion<Outcome> completion);

    // How long one call of a read may take, and one walk through a window's tree.
    static constexpr std::chrono::milliseconds callTimeout{250};
    static constexpr std::chrono::milliseconds walkBudget{750};
    // How long one call of an action may take: a browser whose page keeps it busy answers a click
    // in a few hundred milliseconds, one that takes longer is taken as stopped. And how long the
    // whole action may hold the worker, its waits included: no call outlasts it, so the reads
    // queued behind it (every other browser's) wait no longer.
    static constexpr std::chrono::milliseconds actionCallTimeout{2000};
    static constexpr std::chrono::milliseconds actionBudget{4000};
    // The end of a close's budget kept for selecting the user's tab again after a narrow tab was
    // selected for its close: a browser that answers takes a few milliseconds for it.
    static constexpr std::chrono::milliseconds reselectShare{500};
    // How long a selected tab's close button is waited for, and a pressed close button's tab to go,
    // each within the budget.
    static constexpr std::chrono::milliseconds closeButtonWait{1000};
    static constexpr std::chrono::milliseconds closeWait{2000};
    // How long after a question that found no bus the bus is looked for again: a bus too slow to
    // give its address on a busy machine, or started later, brings the tabs back soon, and a
    // desktop without one is asked for it rarely.
    static constexpr std::chrono::seconds busLookupPause{5};
    // How long an application that missed a read's deadline rests at most after its last miss.
    static constexpr std::chrono::seconds restAfterTimeout{30};

private:
    class Bus;
    using Job = std::function<void(Bus&)>;

    // Queues `ask` for the worker; its answer reaches `completion` on the main loop.
    template <class T> void ask(std::function<T(Bus&)> ask, Completion<T> completion);
    void work();

    Scheduler& loop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    // Set first when this object goes, so that the worker's calls in flight stop at once.
    std::atomic<bool> quitting_{false};
    std::thread worker_;
};

} // namespace korvane
