/*
 * Checks who gets the single-instance lock and what a refusal says. An attempt has two parts, a
 * lock and a problem text. A lock held elsewhere gives neither, while an unsuitable folder or lock
 * file gives a text and no lock. The tests take locks repeatedly within one process, so they rely
 * on two attempts of the same process excluding each other.
 */
#include "SingleInstanceLock.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::watchdog::test {
namespace {

TEST(SingleInstanceLock, onlyOneHolderAtATime) {
    TempFolder runtime;
    std::optional<SingleInstanceLock> first = SingleInstanceLock::acquire(runtime.path()).lock;
    ASSERT_TRUE(first);
    EXPECT_FALSE(SingleInstanceLock::acquire(runtime.path()).lock);

    SingleInstanceLock moved = std::move(*first);
    // Destroys the moved-from lock, which must no longer own anything: if it still did, this would
    // release the lock that moved now holds.
    first.reset();
    EXPECT_FALSE(SingleInstanceLock::acquire(runtime.path()).lock) << "the moved-to lock still holds";

    std::optional<SingleInstanceLock> other = SingleInstanceLock::acquire(runtime.path() / "other").lock;
    ASSERT_TRUE(other);
    // moved gives up the first folder's lock and takes over that of "other", so the first folder
    // can be locked again.
    moved = std::move(*other);
    EXPECT_TRUE(SingleInstanceLock::acquire(runtime.path()).lock) << "assigning over a lock releases it";
}

TEST(SingleInstanceLock, createsAMissingFolderForTheUserOnly) {
    TempFolder root;
    const std::filesystem::path runtime = root.path() / "run";
    ASSERT_TRUE(SingleInstanceLock::acquire(runtime).lock);
    // Masked to the nine permission bits, so special bits such as set-group-ID inherited from a
    // parent folder do not matter.
    EXPECT_EQ(std::filesystem::status(runtime).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// Each refusal says what is wrong, so the user can mend it; none is taken for a running instance.
TEST(SingleInstanceLock, refusesAFolderOthersCouldTamperWithAndSaysWhy) {
    TempFolder root;
    const std::filesystem::path shared = root.path() / "shared";
    std::filesystem::create_directory(shared);
    // Applied after creation because the umask would otherwise take bits away from the 0777
    // expected below.
    std::filesystem::permissions(shared, std::filesystem::perms::all);

    const std::filesystem::path linked = root.path() / "linked";
    // The link leads to a folder that is itself private to the user, so only its being a link can
    // cause the refusal.
    std::filesystem::create_directory_symlink(root.path(), linked);

    const std::filesystem::path plantedLink = root.path() / "own";
    std::filesystem::create_directory(plantedLink);
    std::filesystem::create_symlink(root.path() / "elsewhere", plantedLink / "com.korvane.app.lock");

    const std::filesystem::path plantedFifo = root.path() / "fifo";
    std::filesystem::create_directory(plantedFifo);
    // Opening a FIFO can block until another process opens the other end, so the attempt has to
    // return without waiting for one.
    ASSERT_EQ(::mkfifo((plantedFifo / "com.korvane.app.lock").c_str(), S_IRUSR | S_IWUSR), 0);

    const std::pair<std::filesystem::path, std::string> cases[] = {
        {shared, "can be written by other users (mode 0777)"},
        {linked, "is not a folder"},
        {plantedLink, "com.korvane.app.lock cannot be opened"},
        {plantedFifo, "com.korvane.app.lock is not a regular file"},
    };
    for (const auto& [folder, problem] : cases) {
        const InstanceLockAttempt attempt = SingleInstanceLock::acquire(folder);
        EXPECT_FALSE(attempt.lock) << folder;
        EXPECT_NE(attempt.problem.find(problem), std::string::npos) << attempt.problem;
    }
    // Creating the lock file through the planted link would have made this target appear.
    EXPECT_FALSE(std::filesystem::exists(root.path() / "elsewhere"));
    // The user id is a parameter, so a foreign owner can be tested without changing the folder's
    // owner.
    EXPECT_EQ(SingleInstanceLock::folderProblem(root.path(), ::getuid() + 1),
              root.path().string() + " belongs to user " + std::to_string(::getuid()) + ", not to user " +
                  std::to_string(::getuid() + 1));
}

TEST(SingleInstanceLock, anotherHolderIsNoProblem) {
    TempFolder runtime;
    // Kept in a named variable so that the lock is still held during the second attempt.
    const InstanceLockAttempt first = SingleInstanceLock::acquire(runtime.path());
    ASSERT_TRUE(first.lock) << first.problem;
    const InstanceLockAttempt second = SingleInstanceLock::acquire(runtime.path());
    EXPECT_FALSE(second.lock);
    // An empty problem without a lock is how a caller recognises a running instance.
    EXPECT_EQ(second.problem, "");
}

} // namespace
} // namespace korvane::watchdog::test
