/*
 * Exercises preferences kept as one property-list file per domain, mostly by writing through one
 * DesktopUserDefaultsSystem and reading back through a second one opened on the same folder, so
 * that the file is checked and not the first one's memory. Two helpers build lists as another
 * program might leave them, byte by byte or as XML. The shared fixture gives each test an empty
 * temporary folder and records the log, whose record counts show that damage, refusals and failed
 * saves are reported, and how often.
 */
#include "Foundation/FileFaultInjection.hpp"
#include "Foundation/FileIO.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/PropertyListScreen.hpp"
#include "Platform/DesktopUserDefaultsSystem.hpp"

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace korvane {
namespace {

constexpr const char* domain = "com.korvane.app";

// Keeps a copy of each record so that a test can count them and look at their levels after the
// call that logged them has returned.
class RecordingLogSink : public LogSink {
public:
    void write(const LogRecord& record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

// A binary list of one dictionary holding `key` (an ASCII object shorter than 15 bytes) with the
// value `object`, and the key "onboardingCompleted" with true, as another program may leave a
// preferences file. `referenceSize` is the width of the dictionary's object references.
std::string binaryDictionary(const std::string& key, const std::string& object, int referenceSize = 1) {
    std::string list = "bplist00";
    std::string offsets;
    // 0xD2 marks a dictionary of two entries. Its references name the keys first and then the
    // values: objects 1 and 2 are the keys, 3 and 4 their values, so `key` goes with `object` and
    // "onboardingCompleted" with true.
    std::string dictionary = "\xD2";
    for (const int reference : {1, 2, 3, 4}) {
        // References are big-endian, so the zero bytes that widen one go in front of its number.
        dictionary +=
            std::string(static_cast<std::size_t>(referenceSize - 1), '\0') + static_cast<char>(reference);
    }
    // The order here gives the objects their numbers, 0 to 4, and must match the references above.
    // A short ASCII text carries its length in the marker, 0x50 plus the size; from 15 bytes on
    // the length follows separately, as in 0x5F 0x10 0x13 for the 19 letters of
    // "onboardingCompleted".
    for (const std::string& each :
         {dictionary, static_cast<char>(0x50 + key.size()) + key,
          std::string("\x5F\x10\x13") + "onboardingCompleted", object, std::string("\x09")}) {
        // Taken before the object is appended, so it is where the object starts: 8 for the
        // dictionary, just after the header, and 13 for the key when references are one byte wide.
        // An offset has one byte, so the objects must start below 256.
        offsets.push_back(static_cast<char>(list.size()));
        list += each;
    }
    // The trailer's counts are big-endian numbers of eight bytes, so a small value goes in the
    // last byte of its field. The number of the top object stays zero, which is the dictionary;
    // the last field is where the offset table starts, right after the objects.
    std::string trailer(32, '\0');
    trailer[6] = 1; // bytes per offset
    trailer[7] = static_cast<char>(referenceSize);
    trailer[15] = 5; // objects
    trailer[31] = static_cast<char>(list.size());
    return list + offsets + trailer;
}

// Neither text is escaped, so that a test can put in raw bytes that are not UTF-8, or character
// references such as "&#0;".
std::string xmlDictionary(const std::string& key, const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" + key +
           "</key><string>" + text + "</string><key>onboardingCompleted</key><true/></dict></plist>\n";
}

class DesktopUserDefaultsSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // The sink is global while the log belongs to this fixture, so TearDown has to take it out
        // again before the log is destroyed. TearDown also runs when the assertion above ends
        // SetUp early.
        Logger::setSink(&log);
    }
    void TearDown() override { Logger::setSink(nullptr); }

    std::filesystem::path folder() const { return folder_.path().toStdString(); }
    std::filesystem::path domainFile() const { return folder() / (std::string(domain) + ".plist"); }

    // The files beside the domain's own that keep damaged preferences.
    std::vector<std::filesystem::path> keptAside() const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder())) {
            // Copies are told by the prefix only, for this domain
            // "com.korvane.app.plist.damaged-"; what follows it is left open.
            if (entry.path().filename().string().starts_with(domainFile().filename().string() +
                                                             ".damaged-")) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    RecordingLogSink log;

private:
    QTemporaryDir folder_;
};

TEST_F(DesktopUserDefaultsSystemTest, everyValueKeepsItsTypeInTheFileWithoutSynchronizing) {
    // Some pairs differ only in type and would merge if the file lost it: 3.0 must stay a real and
    // not become an integer, "1" must stay text, and true must not turn into 1.
    const PropertyDictionary values{
        {"flag", true},
        {"count", std::int64_t{42}},
        {"negative", std::int64_t{-7}},
        {"wholeReal", 3.0},
        {"real", 0.25},
        {"text", "Café ‘Dock’ — 1"},
        {"numericText", "1"},
        {"data", Bytes{0, 1, 254, 255}},
        {"date", Date(1767225600)},
        {"array", PropertyArray{false, std::int64_t{1}, "two"}},
        {"dictionary", PropertyDictionary{{"inner", 1.5}}},
    };
    {
        // The inner scope ends the first object before the file is opened again, and nothing calls
        // synchronize, so the values must have been saved without it.
        DesktopUserDefaultsSystem defaults(folder(), domain);
        for (const auto& [key, value] : values) {
            defaults.standard().set(key, value);
        }
    }
    DesktopUserDefaultsSystem reopened(folder(), domain);
    EXPECT_EQ(reopened.standard().dictionaryRepresentation(), values);
    EXPECT_TRUE(log.records.empty());
}

TEST_F(DesktopUserDefaultsSystemTest, aValueReadIsWrittenBackAsItWas) {
    // A date with a fraction of a second, from another program's binary file, through a rewrite
    // that a change of another key makes.
    constexpr double seconds = 1700000000.75;
    // A binary list counts dates from the start of 2001, which is 978307200 in Unix seconds. The
    // date becomes 721692800.75, which a double holds exactly, so the comparisons below can ask
    // for equality.
    const double since2001 = seconds - 978307200;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &since2001, sizeof bits);
    // 0x33 marks a date, followed by the eight bytes of the double with the highest first, hence
    // the shift from 56 down to 0.
    std::string date = "\x33";
    for (int shift = 56; shift >= 0; shift -= 8) {
        date.push_back(static_cast<char>(bits >> shift));
    }
    writeFileAtomically(domainFile(), binaryDictionary("stamp", date));
    {
        DesktopUserDefaultsSystem defaults(folder(), domain);
        EXPECT_EQ(defaults.standard().object("stamp"), PropertyValue(Date(seconds)));
        // Setting an unrelated key makes the whole file be written again, and the date with it.
        defaults.standard().set("other", true);
    }
    DesktopUserDefaultsSystem reopened(folder(), domain);
    EXPECT_EQ(reopened.standard().object("stamp"), PropertyValue(Date(seconds)));
    EXPECT_TRUE(log.records.empty());
}

TEST_F(DesktopUserDefaultsSystemTest, removingAKeyReachesTheFile) {
    {
        DesktopUserDefaultsSystem defaults(folder(), domain);
        defaults.standard().set("kept", true);
        defaults.standard().set("removed", true);
        // The key was already saved by its own set, so the removal has to cause another save to be
        // seen by the second object.
        defaults.standard().remove("removed");
    }
    DesktopUserDefaultsSystem reopened(folder(), domain);
    EXPECT_EQ(reopened.standard().dictionaryRepresentation(), (PropertyDictionary{{"kept", true}}));
}

TEST_F(DesktopUserDefaultsSystemTest, theSystemDockDomainDoesNotExistAndOtherSuitesHaveTheirOwnFile) {
    DesktopUserDefaultsSystem defaults(folder(), domain);
    EXPECT_EQ(defaults.suite("com.apple.dock"), nullptr);
    EXPECT_EQ(defaults.persistentDomain("com.apple.dock"), std::nullopt);
    EXPECT_EQ(defaults.persistentDomain("com.apple.spaces"), std::nullopt);

    const auto suite = defaults.suite("com.example.other");
    ASSERT_NE(suite, nullptr);
    suite->set("answer", std::int64_t{42});
    // Asking twice for a suite gives the same object, so two users of one domain do not overwrite
    // each other's changes from separate copies.
    EXPECT_EQ(defaults.suite("com.example.other"), suite);
    EXPECT_TRUE(std::filesystem::exists(folder() / "com.example.other.plist"));
    EXPECT_EQ(defaults.standard().object("answer"), std::nullopt);
    EXPECT_EQ(defaults.persistentDomain("com.example.other"),
              (PropertyDictionary{{"answer", std::int64_t{42}}}));
    // A domain without a file is reported as absent, not as an empty dictionary.
    EXPECT_EQ(defaults.persistentDomain("com.example.never-written"), std::nullopt);
}

TEST_F(DesktopUserDefaultsSystemTest, aSuiteNamedLikeAPathCannotBeOpened) {
    // With the folder one level down, "../escape" would still land inside the temporary folder if
    // the name were accepted.
    DesktopUserDefaultsSystem defaults(folder() / "inner", domain);
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
        EXPECT_EQ(defaults.suite(name), nullptr) << name;
    }
}

TEST_F(DesktopUserDefaultsSystemTest, aDamagedFileReadsAsEmptyIsLoggedOnceAndStaysUntilAValueIsSet) {
    const std::vector<std::string> damaged{
        "not a property list",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
        // A property list, but not a dictionary of values.
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>",
        // Nine-byte references, which no list is written with.
        binaryDictionary("name", std::string("\x63\0a\0\0\0b", 7), 9),
    };
    for (const auto& content : damaged) {
        SCOPED_TRACE(content);
        log.records.clear();
        writeFileAtomically(domainFile(), content);

        DesktopUserDefaultsSystem defaults(folder(), domain);
        EXPECT_TRUE(defaults.standard().dictionaryRepresentation().empty());
        // With nothing changed there is nothing to save, so synchronize succeeds without touching
        // the damaged file. Removing a key that is not there counts as no change either, and the
        // content is compared afterwards to prove both.
        EXPECT_TRUE(defaults.standard().synchronize());
        defaults.standard().remove("absent");
        EXPECT_EQ(defaults.standard().object("absent"), std::nullopt);
        EXPECT_EQ(readFile(domainFile()), content);
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].level, LogLevel::error);

        // The first real change replaces the damaged file, and the old content must be found
        // unchanged in a copy beside it.
        defaults.standard().set("fresh", true);
        DesktopUserDefaultsSystem reopened(folder(), domain);
        EXPECT_EQ(reopened.standard().dictionaryRepresentation(), (PropertyDictionary{{"fresh", true}}));
        const auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), content);
        // The next round counts the copies again and expects exactly one.
        std::filesystem::remove(aside[0]);
    }
}

TEST_F(DesktopUserDefaultsSystemTest, aValueItCannotWriteBackIsLeftOutTheOthersKeptAndTheFileKeptAside) {
    // Read and rewritten, such a value came back changed (cut short, or with U+0000 in place of the
    // bad bytes); then it made the whole file damaged, and onboarding showed again.
    const std::string bad = "\xC0\xC0\xC0\xC0";
    // The first three hold bytes that are not UTF-8, in a value and in a key. The two references
    // name U+0000 and a number far beyond the last Unicode character. In the binary lists 0x54
    // promises four ASCII characters, and 0x5F 0x10 0x12 a text of 18, the NUL being the ninth.
    const std::vector<std::string> files{
        xmlDictionary("name", bad), xmlDictionary(bad, "Dock"), xmlDictionary("name", "caf\xE9"),
        xmlDictionary("name", "&#0;"), xmlDictionary("name", "&#99999999999;"),
        binaryDictionary("name", "\x54" + bad), binaryDictionary(bad, "\x54" + std::string("Dock")),
        binaryDictionary("name", "\x80\x01"), // a UID
        // A text holding NUL characters, which would come back cut at the first one.
        binaryDictionary("name", "\x5F\x10\x12" + std::string("abcdefgh\0ijklmnopq", 18)),
        binaryDictionary("name", std::string("\x61\xD8\x00", 3)), // a UTF-16 surrogate out of its pair
    };
    for (const auto& content : files) {
        // Printed through gtest, so that bytes that cannot be shown appear escaped in a failure
        // message.
        SCOPED_TRACE(::testing::PrintToString(content));
        for (const auto& path : keptAside()) {
            std::filesystem::remove(path);
        }
        writeFileAtomically(domainFile(), content);
        log.records.clear();
        {
            DesktopUserDefaultsSystem first(folder(), domain);
            EXPECT_EQ(first.standard().dictionaryRepresentation(),
                      (PropertyDictionary{{"onboardingCompleted", true}}));
            // Reading alone leaves the file as it is; this change rewrites it without the bad
            // value, and so the original is put aside first.
            first.standard().set("migrated", true);
            EXPECT_TRUE(first.standard().synchronize());
        }
        ASSERT_EQ(log.records.size(), 2u); // the value left out, then the file kept aside
        EXPECT_EQ(log.records[0].level, LogLevel::error);

        log.records.clear();
        // The rewritten file no longer holds the bad value, so opening and changing it again logs
        // nothing and makes no second copy.
        DesktopUserDefaultsSystem second(folder(), domain);
        EXPECT_EQ(second.standard().dictionaryRepresentation(),
                  (PropertyDictionary{{"onboardingCompleted", true}, {"migrated", true}}));
        second.standard().set("later", true);
        EXPECT_TRUE(log.records.empty());
        const auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), content); // the value left out is still in the copy
    }
}

TEST_F(DesktopUserDefaultsSystemTest, aValueThatCannotBeWrittenBackIsRefusedAndLaterChangesAreSaved) {
    {
        DesktopUserDefaultsSystem defaults(folder(), domain);
        // Three refusals follow, each logged once and leaving the dictionary empty: a value that
        // is not UTF-8, a key that is not, and a NUL inside an array's text, which shows that
        // nested values are checked too.
        defaults.standard().set("name", "caf\xE9");
        defaults.standard().set("caf\xE9", true);
        defaults.standard().set("list", PropertyArray{std::string("a\0b", 3)});
        EXPECT_EQ(log.records.size(), 3u);
        EXPECT_TRUE(defaults.standard().dictionaryRepresentation().empty());
        // The key refused above is free for a proper value, and the earlier refusals do not make
        // this save fail.
        defaults.standard().set("name", "café");
        EXPECT_TRUE(defaults.standard().synchronize());
        EXPECT_EQ(log.records.size(), 3u);
    }
    DesktopUserDefaultsSystem reopened(folder(), domain);
    EXPECT_EQ(reopened.standard().dictionaryRepresentation(), (PropertyDictionary{{"name", "café"}}));
}

TEST_F(DesktopUserDefaultsSystemTest, aFileReadWholeAtABoundStillReadsWholeAfterKorvaneSavesInIt) {
    // Each file is just inside one bound and read whole. Korvane's first start rewrote it with its
    // own key added (or wrote its UTF-16 text as three bytes a character), the file was past the
    // bound, and the next start opened it empty and set it aside: every setting lost.
    const auto xml = [](const std::string& entries) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
    };
    const auto repeated = [](const std::string& piece, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            out += piece;
        }
        return out;
    };
    std::string entries;
    for (std::uint64_t i = 0; i < maxPropertyListDictionaryEntries; ++i) {
        entries += "<key>k" + std::to_string(1000 + i) + "</key><true/>";
    }
    // The top dictionary, its key and the data value are a node each, and then the data's bytes.
    const std::string data = writePropertyList(
        PropertyDictionary{{"a", Bytes(maxPropertyListExpandedBytes - 3 * propertyListNodeCost - 1, 7)}});
    // Decoding the n-th of n references "&lt;" moves 4(n - i) - 3 bytes: 2n² - n in all.
    std::size_t references = 1;
    // Finds the largest n with 2n² - n within the bound. With a bound of 10, n = 2 costs 5 + 1 = 6
    // and fits, n = 3 costs 15 and does not, so the loop stops at 2.
    while (2 * (references + 1) * (references + 1) - (references + 1) <= maxPropertyListReferenceWork) {
        ++references;
    }
    // The longest text of these characters that a file reads whole with: its tags count too.
    const auto longestText = [&](const std::string& key, const std::string& character) {
        // Starts from a text that fills the bound by itself and takes away one character at a time
        // until the reader accepts the file. The loop has no end condition of its own: it relies
        // on some shorter text being read. The division counts characters, as "é" takes two bytes.
        for (std::size_t count = maxPropertyListTextBytes / character.size();; --count) {
            const std::string file =
                xml("<key>" + key + "</key><string>" + repeated(character, count) + "</string>");
            if (readPropertyList(Bytes(file.begin(), file.end()))) {
                return file;
            }
        }
    };
    const std::vector<std::pair<const char*, std::string>> files{
        {"entries of a dictionary", xml(entries)},
        {"values", xml("<key>a</key><array>" + repeated("<true/>", maxPropertyListValues - 3) + "</array>")},
        {"bytes of text", longestText("a", "x")},
        {"bytes of text, not ASCII", longestText("ab", "é")},
        {"bytes once built", data},
        {"levels", xml("<key>a</key>" + repeated("<array>", maxPropertyListDepth - 1) + "<true/>" +
                       repeated("</array>", maxPropertyListDepth - 1))},
        {"work of references", xml("<key>a</key><string>" + repeated("&lt;", references) + "</string>")},
    };
    for (const auto& [bound, content] : files) {
        SCOPED_TRACE(bound);
        writeFileAtomically(domainFile(), content);
        log.records.clear();
        PropertyDictionary saved;
        {
            DesktopUserDefaultsSystem first(folder(), domain);
            UserDefaults& defaults = first.standard();
            const PropertyDictionary read = defaults.dictionaryRepresentation();
            ASSERT_FALSE(read.empty());
            ASSERT_TRUE(log.records.empty());
            // A value set again as it was is saved; korvane's own key is saved, or refused (logged)
            // where it would take the file past the bound.
            defaults.set(read.begin()->first, read.begin()->second);
            EXPECT_TRUE(log.records.empty());
            defaults.set("onboardingCompleted", true);
            // Whether the new key fits depends on the bound at hand, so both outcomes are
            // accepted, as long as the log and the saved dictionary agree with the one that
            // happened.
            const bool refused = !defaults.object("onboardingCompleted");
            EXPECT_EQ(log.records.size(), refused ? 1u : 0u);
            EXPECT_TRUE(defaults.synchronize());
            saved = defaults.dictionaryRepresentation();
            PropertyDictionary expected = read;
            if (!refused) {
                expected["onboardingCompleted"] = true;
            }
            EXPECT_EQ(saved, expected);
        }
        log.records.clear();
        DesktopUserDefaultsSystem second(folder(), domain);
        // The point of the test: what the first object held after its saves is what the next start
        // reads, with nothing logged and nothing set aside.
        EXPECT_EQ(second.standard().dictionaryRepresentation(), saved);
        EXPECT_TRUE(log.records.empty());
        EXPECT_TRUE(keptAside().empty());
    }
}

TEST_F(DesktopUserDefaultsSystemTest, aFailedWriteIsLoggedAndRetriedBySynchronize) {
    // A file where the folder should be makes every write fail.
    const auto blocked = folder() / "blocked";
    writeFileAtomically(blocked, "");
    DesktopUserDefaultsSystem defaults(blocked, domain);
    defaults.standard().set("value", true);
    // The value is held in memory although its save failed, so the running program sees it and a
    // later synchronize can write it.
    EXPECT_EQ(defaults.standard().object("value"), PropertyValue(true));
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_FALSE(defaults.standard().synchronize());

    std::filesystem::remove(blocked);
    // With the file gone, the save also creates the folder that was missing.
    EXPECT_TRUE(defaults.standard().synchronize());
    DesktopUserDefaultsSystem reopened(blocked, domain);
    EXPECT_EQ(reopened.standard().object("value"), PropertyValue(true));
}

TEST_F(DesktopUserDefaultsSystemTest, synchronizingWritesTheChangesOfEveryDomainWhoseSaveFailed) {
    DesktopUserDefaultsSystem defaults(folder(), domain);
    const auto suite = defaults.suite("com.example.other");
    {
        // The folder refusing every write while the first start sets its keys.
        const FileFaultInjection readOnly(FileFaultInjection::Call::write, EROFS);
        defaults.standard().set("onboardingCompleted", true);
        suite->set("answer", std::int64_t{42});
        EXPECT_FALSE(defaults.synchronize());
    }
    // Two come from the sets and two from synchronize, which goes on to the second domain although
    // the first one failed.
    EXPECT_EQ(log.records.size(), 4u); // each failed save
    EXPECT_FALSE(std::filesystem::exists(domainFile()));
    EXPECT_TRUE(defaults.synchronize());
    DesktopUserDefaultsSystem reopened(folder(), domain);
    EXPECT_EQ(reopened.standard().dictionaryRepresentation(),
              (PropertyDictionary{{"onboardingCompleted", true}}));
    EXPECT_EQ(reopened.persistentDomain("com.example.other"),
              (PropertyDictionary{{"answer", std::int64_t{42}}}));
}

TEST_F(DesktopUserDefaultsSystemTest, nothingLeftBesideTheFileBlocksASaveNorDoesAFolderRefusingAFlush) {
    // A folder with something in it sits at a plausible name for the temporary file; it can
    // neither be opened for writing nor removed like a file.
    std::filesystem::create_directories(folder() / ("." + domainFile().filename().string() + ".tmp") / "in");
    // The fault stays for the whole test. A folder that cannot be flushed must not make a save
    // fail: it gives one notice, not one for each save.
    const FileFaultInjection fault(FileFaultInjection::Call::flushFolder, EINVAL);
    {
        DesktopUserDefaultsSystem defaults(folder(), domain);
        defaults.standard().set("first", true);
        defaults.standard().set("second", std::int64_t{2});
        EXPECT_TRUE(defaults.standard().synchronize());
    }
    DesktopUserDefaultsSystem reopened(folder(), domain);
    EXPECT_EQ(reopened.standard().dictionaryRepresentation(),
              (PropertyDictionary{{"first", true}, {"second", std::int64_t{2}}}));
    ASSERT_EQ(log.records.size(), 1u) << "only the folder's refusal, once";
    EXPECT_EQ(log.records[0].level, LogLevel::notice);
}

TEST_F(DesktopUserDefaultsSystemTest, temporaryFilesOfKilledSavesAreRemovedWhenTheDomainOpens) {
    const std::string name = domainFile().filename().string();
    writeFileAtomically(domainFile(), xmlDictionary("name", "kept"));
    // Only the first two are this domain's own leftovers: its name with six letters or digits, or
    // with nothing, before ".tmp". "part-1" has six characters as well, but the hyphen keeps it,
    // and ".syncthing." puts a foreign prefix before the name.
    for (const std::string& left :
         std::vector<std::string>{"." + name + ".Qx7b2K.tmp", "." + name + ".tmp", ".other.plist.Ab12Cd.tmp",
                                  "notes.tmp", "." + name + ".part-1.tmp", ".syncthing." + name + ".tmp"}) {
        writeFileAtomically(folder() / left, "<?xml");
    }
    // Its middle part, "folder", has six letters like a real leftover's, so only its being a
    // folder saves it from removal.
    std::filesystem::create_directories(folder() / ("." + name + ".folder.tmp"));
    std::filesystem::create_symlink(folder() / "notes.tmp", folder() / ("." + name + ".link.tmp"));

    DesktopUserDefaultsSystem defaults(folder(), domain);
    EXPECT_EQ(defaults.standard().object("name"), PropertyValue("kept"));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        left.insert(entry.path().filename().string());
    }
    // Another domain's are its own to remove, and only plain files are ours.
    EXPECT_EQ(left, (std::set<std::string>{"." + name + ".folder.tmp", "." + name + ".link.tmp",
                                           ".other.plist.Ab12Cd.tmp", name, "notes.tmp",
                                           "." + name + ".part-1.tmp", ".syncthing." + name + ".tmp"}));
    // One record for each of the two files removed.
    EXPECT_EQ(log.records.size(), 2u);
    for (const auto& record : log.records) {
        EXPECT_EQ(record.format, "Removed %s, left by an interrupted save.");
    }
}

TEST_F(DesktopUserDefaultsSystemTest, aLinkedFileIsWrittenThroughToItsTargetInItsOwnFolder) {
    const auto dotfiles = folder() / "dotfiles";
    const auto preferences = folder() / "preferences";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(preferences);
    const auto target = dotfiles / domainFile().filename();
    writeFileAtomically(target, xmlDictionary("name", "old"));
    const auto link = preferences / domainFile().filename();
    // A relative link is resolved from the folder that holds it, not from the working directory,
    // so the save has to do the same to find the target.
    std::filesystem::create_symlink(std::filesystem::path("../dotfiles") / domainFile().filename(), link);
    {
        DesktopUserDefaultsSystem defaults(preferences, domain);
        EXPECT_EQ(defaults.standard().object("name"), PropertyValue("old"));
        defaults.standard().set("name", "new");
    }
    // Replacing the file by a rename at the link's own path would have turned the link into a
    // plain file and left the target old.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    DesktopUserDefaultsSystem reopened(dotfiles, domain);
    EXPECT_EQ(reopened.standard().object("name"), PropertyValue("new"));
    for (const auto& each : {dotfiles, preferences}) {
        // One entry in each folder means that the save left no temporary file behind, on either
        // side.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(each), {}), 1) << each;
    }
    EXPECT_TRUE(log.records.empty());
}

TEST_F(DesktopUserDefaultsSystemTest, aDamagedLinkedFileIsCopiedAsideAndTheLinkStays) {
    const auto dotfiles = folder() / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    const auto target = dotfiles / domainFile().filename();
    const std::string damaged = "<plist><dict><key>name</key>";
    writeFileAtomically(target, damaged);
    std::filesystem::create_symlink(target, domainFile());
    {
        DesktopUserDefaultsSystem defaults(folder(), domain);
        defaults.standard().set("name", "new");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(domainFile())));
    DesktopUserDefaultsSystem reopened(dotfiles, domain);
    EXPECT_EQ(reopened.standard().object("name"), PropertyValue("new"));
    // The copy is looked for beside the link, in the domain's folder, and not beside the target.
    // It has to be a plain file, since a link would show the new content instead of the damaged
    // one.
    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::symlink_status(aside[0])));
    EXPECT_EQ(readFile(aside[0]), damaged);
}

TEST_F(DesktopUserDefaultsSystemTest, aLinkToWhatIsNoFileIsItselfSetAside) {
    // Its content could not be copied aside, so every save failed for good.
    const auto fifo = folder() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Neither can be read to an end: /dev/zero gives bytes without limit, and opening a FIFO for
    // reading normally waits for a writer. The defaults must therefore look at the kind of file
    // before reading it.
    for (const std::filesystem::path& target : {std::filesystem::path("/dev/zero"), fifo}) {
        SCOPED_TRACE(target.string());
        std::filesystem::create_symlink(target, domainFile());
        {
            DesktopUserDefaultsSystem defaults(folder(), domain);
            EXPECT_TRUE(defaults.standard().dictionaryRepresentation().empty());
            defaults.standard().set("name", "new");
            EXPECT_TRUE(defaults.standard().synchronize());
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(domainFile())));
        DesktopUserDefaultsSystem reopened(folder(), domain);
        EXPECT_EQ(reopened.standard().object("name"), PropertyValue("new"));
        const auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        // The link was moved aside as a link, still pointing where it did, and a plain file took
        // its place.
        EXPECT_EQ(std::filesystem::read_symlink(aside[0]), target);
        std::filesystem::remove(aside[0]);
        // Creating the next round's link fails if something is still at this path.
        std::filesystem::remove(domainFile());
    }
}

} // namespace
} // namespace korvane
