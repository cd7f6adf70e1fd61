#include "AllocationMeter.hpp"
#include "Foundation/FileFaultInjection.hpp"
#include "Foundation/FileIO.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Text.hpp"
#include "Services/RecordFileStore.hpp"
#include "SimulatedMac.hpp"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using namespace korvane;

namespace {

// A small record with the shapes the real ones have: an identifier, a date and a number.
struct Note {
    Uuid identifier;
    std::string title;
    double width = 0;
    Date modifiedAt;

    const Uuid& id() const { return identifier; }
};

} // namespace

template <> struct korvane::JsonCoding<Note> {
    static Note decode(const JsonValue& j, const std::string& path) {
        const JsonReader r(j, path);
        return {r.required<Uuid>("id"), r.required<std::string>("title"), r.required<double>("width"),
                r.required<Date>("modifiedAt")};
    }
    static Json encode(const Note& n) {
        return JsonObjectBuilder()
            .set("id", n.id())
            .set("title", n.title)
            .set("width", n.width)
            .set("modifiedAt", n.modifiedAt)
            .build();
    }
};

namespace {

class RecordFileStoreTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    RecordFileStore store{*RecordFileStore::dataFolder(mac.folders())};
    std::filesystem::path docks = mac.dataFolder() / "docks";

    Note note(const std::string& title, double width = 72) {
        return {Uuid::random(), title, width, Date(1700000000.9)};
    }
    static std::string fileName(const Note& n) { return n.id().uuidString() + ".json"; }
    void put(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(docks);
        std::ofstream(docks / name) << text;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(docks)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& n : store.loadCollection<Note>("docks")) {
            out.push_back(n.title);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

TEST_F(RecordFileStoreTest, DataFolderIsKorvaneInApplicationSupport) {
    EXPECT_EQ(store.dataFolder(), mac.folders().homeDirectory() / "Library/Application Support/Korvane");
    EXPECT_FALSE(std::filesystem::exists(store.dataFolder())); // computing it creates nothing
    mac.folders().applicationSupportMissing = true;
    EXPECT_EQ(RecordFileStore::dataFolder(mac.folders()), std::nullopt);
}

TEST_F(RecordFileStoreTest, FirstWriteCreatesThePrettyFileAndLeavesNoTemporary) {
    const Note n = note("Work/Play");
    store.writeJSON(n, fileName(n), "docks");
    EXPECT_EQ(readFile(docks / fileName(n)), "{\n"
                                             "  \"id\" : \"" +
                                                 n.id().uuidString() +
                                                 "\",\n"
                                                 "  \"modifiedAt\" : \"2023-11-14T22:13:20Z\",\n"
                                                 "  \"title\" : \"Work\\/Play\",\n"
                                                 "  \"width\" : 72\n"
                                                 "}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(docks), {}), 1);
    EXPECT_TRUE(mac.log().contains("Saved " + fileName(n) + "."));

    const auto loaded = store.loadCollection<Note>("docks");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].modifiedAt, Date(1700000000)); // whole seconds
}

TEST_F(RecordFileStoreTest, LoadSkipsWhatDoesNotDecodeAndKeepsTheRest) {
    const Note good = note("good");
    store.writeJSON(good, fileName(good), "docks");
    put("numeric-date.json",
        R"({"id":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0","title":"x","width":1,"modifiedAt":3})");
    put("broken.json", "{ not json");
    put("UPPER.JSON",
        R"({"id":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0","title":"upper","width":1,"modifiedAt":"2024-01-01T00:00:00Z"})");
    put(".left.json.tmp", "{}");
    std::filesystem::create_directories(docks / "folder.json");

    EXPECT_EQ(titles(), std::vector<std::string>{"good"});
    EXPECT_EQ(mac.log().countFormat("Failed to decode %s: %s."), 3u);
    for (const char* name : {"numeric-date.json", "broken.json", "folder.json"}) {
        const auto& records = mac.log().records();
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const LogRecord& r) {
            return r.message.starts_with(std::string("Failed to decode ") + name + ": ");
        })) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(docks / "broken.json")); // never deleted or repaired
}

TEST_F(RecordFileStoreTest, ACopiedRecordFileLoadsOnceAndIsLeftOnDisk) {
    // A sync tool's or a backup's copy of a record must not bring the record back twice (nor
    // after it is removed): the file named after the id wins, wherever it sorts.
    const Note n = note("own");
    store.writeJSON(Note{n.id(), "backup", 1, n.modifiedAt}, "0 backup.json", "docks");
    store.writeJSON(n, fileName(n), "docks");
    store.writeJSON(Note{n.id(), "copy", 1, n.modifiedAt}, "zz (conflicted copy).json", "docks");
    EXPECT_EQ(titles(), std::vector<std::string>{"own"});
    EXPECT_EQ(mac.log().countFormat("Ignored %s: it holds the same record as %s."), 2u);
    EXPECT_TRUE(
        mac.log().contains("Ignored 0 backup.json: it holds the same record as " + fileName(n) + "."));
    EXPECT_TRUE(std::filesystem::exists(docks / "0 backup.json"));
    EXPECT_TRUE(std::filesystem::exists(docks / "zz (conflicted copy).json"));

    // Without a file of its own name, the first copy in name order is kept.
    std::filesystem::remove(docks / fileName(n));
    EXPECT_EQ(titles(), std::vector<std::string>{"backup"});
}

TEST_F(RecordFileStoreTest, OnlyRegularFilesAreReadAndNonePastTheRecordBound) {
    const Note good = note("good");
    store.writeJSON(good, fileName(good), "docks");
    ASSERT_EQ(::mkfifo((docks / "pipe.json").c_str(), 0600), 0);       // would block a plain open forever
    std::filesystem::create_symlink("/dev/zero", docks / "zero.json"); // would read until memory ran out
    // Records padded with spaces to the bound and just past it: the one past it is not read.
    for (const auto& [name, size] :
         {std::pair<std::string, std::size_t>{"at bound.json", RecordFileStore::maxRecordFileSize},
          {"past bound.json", RecordFileStore::maxRecordFileSize + 1}}) {
        std::string text = writeJsonPretty(encodeJson(note(name)));
        text.resize(size, ' ');
        put(name, text);
    }
    std::filesystem::create_symlink(fileName(good), docks / "link.json"); // a link to a record is read

    EXPECT_EQ(titles(), (std::vector<std::string>{"at bound.json", "good"}));
    EXPECT_TRUE(mac.log().contains("Failed to decode pipe.json: \"pipe.json\" is not a regular file."));
    EXPECT_TRUE(mac.log().contains("Failed to decode zero.json: \"zero.json\" is not a regular file."));
    EXPECT_TRUE(mac.log().contains("Failed to decode past bound.json: \"past bound.json\" is larger than " +
                                   std::to_string(RecordFileStore::maxRecordFileSize) + " bytes."));
    EXPECT_TRUE(std::filesystem::exists(docks / "past bound.json")); // skipped, never deleted
    EXPECT_TRUE(mac.log().contains("Ignored link.json: it holds the same record as " + fileName(good) + "."));
}

TEST_F(RecordFileStoreTest, ReadingADenseFileCostsASmallMultipleOfIt) {
    // Foreign JSON in the folder, in the shapes that cost the most per byte once parsed, a little
    // past the parser kept for small records. Each is read once before it is measured, so that
    // what the process sets up once is not counted.
    const std::size_t size = std::size_t{3} << 20;
    const auto filled = [&](const std::function<std::string(std::size_t)>& unit) {
        std::string text = "[";
        for (std::size_t i = 0; text.size() < size; ++i) {
            text += (i == 0 ? "" : ",") + unit(i);
        }
        return text + "]";
    };
    std::string shortKeys = "{";
    for (std::size_t i = 0; shortKeys.size() < size; ++i) {
        shortKeys += (i == 0 ? "\"" : ",\"") + std::to_string(i) + "\":0";
    }
    const std::string deep = std::string(maxJsonDepth - 1, '[') + std::string(maxJsonDepth - 1, ']');
    // The same with one integer past 64 bits first, which the parser reads as a double.
    const auto withLongInteger = [](const std::string& text) {
        return text.substr(0, 1) + (text[0] == '{' ? "\"big\":" : "") + "-18446744073709551616," +
               text.substr(1);
    };
    for (const bool longInteger : {false, true}) {
        for (const auto& [shape, text] : std::vector<std::pair<const char*, std::string>>{
                 {"empty objects", filled([](std::size_t) { return "{}"; })},
                 {"empty arrays", filled([](std::size_t) { return "[]"; })},
                 {"zeros", filled([](std::size_t) { return "0"; })},
                 {"short keys", shortKeys + "}"},
                 {"deep arrays", filled([&](std::size_t) { return deep; })}}) {
            put("foreign.json", longInteger ? withLongInteger(text) : text);
            ASSERT_TRUE(store.loadCollection<Note>("docks").empty()) << shape;
            const AllocationMeter meter;
            ASSERT_TRUE(store.loadCollection<Note>("docks").empty()) << shape;
            EXPECT_LT(meter.peakBytes(), 16 * text.size())
                << shape << (longInteger ? " after a long integer" : "") << ": "
                << static_cast<double>(meter.peakBytes()) / static_cast<double>(text.size()) << "x";
        }
    }
}

TEST_F(RecordFileStoreTest, ReadFileCountsTheSizeOfFilesThatReportNone) {
    EXPECT_FALSE(readFile("/proc/self/status").empty());
    EXPECT_THROW(readFile("/proc/self/status", 10), FileError);
}

TEST_F(RecordFileStoreTest, TemporaryFilesOfKilledSavesAreRemovedAtLoad) {
    const Note n = note("kept");
    store.writeJSON(n, fileName(n), "docks");
    const std::string second = n.id().uuidString() + "-2.json";
    put("." + fileName(n) + ".tmp", "{"); // as earlier versions named them
    put("." + fileName(n) + ".Qx7b2K.tmp", "{");
    put("." + second + ".a1B2c3.tmp", "{");
    put("." + note("not saved yet").id().uuidString() + ".json.Zz9Zz9.tmp", "{");
    // Other programs' files, some close to our form: a sync tool's file in progress among them.
    const std::vector<std::string> foreign{
        ".syncthing." + fileName(n) + ".tmp",
        ".notes.tmp",
        "." + fileName(n) + ".part-1.tmp",
        "." + fileName(n) + ".Qx7b2.tmp",
        "." + n.id().uuidString() + ".txt.Qx7b2K.tmp",
        "." + asciiLowercased(fileName(n)) + ".Qx7b2K.tmp",
        "." + n.id().uuidString() + "-02.json.tmp",
        "notes.tmp",
    };
    for (const auto& name : foreign) {
        put(name, "not ours");
    }
    std::filesystem::create_directories(docks / ("." + second + ".tmp"));
    std::filesystem::create_symlink(docks / "notes.tmp", docks / ("." + fileName(n) + ".Lnk123.tmp"));

    EXPECT_EQ(titles(), std::vector<std::string>{"kept"});
    std::vector<std::string> left = foreign;
    left.insert(left.end(), {"." + second + ".tmp", "." + fileName(n) + ".Lnk123.tmp", fileName(n)});
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(), left);
    for (const auto& name : foreign) {
        EXPECT_EQ(readFile(docks / name), "not ours") << name;
    }
    EXPECT_EQ(mac.log().countFormat("Removed %s, left by an interrupted save."), 4u);

    // Saves go through beside what is left under temporary names, and leave nothing more.
    put("." + fileName(n) + ".tmp", "{");
    store.writeJSON(Note{n.id(), "saved", 1, n.modifiedAt}, fileName(n), "docks");
    left.push_back("." + fileName(n) + ".tmp");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(), left);
    EXPECT_EQ(titles(), std::vector<std::string>{"saved"});
}

TEST_F(RecordFileStoreTest, FailedWritesLeaveTheTargetAsItWas) {
    const Note n = note("original");
    ASSERT_TRUE(store.writeJSON(n, fileName(n), "docks"));
    const std::string before = readFile(docks / fileName(n));

    // Encoding fails: a non-finite number has no JSON form.
    EXPECT_FALSE(store.writeJSON(Note{n.id(), "nan", std::numeric_limits<double>::quiet_NaN(), n.modifiedAt},
                                 fileName(n), "docks"));
    EXPECT_EQ(readFile(docks / fileName(n)), before);

    // Writing the temporary file fails: the file size limit is reached.
    {
        const FileFaultInjection fault(FileFaultInjection::Call::write, EFBIG);
        EXPECT_FALSE(store.writeJSON(Note{n.id(), "too big", 1, n.modifiedAt}, fileName(n), "docks"));
    }
    EXPECT_EQ(readFile(docks / fileName(n)), before);
    EXPECT_EQ(entries(), std::vector<std::string>{fileName(n)});
    EXPECT_EQ(mac.log().countFormat("Failed to save %s: %s."), 2u);

    // A record past the bound would be skipped at the next start: it is not written.
    EXPECT_FALSE(
        store.writeJSON(Note{n.id(), std::string(RecordFileStore::maxRecordFileSize, 'x'), 1, n.modifiedAt},
                        fileName(n), "docks"));
    EXPECT_EQ(readFile(docks / fileName(n)), before);
    EXPECT_TRUE(mac.log().contains("Failed to save " + fileName(n) + ": the record is larger than " +
                                   std::to_string(RecordFileStore::maxRecordFileSize) + " bytes."));
}

TEST_F(RecordFileStoreTest, ARecordWhoseIndentedTextPassesTheBoundIsWrittenCompact) {
    // A record of another program's compact writing may fit only as such: korvane's indented form
    // of it would pass the bound, and every save of it would fail.
    Note n = note("");
    const std::size_t rest = writeJsonCompact(encodeJson(n)).size();
    n.title = std::string(RecordFileStore::maxRecordFileSize - rest, 'x');
    ASSERT_GT(writeJsonPretty(encodeJson(n)).size(), RecordFileStore::maxRecordFileSize);

    const auto saved = store.writeJSON(n, fileName(n), "docks");
    ASSERT_TRUE(saved) << *saved.failure;
    EXPECT_EQ(readFile(docks / fileName(n)), writeJsonCompact(encodeJson(n)));
    const auto loaded = store.loadCollection<Note>("docks");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].title, n.title);
    EXPECT_EQ(loaded[0].id(), n.id());

    // One byte more and even the compact text is past it: refused, and said so.
    n.title += 'x';
    const auto refused = store.writeJSON(n, fileName(n), "docks");
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_EQ(readFile(docks / fileName(n)).size(), RecordFileStore::maxRecordFileSize);
}

TEST_F(RecordFileStoreTest, FailedReplaceKeepsTheOldTargetAndLeavesNoTemporaryFile) {
    const Note n = note("new");
    std::filesystem::create_directories(docks / fileName(n) / "occupied"); // target can't be replaced
    EXPECT_FALSE(store.writeJSON(n, fileName(n), "docks"));
    EXPECT_TRUE(std::filesystem::is_directory(docks / fileName(n)));
    EXPECT_EQ(entries(), std::vector<std::string>{fileName(n)});
    EXPECT_EQ(mac.log().countFormat("Failed to save %s: %s."), 1u);
}

TEST_F(RecordFileStoreTest, AnUncreatableFolderFailsLoadingButOnlyLogsWrites) {
    std::filesystem::create_directories(mac.dataFolder());
    std::ofstream(mac.dataFolder() / "presets") << "a file where the folder should be";
    EXPECT_THROW(store.loadCollection<Note>("presets"), std::filesystem::filesystem_error);
    const Note n = note("p");
    store.writeJSON(n, fileName(n), "presets");
    EXPECT_EQ(mac.log().countFormat("Failed to save %s: %s."), 1u);
}

TEST_F(RecordFileStoreTest, DeletingARecordDeletesEveryCopyOfItAndNothingElse) {
    const Note gone = note("gone");
    const Note other = note("other");
    store.writeJSON(gone, fileName(gone), "docks");
    store.writeJSON(Note{gone.id(), "backup", 1, gone.modifiedAt}, "0 backup.json", "docks");
    store.writeJSON(Note{gone.id(), "copy", 1, gone.modifiedAt}, "zz (conflicted copy).json", "docks");
    std::filesystem::create_symlink(fileName(gone), docks / "link.json");
    store.writeJSON(other, fileName(other), "docks");
    store.writeJSON(gone, fileName(gone), "presets"); // another folder is another kind of record
    put("broken.json", "{ not json");
    put("notes.txt", "\"id\" : \"" + gone.id().uuidString() + "\"");
    ASSERT_EQ(titles(), (std::vector<std::string>{"gone", "other"}));
    // Overwritten by another record since the load: no longer a copy of the removed one.
    store.writeJSON(Note{other.id(), "moved", 1, other.modifiedAt}, "zz (conflicted copy).json", "docks");

    {
        // What each file holds is known from the load and the saves: no file is read again.
        const FileFaultInjection noReads(FileFaultInjection::Call::read, EIO);
        store.deleteRecord(gone.id(), "docks");
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(docks)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{fileName(other), "broken.json", "notes.txt",
                                              "zz (conflicted copy).json"}));
    EXPECT_TRUE(mac.log().contains("Removed 0 backup.json: it holds the removed record " +
                                   gone.id().uuidString() + "."));
    EXPECT_EQ(mac.log().countFormat("Removed %s: it holds the removed record %s."), 2u);
    EXPECT_TRUE(std::filesystem::exists(mac.dataFolder() / "presets" / fileName(gone)));

    // Nothing to delete, or no folder at all: nothing happens and nothing is made.
    store.deleteRecord(Uuid::random(), "docks");
    store.deleteRecord(gone.id(), "no-such-folder");
    EXPECT_FALSE(std::filesystem::exists(mac.dataFolder() / "no-such-folder"));
    EXPECT_EQ(mac.log().countFormat("Removed %s: it holds the removed record %s."), 2u);
}

TEST_F(RecordFileStoreTest, AFileHoldingAnotherRecordIsNeverOverwrittenNorDeleted) {
    // Record a kept under another name (sorting first), and a file under a's name that holds
    // record b; a's second name holds what does not decode, which no save may overwrite.
    const Note a = note("a");
    const Note b = note("b");
    const std::string second = a.id().uuidString() + "-2.json";
    store.writeJSON(a, "0 side-backup.json", "docks");
    store.writeJSON(b, fileName(a), "docks");
    put(second, "{ not json");
    ASSERT_EQ(titles(), (std::vector<std::string>{"a", "b"}));

    const std::string own = a.id().uuidString() + "-3.json";
    EXPECT_EQ(store.recordFileName(a.id(), "docks"), own);
    ASSERT_TRUE(store.writeRecord(Note{a.id(), "a saved", 1, a.modifiedAt}, "docks"));
    // Its own name wins over the copies at the next load, and it keeps that file.
    EXPECT_EQ(titles(), (std::vector<std::string>{"a saved", "b"}));
    EXPECT_TRUE(mac.log().contains("Ignored 0 side-backup.json: it holds the same record as " + own + "."));
    EXPECT_EQ(store.recordFileName(a.id(), "docks"), own);
    EXPECT_EQ(store.recordFileName(b.id(), "docks"), fileName(b));

    store.deleteRecord(a.id(), "docks");
    EXPECT_EQ(entries(), (std::vector<std::string>{second, fileName(a)}));
    EXPECT_EQ(titles(), std::vector<std::string>{"b"});
    EXPECT_EQ(mac.log().countFormat("Removed %s: it holds the removed record %s."), 1u); // the copy
}

TEST_F(RecordFileStoreTest, DeletingARecordLeavesAFileUnderItsNameThatDidNotDecode) {
    // The record was kept under another name; its own name holds what did not decode (a record of
    // a later version, a hand-made file), which saves already leave alone.
    const Note a = note("a");
    store.writeJSON(a, "0 side-backup.json", "docks");
    put(fileName(a), "{ not json");
    ASSERT_EQ(titles(), std::vector<std::string>{"a"});

    store.deleteRecord(a.id(), "docks");
    EXPECT_EQ(entries(), std::vector<std::string>{fileName(a)});
    EXPECT_EQ(readFile(docks / fileName(a)), "{ not json");
}
