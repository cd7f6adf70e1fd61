#pragma once

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace korvane {

// A map that remembers the order in which keys arrived: a new key goes to the end, a key that is
// written again keeps its place.
template <class Key, class Value> class OrderedDictionary {
public:
    std::size_t count() const { return dict_.size(); }
    const std::vector<Key>& keys() const { return orderedKeys_; }

    const Value* find(const Key& key) const {
        const auto it = dict_.find(key);
        return it == dict_.end() ? nullptr : &it->second;
    }

    void set(const Key& key, Value value) {
        if (!dict_.contains(key)) {
            orderedKeys_.push_back(key);
        }
        dict_.insert_or_assign(key, std::move(value));
    }

    std::optional<Value> removeValue(const Key& key) {
        const auto it = dict_.find(key);
        if (it == dict_.end()) {
            return std::nullopt;
        }
        Value removed = std::move(it->second);
        dict_.erase(it);
        std::erase(orderedKeys_, key);
        return removed;
    }

    void removeAll() {
        dict_.clear();
        orderedKeys_.clear();
    }

private:
    std::unordered_map<Key, Value> dict_;
    std::vector<Key> orderedKeys_;
};

} // namespace korvane
