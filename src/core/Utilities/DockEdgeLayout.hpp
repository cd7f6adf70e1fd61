#pragma once

#include "Foundation/Json.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// The axis a dock lays its items along; `DockConfiguration::Orientation`, declared here because
// every edge answers with one.
class Orientation {
public:
    enum Value { horizontal, vertical };
    constexpr Orientation(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static const std::vector<Orientation>& allCases();
    std::string_view rawValue() const;
    std::string_view displayName() const;
    bool isHorizontal() const { return value_ == horizontal; }

private:
    Value value_;
};

// The screen edge a dock sits on. Its raw values are also the words the system Dock stores for
// its own position, so one reader serves both.
class DockEdge {
public:
    enum Value { top, left, bottom, right };
    constexpr DockEdge(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Exact match, letter case included; any other text gives nullopt.
    static std::optional<DockEdge> fromRawValue(std::string_view raw);
    static const std::vector<DockEdge>& allCases();
    std::string_view rawValue() const;
    std::string_view displayName() const;
    Orientation orientation() const;

private:
    Value value_;
};

template <> struct JsonCoding<Orientation> {
    static Orientation decode(const Json& j, const std::string& path);
    static Json encode(Orientation v) { return std::string(v.rawValue()); }
};

template <> struct JsonCoding<DockEdge> {
    static DockEdge decode(const Json& j, const std::string& path);
    static Json encode(DockEdge v) { return std::string(v.rawValue()); }
};

} // namespace korvane
