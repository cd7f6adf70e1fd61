#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/ApplicationFoldersWatch.hpp"
#include "Platform/DetachedWorker.hpp"
#include "Platform/MimeappsList.hpp"
#include "Platform/OutsideFileReader.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

// The user's and the system's MIME applications lists (mimeapps.list), kept parsed so that a
// lookup of a default handler reads nothing. A list may lie on a file system that never answers,
// or be a FIFO: each is read by the reader process, asked from a worker, and handed back on the
// loop; the loop never waits for a reading, not even at quit. The lists' folders and the lists
// themselves are watched: once a change has settled they are read again, and of them only those
// whose file is no longer as it was when last read.
class MimeappsLists {
public:
    struct Folders {
        std::filesystem::path configHome;
        std::vector<std::filesystem::path> configDirs;
        std::filesystem::path dataHome;
        std::vector<std::filesystem::path> dataDirs;
        // $XDG_CURRENT_DESKTOP, lower-cased, in order.
        std::vector<std::string> desktops;

        // The folders from the XDG environment variables, with the XDG base-directory defaults.
        static Folders fromEnvironment();
        // Every list the folders may hold, the most important first: the user's before the
        // system's, configuration before data, each folder's desktop-specific lists before its own.
        std::vector<std::filesystem::path> lists() const;
    };

    // Starts the first reading. Readings are handed back on `loop`, which must outlive this object.
    MimeappsLists(const Folders& folders, std::shared_ptr<OutsideFileReader> reader, Scheduler& loop);
    MimeappsLists(const MimeappsLists&) = delete;
    MimeappsLists& operator=(const MimeappsLists&) = delete;

    // The lists as last read, in Folders::lists() order, an absent or unreadable one empty; none
    // until the first reading has come.
    const std::vector<MimeappsList>& lists() const { return lists_; }

private:
    struct Reading;
    void read();

    const std::vector<std::filesystem::path> files_;
    std::shared_ptr<OutsideFileReader> reader_;
    std::vector<MimeappsList> lists_;
    // What the worker last read of each file; only the worker touches it.
    std::shared_ptr<Reading> reading_;
    ApplicationFoldersWatch watch_;
    // Last, so that it goes first: nothing is handed back once the rest of this object is gone.
    DetachedWorker worker_;
};

} // namespace korvane
