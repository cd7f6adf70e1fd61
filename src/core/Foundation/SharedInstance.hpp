#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace korvane {

// The registry of process-wide instances, so that installing another platform (a test's fresh
// simulated Mac) drops every instance built from the previous one.
class SharedInstances {
public:
    static void onReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }
    static void resetAll() {
        for (auto& reset : resets()) {
            reset();
        }
    }

private:
    static std::vector<std::function<void()>>& resets() {
        static std::vector<std::function<void()>> list;
        return list;
    }
};

// Holds the one instance of T, made with T::makeShared() on first use, until the shared instances
// are reset (a test's fresh simulated Mac).
template <class T> class SharedInstance {
public:
    static T& get() {
        auto& instance = slot();
        if (!instance) {
            instance = T::makeShared();
        }
        return *instance;
    }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> instance;
        static const bool registered = [] {
            SharedInstances::onReset([] { slot().reset(); });
            return true;
        }();
        (void)registered;
        return instance;
    }
};

} // namespace korvane
