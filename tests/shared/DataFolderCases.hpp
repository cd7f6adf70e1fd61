#pragma once

// One table for both programs: where the user's data folder is, by the XDG rules. The application
// and the watchdog share no code, so each is tested against this table.
#include <filesystem>
#include <optional>

namespace korvane::testing {

struct DataFolderCase {
    const char* name;
    const char* xdgDataHome;  // null: not set
    const char* home;         // null: not set
    const char* passwordHome; // the home folder the password database names; null: none
    std::optional<std::filesystem::path> dataHome;
};

inline const DataFolderCase dataFolderCases[] = {
    {"XDG data home wins", "/x/data", "/home/u", "/home/pw", "/x/data"},
    {"home without XDG data home", nullptr, "/home/u", "/home/pw", "/home/u/.local/share"},
    {"relative XDG data home is ignored", "data", "/home/u", "/home/pw", "/home/u/.local/share"},
    {"empty XDG data home is ignored", "", "/home/u", "/home/pw", "/home/u/.local/share"},
    {"without HOME the password database answers", nullptr, nullptr, "/home/pw", "/home/pw/.local/share"},
    {"empty HOME", nullptr, "", "/home/pw", "/home/pw/.local/share"},
    {"relative HOME", "rel", "home", "/home/pw", "/home/pw/.local/share"},
    {"nothing names a folder", nullptr, nullptr, nullptr, std::nullopt},
    {"a relative password home names none", nullptr, nullptr, "pw", std::nullopt},
};

} // namespace korvane::testing
