/*
 * Checks how the data and runtime folders are chosen from environment values. The data folder's
 * rule gets its three candidates as arguments, so its table needs no change to the environment;
 * the runtime folder is read from the real variable, which is set anew for each case.
 */
#include "XdgFolders.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace korvane::watchdog::test {
namespace {

TEST(XdgFolders, dataHomeFollowsTheXdgRules) {
    struct Case {
        const char* name;
        const char* xdgDataHome;  // null: not set
        const char* home;         // null: not set
        const char* passwordHome; // the home folder the password database names; null: none
        std::optional<std::filesystem::path> dataHome;
    };
    // Candidates are tried from left to right, and an empty or relative one is passed over. For
    // "relative HOME", both "rel" and "home" are refused, so /home/pw answers and gains
    // .local/share; an XDG data home is taken as it is.
    const Case cases[] = {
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
    for (const auto& c : cases) {
        EXPECT_EQ(xdg::dataHomeFrom(c.xdgDataHome, c.home, c.passwordHome), c.dataHome) << c.name;
    }
}

TEST(XdgFolders, runtimeFolderIsTheXdgOneOrAPrivateOneInTmp) {
    // The user id keeps users apart in the shared /tmp: id 1000 gives /tmp/korvane-1000.
    const std::filesystem::path fallback = "/tmp/korvane-" + std::to_string(::getuid());
    const std::pair<std::optional<std::string>, std::filesystem::path> cases[] = {
        {"/run/user/1000", "/run/user/1000"},
        {std::nullopt, fallback},
        {"relative", fallback},
    };
    for (const auto& [runtimeDir, expected] : cases) {
        ScopedEnvironmentVariable variable("XDG_RUNTIME_DIR", runtimeDir);
        EXPECT_EQ(xdg::runtimeFolder(), expected) << runtimeDir.value_or("<unset>");
    }
}

} // namespace
} // namespace korvane::watchdog::test
