#include "SingleInstanceLock.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace korvane::watchdog::test {
namespace {

TEST(SingleInstanceLock, onlyOneHolderAtATime) {
    TempFolder runtime;
    std::optional<SingleInstanceLock> first = SingleInstanceLock::acquire(runtime.path());
    ASSERT_TRUE(first);
    EXPECT_FALSE(SingleInstanceLock::acquire(runtime.path()));

    SingleInstanceLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(SingleInstanceLock::acquire(runtime.path())) << "the moved-to lock still holds";

    std::optional<SingleInstanceLock> other = SingleInstanceLock::acquire(runtime.path() / "other");
    ASSERT_TRUE(other);
    moved = std::move(*other);
    EXPECT_TRUE(SingleInstanceLock::acquire(runtime.path())) << "assigning over a lock releases it";
}

TEST(SingleInstanceLock, createsAMissingFolderForTheUserOnly) {
    TempFolder root;
    const std::filesystem::path runtime = root.path() / "run";
    ASSERT_TRUE(SingleInstanceLock::acquire(runtime));
    EXPECT_EQ(std::filesystem::status(runtime).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(SingleInstanceLock, refusesAFolderOthersCouldTamperWith) {
    TempFolder root;
    const std::filesystem::path shared = root.path() / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    EXPECT_FALSE(SingleInstanceLock::acquire(shared)) << "writable by others";

    const std::filesystem::path linked = root.path() / "linked";
    std::filesystem::create_directory_symlink(root.path(), linked);
    EXPECT_FALSE(SingleInstanceLock::acquire(linked)) << "a link to another folder";

    const std::filesystem::path plantedLink = root.path() / "own";
    std::filesystem::create_directory(plantedLink);
    std::filesystem::create_symlink(root.path() / "elsewhere", plantedLink / "com.korvane.app.lock");
    EXPECT_FALSE(SingleInstanceLock::acquire(plantedLink)) << "a link in place of the lock file";
    EXPECT_FALSE(std::filesystem::exists(root.path() / "elsewhere"));
}

TEST(SingleInstanceLock, defaultFolderIsTheRuntimeFolderOrAPrivateOneInTmp) {
    const std::filesystem::path fallback = "/tmp/korvane-" + std::to_string(::getuid());
    const std::pair<std::optional<std::string>, std::filesystem::path> cases[] = {
        {"/run/user/1000", "/run/user/1000"},
        {std::nullopt, fallback},
        {"relative", fallback},
    };
    for (const auto& [runtimeDir, expected] : cases) {
        ScopedEnvironmentVariable variable("XDG_RUNTIME_DIR", runtimeDir);
        EXPECT_EQ(SingleInstanceLock::defaultRuntimeFolder(), expected) << runtimeDir.value_or("<unset>");
    }
}

} // namespace
} // namespace korvane::watchdog::test
