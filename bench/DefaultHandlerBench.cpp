// One click on a clock (or a file, or a link): the lookup of the application that opens a type, as
// the main loop makes it, over crafted folders that are no real desktop's. `click/0`: the user's
// mimeapps.list names an ID of 20,000 dashes before the real handler; `click/1`: the user's
// applications folder holds 202,000 subfolders and the handler lies in the system's; `click/2`: a
// 5.9 MB mimeapps.list lists 300,000 IDs that are not installed before the real one. The installed
// entries are the index the entry reader keeps and the lists those the lists' reader keeps, read
// once beforehand, as korvane reads them at start. `listRead/N`: what the lists' worker does for
// one list that changed, off the main loop: reading it to its bound through the reader process, and
// parsing it.
#include "CraftedFolder.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/MimeappsLists.hpp"
#include "Platform/OutsideFileReader.hpp"
#include "Platform/XdgDefaultApplications.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace korvane;

namespace {

constexpr const char* type = "text/calendar";
const int folderCount = craftedCount(202000);
const int idCount = craftedCount(300000);

// What the lists' worker does for one list that changed.
MimeappsList readList(OutsideFileReader& reader, const std::filesystem::path& file) {
    auto read = reader.readBytes(file, MimeappsList::maxBytes + 1);
    return read.outcome == OutsideFileReader::Outcome::done ? MimeappsList::parse(std::move(read.bytes))
                                                            : MimeappsList();
}

OutsideFileReader& reader() {
    static OutsideFileReader reader(DesktopImages::readerProgram());
    return reader;
}

// A crafted set of XDG folders, made once for all runs and removed at exit.
class Crafted {
public:
    Crafted(const std::string& name, const std::function<void(const MimeappsLists::Folders&)>& fill)
        : root_("handler-" + name, [&](const std::filesystem::path& root) {
            folders_.configHome = root / "config";
            folders_.dataHome = root / "data";
            folders_.dataDirs = {root / "usr"};
            for (const auto& folder : {folders_.configHome, folders_.dataHome / "applications",
                                       folders_.dataDirs.front() / "applications"}) {
                std::filesystem::create_directories(folder);
            }
            std::ofstream(folders_.dataDirs.front() / "applications/agenda.desktop")
                << "[Desktop Entry]\nType=Application\nName=Agenda\nExec=agenda\nMimeType=" << type << ";\n";
            fill(folders_);
        }) {
        entries_ = DesktopEntryIndex::load(
            {folders_.dataHome / "applications", folders_.dataDirs.front() / "applications"});
        for (const auto& file : folders_.lists()) {
            lists_.push_back(readList(reader(), file));
        }
    }
    const std::string& failure() const { return root_.failure(); }
    XdgDefaultApplications lookup() const { return XdgDefaultApplications(lists_, entries_); }
    std::filesystem::path userList() const { return folders_.configHome / "mimeapps.list"; }

private:
    MimeappsLists::Folders folders_;
    CraftedFolder root_;
    DesktopEntryIndex entries_;
    std::vector<MimeappsList> lists_;
};

void writeList(const MimeappsLists::Folders& folders, const std::string& ids) {
    std::ofstream(folders.configHome / "mimeapps.list") << "[Default Applications]\n"
                                                        << type << "=" << ids << "agenda.desktop\n";
}

const Crafted& crafted(std::int64_t which) {
    static const Crafted longId(
        "id", [](const auto& folders) { writeList(folders, std::string(20000, '-') + ".desktop;"); });
    static const Crafted manyFolders("folders", [](const auto& folders) {
        for (int i = 0; i < folderCount; ++i) {
            std::filesystem::create_directory(folders.dataHome / "applications" / std::to_string(i));
        }
    });
    static const Crafted longList("list", [](const auto& folders) {
        std::string ids;
        for (int i = 0; i < idCount; ++i) {
            ids += "missing" + std::to_string(i) + ".desktop;";
        }
        writeList(folders, ids);
    });
    return which == 0 ? longId : which == 1 ? manyFolders : longList;
}

std::string label(std::int64_t which) {
    return which == 0   ? "an ID of 20,000 dashes"
           : which == 1 ? std::to_string(folderCount) + " folders"
                        : std::to_string(idCount) + " IDs in one list";
}

void click(benchmark::State& state) {
    const Crafted& folders = crafted(state.range(0));
    if (!folders.failure().empty()) {
        state.SkipWithError(folders.failure().c_str());
        return;
    }
    const auto lookup = folders.lookup();
    for (auto _ : state) {
        const auto handler = lookup.handler(type);
        if (!handler || handler->identifier() != "agenda") {
            state.SkipWithError("the crafted handler was not found");
            return;
        }
    }
    state.SetLabel(label(state.range(0)));
}

void listRead(benchmark::State& state) {
    const Crafted& folders = crafted(state.range(0));
    if (!folders.failure().empty()) {
        state.SkipWithError(folders.failure().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readList(reader(), folders.userList()));
    }
    state.SetLabel(label(state.range(0)));
}

} // namespace

BENCHMARK(click)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
// The folders' case has no list of the user's: nothing to read.
BENCHMARK(listRead)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);
