/*
 * Builds the three kinds of menu entry, finds one by a path of titles and writes a whole menu as a
 * single line of text.
 */
#include "Views/DockMenu.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Recurses once per submenu level. A button "Open", a divider and a submenu "Sort" holding "Name"
// and "Kind" give "Open, -, Sort (Name, Kind)"; a submenu without entries gives "Sort ()".
void appendOutline(std::string& out, const std::vector<DockMenu::Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        if (i > 0) {
            out += ", ";
        }
        if (entry.kind == DockMenu::Entry::Kind::divider) {
            out += "-";
            continue;
        }
        out += entry.title;
        if (entry.kind == DockMenu::Entry::Kind::submenu) {
            out += " (";
            appendOutline(out, entry.entries);
            out += ")";
        }
    }
}

} // namespace

DockMenu::Entry DockMenu::Entry::button(std::string title, std::function<void()> action, Role role) {
    Entry entry;
    entry.kind = Kind::button;
    entry.title = std::move(title);
    entry.role = role;
    entry.action = std::move(action);
    return entry;
}

DockMenu::Entry DockMenu::Entry::submenu(std::string title, std::vector<Entry> entries) {
    Entry entry;
    entry.kind = Kind::submenu;
    entry.title = std::move(title);
    entry.entries = std::move(entries);
    return entry;
}

DockMenu::Entry DockMenu::Entry::divider() {
    // A default entry already is a divider, so the field defaults in the struct must keep that
    // kind.
    return Entry();
}

const DockMenu::Entry* DockMenu::find(std::initializer_list<std::string> path) const {
    const std::vector<Entry>* level = &entries;
    const Entry* found = nullptr;
    // Where titles repeat within a level, the first entry wins. An empty path leaves the result
    // null.
    for (const auto& title : path) {
        const auto it = std::find_if(level->begin(), level->end(), [&](const Entry& e) {
            return e.kind != Entry::Kind::divider && e.title == title;
        });
        if (it == level->end()) {
            return nullptr;
        }
        found = &*it;
        // A button has no entries, so a path that goes on past one ends in nullptr.
        level = &it->entries;
    }
    return found;
}

std::string DockMenu::outline() const {
    std::string out;
    appendOutline(out, entries);
    return out;
}

} // namespace korvane
