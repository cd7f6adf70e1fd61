#pragma once

#include <filesystem>
#include <vector>

namespace korvane::test {

// Tells when another process opens files of the test's: the sign that a program reached them.
// Every opening of a file watched counts. A FIFO's opening for reading waits for a writer, and
// the kernel reports it only once one came: for a FIFO watched, a process waiting to read it counts
// too, and it is given a writer that writes nothing and stays while this watch lives, so that its
// read waits on as its opening would have.
class FileOpenWatch {
public:
    FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;
    ~FileOpenWatch();

    // Watches `file`, as it is from now on.
    void watch(const std::filesystem::path& file);
    // Whether a file watched was opened since it was watched.
    bool opened();

private:
    bool fifoHasAReader();

    int events_;
    std::vector<std::filesystem::path> fifos_;
    std::vector<int> writers_;
    bool opened_ = false;
};

} // namespace korvane::test
