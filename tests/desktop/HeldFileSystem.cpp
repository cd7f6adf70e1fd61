/*
 * Drives a helper process that mounts a file system whose reads wait until released. Control goes
 * through the helper's standard input, and its state is read from the words it prints. The order
 * is to mount, start a read elsewhere, ask whether it is held, then release; destruction closes
 * the input and kills the helper if it has not ended within 30 seconds.
 */
#include "HeldFileSystem.hpp"

#include "EventLoopWait.hpp"

namespace korvane::test {

HeldFileSystem::HeldFileSystem(std::filesystem::path folder, std::string text, QStringList options)
    : folder_(std::move(folder)), text_(std::move(text)), options_(std::move(options)) {}

HeldFileSystem::~HeldFileSystem() {
    if (helper_.state() == QProcess::NotRunning) {
        return;
    }
    // The end of its input unmounts the folder and ends the helper.
    helper_.closeWriteChannel();
    if (!helper_.waitForFinished(30'000)) {
        helper_.kill();
        helper_.waitForFinished();
    }
}

bool HeldFileSystem::mount() {
    std::filesystem::create_directories(folder_);
    helper_.start(KORVANE_HELD_FILE_SYSTEM,
                  QStringList{QString::fromStdString(folder_.string()), QString::fromStdString(text_)} +
                      options_);
    const bool mounted =
        waitUntil([&] {
            // The wait also ends when the helper exits, so the output is checked once more
            // afterwards to tell a mount from a failure.
            return output().find("mounted\n") != std::string::npos || helper_.state() == QProcess::NotRunning;
        }) &&
        output().find("mounted\n") != std::string::npos;
    if (!mounted) {
        problem_ = "the held file system did not mount (it needs root and /dev/fuse): " +
                   helper_.readAllStandardError().toStdString();
    }
    return mounted;
}

std::string HeldFileSystem::output() {
    // What the helper said while the test's thread was held has not reached the loop: taken now.
    helper_.waitForReadyRead(0);
    // Kept from the start, so a word printed once is still found by every later question.
    said_ += helper_.readAllStandardOutput().toStdString();
    return said_;
}

bool HeldFileSystem::holdsARead() {
    return output().find("held\n") != std::string::npos;
}

bool HeldFileSystem::gaveUp() {
    return output().find("gave up\n") != std::string::npos;
}

void HeldFileSystem::release() {
    helper_.write("release\n");
    helper_.waitForBytesWritten();
}

} // namespace korvane::test
