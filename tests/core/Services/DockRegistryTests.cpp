/*
 * Tests the registry that holds docks, presets and window layouts in memory and keeps them as JSON
 * files in one folder per kind. Changes are written as they are made, so many tests edit through
 * one registry and then build a second over the same data folder to see what was really saved.
 * Failures come from injected read and write errors, from files and folders put in each other's
 * place, and from a child process without read permission. They show up in the log, in exceptions
 * from loadFromDisk and in the saveFailure value.
 */
#include "Foundation/FileFaultInjection.hpp"
#include "Foundation/FileIO.hpp"
#include "Services/Analytics.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/MigrationManager.hpp"
#include "SimulatedMac.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvane;

namespace {

class DockRegistryTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    std::filesystem::path data = DockRegistry::appSupportURL();

    std::unique_ptr<DockRegistry> makeRegistry() {
        return std::make_unique<DockRegistry>(screens, data, mac.scheduler(), mac.userDefaults().standard());
    }
    // Declared last because makeRegistry uses the members above, which must be built by then. It
    // has not loaded anything yet; a test that needs the load calls loadFromDisk itself.
    std::unique_ptr<DockRegistry> registry = makeRegistry();

    static DockConfiguration dock(const std::string& name) { return DockConfiguration({.name = name}); }
    static DockPreset preset(const std::string& name) { return DockPreset({.name = name}); }
    bool fileExists(const std::string& folder, const Uuid& id) {
        return std::filesystem::exists(data / folder / (id.uuidString() + ".json"));
    }
    // The first registry stays alive beside the new one, and both write to the same log. An
    // exception from the load would lose the new registry, so tests that expect one call
    // makeRegistry and load by hand.
    std::unique_ptr<DockRegistry> restart() {
        auto next = makeRegistry();
        next->loadFromDisk();
        return next;
    }
    void enableAnalytics() { mac.userDefaults().standard().set("analyticsEnabled", true); }
    // Counted so far: what batches carried plus what is still held.
    std::int64_t counted(Analytics::Event event) {
        // Lets scheduled work finish first, so that a batch already on its way is among the
        // requests before they are added up.
        mac.loop().runPending();
        const std::string name(Analytics::name(event));
        std::int64_t total = 0;
        for (const auto& request : mac.http().requests()) {
            // A batch that doesn't mention the event adds 0.
            total += Json::parse(request.body)["props"].value(name, std::int64_t{0});
        }
        const auto& counters = Analytics::shared().counters();
        const auto it = counters.find(event);
        // An event is either in a sent batch or still held: 1 sent and 1 held give 2, so a test
        // need not care when batches go out.
        return total + (it == counters.end() ? 0 : it->second);
    }
};

} // namespace

TEST_F(DockRegistryTest, TheFirstStartCreatesTheFoldersAndLoadsNothing) {
    registry->loadFromDisk();
    for (const char* folder : {"backups", "docks", "presets", "layouts"}) {
        EXPECT_TRUE(std::filesystem::is_directory(data / folder)) << folder;
    }
    EXPECT_TRUE(registry->docks->empty());
    EXPECT_TRUE(mac.log().contains("Loaded 0 docks, 0 presets, 0 layouts.", "persistence"));
}

TEST_F(DockRegistryTest, EveryChangeIsOnDiskAndSurvivesARestart) {
    enableAnalytics();
    const DockConfiguration work = dock("Work");
    const DockConfiguration play = dock("Play");
    registry->addDock(work);
    registry->addDock(play);
    EXPECT_TRUE(mac.log().contains("Dock added: Work (" + work.id().uuidString() + ").", "dock"));

    // Moves the clock on, so that the stamp expected below differs from the time at which the dock
    // was made.
    mac.loop().advance(10);
    DockConfiguration renamed = registry->docks->at(0);
    // This is a copy; the registry's own record changes only when updateDock finds it by id.
    renamed.name = "Work 2";
    registry->updateDock(renamed);
    EXPECT_EQ(registry->docks->at(0).modifiedAt, mac.loop().now()); // stamped by the registry
    registry->removeDock(play.id());
    EXPECT_FALSE(fileExists("docks", play.id()));
    EXPECT_TRUE(mac.log().contains("Dock removed: " + play.id().uuidString() + ".", "dock"));

    const WindowLayout layout("Morning");
    registry->addWindowLayout(layout);
    registry->addPreset(preset("Focus"));

    const auto next = restart();
    ASSERT_EQ(next->docks->size(), 1u);
    EXPECT_EQ(next->docks->at(0).name, "Work 2");
    EXPECT_EQ(next->presets->size(), 1u);
    EXPECT_EQ(next->windowLayouts->size(), 1u);
    // Two adds and one removal; the update between them counts as neither.
    EXPECT_EQ(counted(Analytics::Event::dockCreated), 2);
    EXPECT_EQ(counted(Analytics::Event::dockDeleted), 1);
    EXPECT_EQ(counted(Analytics::Event::presetCreated), 1);
}

TEST_F(DockRegistryTest, ACorruptedFileIsSkippedAndTheRestLoad) {
    registry->addDock(dock("Good"));
    // Valid JSON whose id is a number, so parsing succeeds and decoding the record fails.
    std::ofstream(data / "docks" / "ABCDEF.json") << R"({"id": 7})";
    const auto next = restart();
    // The restart returned normally: a record that can't be decoded is logged and left out, and
    // does not make the load throw.
    EXPECT_EQ(next->docks->size(), 1u);
    EXPECT_EQ(mac.log().countFormat("Failed to decode %s: %s."), 1u);
}

TEST_F(DockRegistryTest, UpdatesOfUnknownRecordsWriteNothing) {
    const DockConfiguration removed = dock("Removed");
    registry->addDock(removed);
    registry->removeDock(removed.id());
    int announcements = 0;
    auto handle = registry->docks.sink([&](const auto&) { ++announcements; });
    registry->updateDock(removed); // an edit that was still pending
    registry->updatePreset(preset("Ghost"));
    EXPECT_FALSE(fileExists("docks", removed.id()));
    // This registry was never loaded and no preset was ever added, so the refused update must not
    // create the folder either.
    EXPECT_FALSE(std::filesystem::exists(data / "presets"));
    EXPECT_EQ(announcements, 1); // only the initial value
    EXPECT_TRUE(restart()->docks->empty());
}

TEST_F(DockRegistryTest, DuplicatesAreKeptAndMatchedById) {
    const DockConfiguration twin = dock("Twin");
    registry->addDock(twin);
    // Adding does not look for the id, so the list now has two entries that share one file name.
    registry->addDock(twin);
    DockConfiguration changed = twin;
    changed.name = "Changed";
    registry->updateDock(changed);
    // An update replaces the first match only, whereas the removal below takes out both entries.
    EXPECT_EQ(registry->docks->at(0).name, "Changed");
    EXPECT_EQ(registry->docks->at(1).name, "Twin");
    registry->removeDock(twin.id());
    EXPECT_TRUE(registry->docks->empty());
    registry->removeDock(Uuid::random()); // unknown ids still announce and log
    // One line per call and not per entry: the call that removed both twins logged once, the
    // unknown id once.
    EXPECT_EQ(mac.log().countFormat("Dock removed: %s."), 2u);
}

TEST_F(DockRegistryTest, ARemovedRecordStaysRemovedWhenACopyOfItsFileIsBeside) {
    const DockConfiguration removedDock = dock("Removed");
    const DockPreset removedPreset = preset("Removed");
    const WindowLayout removedLayout("Removed");
    registry->addDock(removedDock);
    registry->addDock(dock("Kept"));
    registry->addPreset(removedPreset);
    registry->addWindowLayout(removedLayout);
    const std::vector<std::pair<const char*, Uuid>> records = {
        {"docks", removedDock.id()}, {"presets", removedPreset.id()}, {"layouts", removedLayout.id()}};
    for (const auto& [folder, id] : records) {
        std::filesystem::copy_file(data / folder / (id.uuidString() + ".json"), data / folder / "copy.json");
    }

    auto next = restart(); // the copies load once each
    // The removed dock and the kept one. The copy carries an id that is already loaded and adds no
    // third entry.
    EXPECT_EQ(next->docks->size(), 2u);
    {
        // The copies are known from the load: removing reads no file again.
        const FileFaultInjection noReads(FileFaultInjection::Call::read, EIO);
        // The load noted which files held each id, so a removal deletes the file named after the
        // id and copy.json as well. If the copy stayed, the record would be back at the next
        // start.
        next->removeDock(removedDock.id());
        next->removePreset(removedPreset.id());
        next->removeWindowLayout(removedLayout.id());
    }

    const auto after = restart();
    ASSERT_EQ(after->docks->size(), 1u);
    EXPECT_EQ(after->docks->at(0).name, "Kept");
    EXPECT_TRUE(after->presets->empty());
    EXPECT_TRUE(after->windowLayouts->empty());
    for (const auto& [folder, id] : records) {
        EXPECT_FALSE(std::filesystem::exists(data / folder / "copy.json")) << folder;
    }
}

TEST_F(DockRegistryTest, EditingOrRemovingADockKeepsTheDockInAFileUnderItsName) {
    // Dock A kept in "side-backup.json", and the file named after A's id holding dock B.
    const DockConfiguration a = dock("A");
    const DockConfiguration b = dock("B");
    RecordFileStore files(data);
    // Written through the store directly, because the registry would name a new dock's file after
    // its own id and never produce this mix.
    files.writeJSON(a, "side-backup.json", "docks");
    files.writeJSON(b, a.id().uuidString() + ".json", "docks");
    // Name and item count tell an edited dock from its old state. A multiset ignores load order
    // but would still show a dock that appears twice.
    const auto names = [](const DockRegistry& r) {
        std::multiset<std::string> found;
        for (const DockConfiguration& d : *r.docks) {
            found.insert(d.name + " " + std::to_string(d.items.size()));
        }
        return found;
    };

    auto next = restart();
    ASSERT_EQ(names(*next), (std::multiset<std::string>{"A 0", "B 0"}));
    // The order in which files load is not relied on, so A is looked for by name.
    DockConfiguration separated = next->docks->at(0).name == "A" ? next->docks->at(0) : next->docks->at(1);
    separated.items.emplace_back(DockItem::Kind::separator(), std::nullopt, std::nullopt);
    // Writing A to the file named after its id would destroy B. After the restart both must be
    // there, and A only in its edited form.
    next->updateDock(separated);
    next = restart();
    EXPECT_EQ(names(*next), (std::multiset<std::string>{"A 1", "B 0"}));

    // The removal has to follow the record and not the file name, or it would delete B and leave A
    // behind.
    next->removeDock(a.id());
    EXPECT_EQ(names(*restart()), std::multiset<std::string>{"B 0"});
}

TEST_F(DockRegistryTest, ADockOfTenThousandItemsWithLongPathsIsSavedAndLoadsWhole) {
    // The most items one drop adds, each a file deep in a home folder under a long name: the
    // record stays well inside the bound on what a record file may be.
    DockConfiguration big = dock("Everything");
    const std::string folder = "/home/someone/Documents/Projects/Client work/2026/Quarterly reports/";
    // The last path has 276 characters before any encoding: 68 for the folder, 200 for the n's, 4
    // for 9999 and 4 for .pdf. All the paths together come to about 2.76 million.
    for (int i = 0; i < 10000; ++i) {
        big.items.emplace_back(DockItem::Kind::file(Url::fileUrl(
                                   folder + std::string(200, 'n') + std::to_string(i) + ".pdf", false)),
                               "Report " + std::to_string(i), std::nullopt);
    }
    registry->addDock(big);
    const auto size = std::filesystem::file_size(data / "docks" / (big.id().uuidString() + ".json"));
    RecordProperty("record_bytes", std::to_string(size));
    // Asks for a factor of two below the bound, so that moderate growth of the record format
    // doesn't make such a dock impossible to save.
    EXPECT_LT(size * 2, RecordFileStore::maxRecordFileSize) << size;
    const auto next = restart();
    ASSERT_EQ(next->docks->size(), 1u);
    EXPECT_EQ(next->docks->at(0).items.size(), 10000u);
}

TEST_F(DockRegistryTest, TwentyPresetsAtMost) {
    for (int i = 0; i < 20; ++i) {
        registry->addPreset(preset("P" + std::to_string(i)));
    }
    const DockPreset extra = preset("Extra");
    registry->addPreset(extra);
    // The 21st preset is refused whole: not in the list, not on disk, only in the log.
    EXPECT_EQ(registry->presets->size(), 20u);
    EXPECT_FALSE(fileExists("presets", extra.id()));
    EXPECT_TRUE(mac.log().contains("Max preset count (20) reached.", "preset"));
    DockPreset first = registry->presets->at(0);
    first.name = "Renamed";
    // An update adds no entry, so it must still work when the list is full.
    registry->updatePreset(first);
    EXPECT_EQ(registry->presets->at(0).name, "Renamed");
    registry->removePreset(first.id());
    // The removal brought the count down to 19, which makes room for the preset refused before.
    registry->addPreset(extra);
    EXPECT_EQ(registry->presets->back().id(), extra.id());
}

TEST_F(DockRegistryTest, ActivationRecordsThePresetWithoutWritingAFile) {
    enableAnalytics();
    const DockPreset focus = preset("Focus");
    registry->addPreset(focus);
    registry->activatePreset(focus.id());
    registry->removePreset(focus.id());
    EXPECT_EQ(*registry->activePresetID, focus.id()); // stays, naming the removed preset
    // The choice is written to the user defaults as well as to the published value, and removing
    // the preset clears neither.
    EXPECT_EQ(mac.userDefaults().standard().stringForKey("activePresetID"), focus.id().uuidString());
    EXPECT_EQ(counted(Analytics::Event::presetSwitched), 0); // the preset manager counts the switch
}

TEST_F(DockRegistryTest, AFailedMigrationStillLoadsTheRecordsAndReportsTheError) {
    registry->addDock(dock("Kept"));
    // There is no migration step from version 0, so the migration fails before any record is at
    // fault.
    std::ofstream(data / "config.json") << R"({"schemaVersion": 0})";
    auto next = makeRegistry();
    EXPECT_THROW(next->loadFromDisk(), MigrationError);
    // The error is held until the records are in, and only then thrown. A caller that catches it
    // has a usable registry.
    EXPECT_EQ(next->docks->size(), 1u);
}

TEST_F(DockRegistryTest, AFailedMigrationIsThrownAfterAFolderThatFailsToo) {
    std::filesystem::create_directories(data);
    std::ofstream(data / "config.json") << R"({"schemaVersion": 0})";
    // A plain file where the folder should be makes loading the presets fail as well, so two
    // errors compete for one exception.
    std::ofstream(data / "presets") << "not a folder";
    auto next = makeRegistry();
    EXPECT_THROW(next->loadFromDisk(), MigrationError);
    EXPECT_TRUE(mac.log().contains("Migration failed: No migration path defined from schema version 0."));
    // The migration error is the one thrown; the folder's error is told through the log alone.
    EXPECT_EQ(mac.log().countFormat("Failed to load %s: %s."), 1u);
}

TEST_F(DockRegistryTest, AFolderThatCannotBeReadHidesNoOtherFolder) {
    registry->addPreset(preset("Kept"));
    registry->addWindowLayout(WindowLayout("Morning"));
    std::filesystem::remove_all(data / "docks");
    std::ofstream(data / "docks") << "not a folder";
    auto next = makeRegistry();
    // Thrown only after the other folders were read, which the two sizes below show.
    EXPECT_THROW(next->loadFromDisk(), std::filesystem::filesystem_error);
    EXPECT_TRUE(next->docks->empty());
    EXPECT_EQ(next->presets->size(), 1u);
    EXPECT_EQ(next->windowLayouts->size(), 1u);
    ASSERT_EQ(mac.log().countFormat("Failed to load %s: %s."), 1u);
    EXPECT_TRUE(mac.log().contains("Loaded 0 docks, 1 presets, 1 layouts.", "persistence"));
}

TEST_F(DockRegistryTest, ARecordWhoseSaveFailedIsWrittenAtItsOwnNextSaveOrAtQuitOnly) {
    registry->loadFromDisk();
    DockConfiguration work = dock("Work 10");
    registry->addDock(work);
    // Failures are counted over the whole test, so each expected number below includes the earlier
    // ones.
    const auto failedSaves = [&] { return mac.log().countFormat("Failed to save %s: %s."); };
    // Reads the name from disk through a new registry; the one under test would answer from
    // memory.
    const auto savedName = [&] { return restart()->docks->at(0).name; };

    // Another record's save neither writes nor encodes it, failing or not.
    work.name = "Work 11";
    {
        const FileFaultInjection fault(FileFaultInjection::Call::write, EFBIG);
        registry->updateDock(work);
        EXPECT_EQ(failedSaves(), 1u);
        registry->addWindowLayout(WindowLayout("Morning"));
        EXPECT_EQ(failedSaves(), 2u);
    }
    // The fault is gone and this save succeeds, yet it must not retry the dock or the layout that
    // failed before.
    registry->addPreset(preset("Focus"));
    EXPECT_EQ(savedName(), "Work 10");
    EXPECT_TRUE(restart()->windowLayouts->empty());
    // Its own next save writes it.
    registry->updateDock(work);
    EXPECT_EQ(savedName(), "Work 11");
    EXPECT_EQ(failedSaves(), 2u);

    // So does the quit, the layout left behind included; a record removed meanwhile is not
    // brought back.
    work.name = "Work 12";
    const DockConfiguration play = dock("Play");
    {
        const FileFaultInjection fault(FileFaultInjection::Call::write, EFBIG);
        registry->updateDock(work);
        registry->addDock(play);
        registry->removeDock(play.id());
        registry->saveUnsaved();
        // Two from before, one for the update, one for adding Play, and two from saveUnsaved,
        // which tries the dock and the layout: 2 + 1 + 1 + 2 = 6. Play was removed and is not
        // tried.
        EXPECT_EQ(failedSaves(), 6u);
    }
    // Outside the fault's scope now, so the same two records are written. The failed attempt above
    // must have kept them marked as unsaved.
    registry->saveUnsaved();
    EXPECT_EQ(savedName(), "Work 12");
    EXPECT_EQ(restart()->windowLayouts->size(), 1u);
    EXPECT_FALSE(fileExists("docks", play.id()));
    registry->saveUnsaved(); // nothing left to write
    EXPECT_EQ(failedSaves(), 6u);
}

TEST_F(DockRegistryTest, AFailedSaveIsToldOnceUntilTheRecordIsSavedAgain) {
    registry->loadFromDisk();
    std::vector<DockRegistry::SaveFailure> told;
    const Cancellable listening = registry->saveFailure.sink([&](const auto& failure) {
        // A new subscriber is first given the current value, which holds no failure yet.
        if (failure) {
            told.push_back(*failure);
        }
    });
    DockConfiguration work = dock("Work");
    registry->addDock(work);
    EXPECT_TRUE(told.empty());
    {
        const FileFaultInjection fault(FileFaultInjection::Call::write, EFBIG);
        registry->updateDock(work);
        registry->updateDock(work); // a run of failing edits is told once
        registry->addPreset(preset("Focus"));
        // Tries both records again and fails again, but neither has been saved in between, so
        // nothing more is told.
        registry->saveUnsaved();
    }
    // One for the dock, in spite of two failing edits and the retry, and one for the preset: the
    // telling is kept per record.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].folder, "docks");
    EXPECT_EQ(told[0].name, "Work");
    EXPECT_FALSE(told[0].result.tooLarge);
    EXPECT_EQ(told[0].result.failure,
              "Couldn't write \"" + work.id().uuidString() + ".json\": " + std::strerror(EFBIG));
    EXPECT_EQ(told[1].folder, "presets");

    // Saved again, then failing again: told again, and a record past the bound says so.
    registry->updateDock(work);
    // The data of this item alone is as large as the bound, so the record around it must exceed
    // it. No fault is injected here; the size is what stops the save.
    work.items.emplace_back(DockItem::Kind::file(Url::fileUrl("/tmp/a", false)), std::nullopt,
                            Bytes(RecordFileStore::maxRecordFileSize, 0));
    registry->updateDock(work);
    // The successful save just before ended the dock's earlier run of failures, which is why this
    // one is told.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_TRUE(told[2].result.tooLarge);
}

TEST_F(DockRegistryTest, ARemovalWhoseFileCannotBeDeletedIsToldOnceAndDeletedAtQuit) {
    registry->loadFromDisk();
    std::vector<DockRegistry::SaveFailure> told;
    const Cancellable listening = registry->saveFailure.sink([&](const auto& failure) {
        if (failure) {
            told.push_back(*failure);
        }
    });
    const DockConfiguration work = dock("Work");
    const DockPreset focus = preset("Focus");
    registry->addDock(work);
    registry->addDock(dock("Play"));
    registry->addPreset(focus);
    // A folder in place of each file: it cannot be removed while it holds anything.
    const auto blocked = [&](const std::string& folder, const Uuid& id) {
        const auto file = data / folder / (id.uuidString() + ".json");
        // The file has to go first, since a folder cannot be created under a name that a file
        // still has.
        std::filesystem::remove(file);
        std::filesystem::create_directories(file / "held");
        return file;
    };
    const auto workFile = blocked("docks", work.id());
    const auto focusFile = blocked("presets", focus.id());

    registry->removeDock(work.id());
    registry->removePreset(focus.id());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[0].removal);
    EXPECT_EQ(told[0].folder, "docks");
    // The dock has already left the list, so the failure itself must carry the name for whoever
    // shows it.
    EXPECT_EQ(told[0].name, "Work");
    EXPECT_NE(told[0].result.failure->find(work.id().uuidString() + ".json"), std::string::npos);
    EXPECT_EQ(told[1].folder, "presets");
    EXPECT_EQ(registry->docks->size(), 1u) << "the dock stays removed";
    EXPECT_TRUE(registry->presets->empty());

    registry->saveUnsaved(); // still failing: logged again, not told again
    EXPECT_EQ(told.size(), 2u);
    // Two from the removals and two from the retry.
    EXPECT_EQ(mac.log().countFormat("Failed to remove %s: %s."), 4u);

    // Empties the two folders, after which an ordinary remove can delete them.
    std::filesystem::remove(workFile / "held");
    std::filesystem::remove(focusFile / "held");
    // Saving what is unsaved includes deletions that are still owed. Without this the removed
    // records' files would stay on disk.
    registry->saveUnsaved();
    EXPECT_FALSE(std::filesystem::exists(workFile));
    EXPECT_FALSE(std::filesystem::exists(focusFile));
    registry->saveUnsaved(); // nothing left to delete
    EXPECT_EQ(mac.log().countFormat("Failed to remove %s: %s."), 4u);
}

TEST_F(DockRegistryTest, ItemsSharingAnIdAreGivenIdsOfTheirOwnAtLoadAndSaved) {
    const Uuid shared = Uuid::random();
    // Every item made here gets the same id, children included.
    const auto item = [&](const std::string& name, std::vector<DockItem> children = {}) {
        return DockItem(shared, DockItem::Kind::stack(name), std::nullopt, std::nullopt, 0,
                        std::move(children));
    };
    DockConfiguration work = dock("Work");
    // Five items under one id, counting the two children of b: one may keep it, and the other 4
    // are the number in the log line.
    work.items = {item("a"), item("b", {item("b1"), item("b2")}), item("c")};
    DockConfiguration play = dock("Play");
    play.items = {item("own")}; // one id in each dock is no repeat
    registry->addDock(work);
    registry->addDock(play);

    const auto loaded = restart();
    const auto ids = [](const DockConfiguration& d) {
        std::vector<Uuid> found;
        // A lambda cannot name itself, so it is passed in as `self` to go down into the children.
        // A parent comes before its children: a, b, b1, b2, c.
        const auto walk = [&](auto& self, const std::vector<DockItem>& items) -> void {
            for (const DockItem& i : items) {
                found.push_back(i.id());
                self(self, i.children);
            }
        };
        walk(walk, d.items);
        return found;
    };
    const std::vector<Uuid> mended =
        ids(loaded->docks->at(0).name == "Work" ? loaded->docks->at(0) : loaded->docks->at(1));
    ASSERT_EQ(mended.size(), 5u);
    EXPECT_EQ(mended[0], shared) << "the first keeps its id";
    // Five different ids from five items, so no new id repeats another one.
    EXPECT_EQ(std::set<Uuid>(mended.begin(), mended.end()).size(), 5u);
    EXPECT_TRUE(mac.log().contains("Dock " + work.id().uuidString() +
                                   " held 4 items under an id already taken; each has a new one."));
    // Only Work is reported. Play uses the same id once, and ids are compared within one dock
    // only.
    EXPECT_EQ(mac.log().countFormat("Dock %s held %ld items under an id already taken; each has a new one."),
              1u);

    // Saved: the next start reads the same ids and mends nothing.
    const auto again = restart();
    EXPECT_EQ(*again->docks, *loaded->docks);
    // Still 1, although the log covers both restarts: the second load found nothing to mend.
    EXPECT_EQ(mac.log().countFormat("Dock %s held %ld items under an id already taken; each has a new one."),
              1u);
}

namespace {

// Runs `check` in a child process that, like any user but root, cannot list a folder without read
// permission: as root it becomes "nobody" after handing `tree` to that user. The child's exit
// status: 0 when `check` held.
int runAsPlainUser(const std::filesystem::path& tree, const std::function<bool()>& check) {
    // The child works on its own copy of the simulated Mac. Its log and registry never reach the
    // parent, so `check` has to judge them there; only the exit status and the files on disk come
    // back.
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0) {
            ::lchown(tree.c_str(), nobody, nobody);
            // Done while still root, because a plain user may not give files away.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
                ::lchown(entry.path().c_str(), nobody, nobody);
            }
            // The group goes first: once the user id is given up, the process may no longer change
            // its group. Status 2 keeps this failure apart from a check that did not hold.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                ::_exit(2);
            }
        }
        bool held = false;
        try {
            // An exception leaves `held` false and so counts as a failed check.
            held = check();
        } catch (...) {
        }
        // At once: the child must not go on to run the test program's other tests.
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status; -1 keeps it from passing for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// A docks folder that cannot be listed is reported, and the registry goes on saving and removing
// records as usual: a dock made in that run is on disk at quit.
TEST_F(DockRegistryTest, ADocksFolderThatCannotBeListedIsReportedAndRecordsAreSavedAsUsual) {
    const DockConfiguration work = dock("Work");
    const DockConfiguration kept = dock("Kept");
    registry->addDock(work);
    registry->addDock(kept);
    const DockConfiguration fresh = dock("Made in that run");
    const std::filesystem::path docks = data / "docks";
    const int status = runAsPlainUser(data, [&] {
        using std::filesystem::perms;
        // Without read permission the folder can't be listed, but write and execute still allow
        // files in it to be created or deleted by name.
        std::filesystem::permissions(docks, perms::owner_write | perms::owner_exec);
        auto next = makeRegistry();
        bool threw = false;
        try {
            next->loadFromDisk();
        } catch (const std::filesystem::filesystem_error&) {
            threw = true;
        }
        next->addDock(fresh);
        next->removeDock(work.id());
        // Evaluated in the child against its own log: the load failed once and was thrown, and the
        // save that followed did not fail.
        return threw && mac.log().countFormat("Failed to load %s: %s.") == 1 &&
               mac.log().contains("Loaded 0 docks, 0 presets, 0 layouts.", "persistence") &&
               mac.log().countFormat("Failed to save %s: %s.") == 0;
    });
    // The permissions were changed on disk and outlive the child, so they are put back before the
    // restart below has to list the folder.
    std::filesystem::permissions(docks, std::filesystem::perms::owner_all);
    EXPECT_EQ(status, 0);
    std::set<std::string> names;
    const auto next = restart();
    for (const DockConfiguration& d : *next->docks) {
        names.insert(d.name);
    }
    // What the unreadable folder's file held was never known: the removal leaves it alone.
    EXPECT_EQ(names, (std::set<std::string>{"Work", "Kept", "Made in that run"}));
}
