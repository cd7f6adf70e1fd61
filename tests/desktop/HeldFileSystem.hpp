#pragma once

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>

namespace korvane::test {

// The held file system (helpers/HeldFileSystem.cpp) mounted on a folder of the test's: every name
// in it is a regular file whose reads are held until released, as on a file system that stops
// answering. Unmounted when this object goes, which fails the reads still held.
class HeldFileSystem {
public:
    // `text`: what a released read gives. `options`: the helper's own ("--ignore-interrupts",
    // "--give-up-after", "60").
    HeldFileSystem(std::filesystem::path folder, std::string text, QStringList options = {});
    HeldFileSystem(const HeldFileSystem&) = delete;
    HeldFileSystem& operator=(const HeldFileSystem&) = delete;
    ~HeldFileSystem();

    // Mounts it; false (and `problem()` says why) when it could not be.
    bool mount();
    const std::string& problem() const { return problem_; }
    // A file in it.
    std::filesystem::path file(const std::string& name) const { return folder_ / name; }
    // Whether a read is held, or was (read from the helper's output so far, on the event loop).
    bool holdsARead();
    // Whether the helper gave up on a read it held (with "--give-up-after").
    bool gaveUp();
    // Answers the reads held and every later one.
    void release();

private:
    std::string output();

    std::filesystem::path folder_;
    std::string text_;
    QStringList options_;
    QProcess helper_;
    std::string said_;
    std::string problem_;
};

} // namespace korvane::test
