#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace korvane {

// A context menu as plain data: buttons, submenus and dividers in order. The host draws it and
// runs a button's action when the user picks it; every decision about what shows lives where the
// menu is built.
struct DockMenu {
    struct Entry {
        enum class Kind { button, submenu, divider };
        enum class Role { normal, destructive };

        static Entry button(std::string title, std::function<void()> action, Role role = Role::normal);
        static Entry submenu(std::string title, std::vector<Entry> entries);
        static Entry divider();

        Kind kind = Kind::divider;
        std::string title;
        Role role = Role::normal;
        bool isEnabled = true;
        std::function<void()> action;
        // A submenu's own entries.
        std::vector<Entry> entries;
    };

    std::vector<Entry> entries;

    // The entry reached through these titles, one per submenu level; nullptr when there is none.
    const Entry* find(std::initializer_list<std::string> path) const;
    // The titles in order, "-" for a divider; a submenu's entries follow it in parentheses.
    std::string outline() const;
};

} // namespace korvane
