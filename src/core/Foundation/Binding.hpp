#pragma once

#include <functional>
#include <utility>

namespace korvane {

// Read and write access to a value that belongs to someone else, as a control is handed the
// field it edits.
template <class T> class Binding {
public:
    Binding(std::function<T()> get, std::function<void(T)> set)
        : get_(std::move(get)), set_(std::move(set)) {}

    T get() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
};

} // namespace korvane
