/*
 * Checks the store that keeps replacement icons as PNG files in one folder, one file per bundle
 * identifier, with lookups remembered in memory. Tests write through the store or straight to the
 * disk, then compare the files, the log, later lookups and the revision, which counts the changes
 * observers should react to. A second store on the same folder starts with nothing remembered and
 * so shows what is really on disk. Icons for single dock items take another path: they come back
 * inside a changed item and leave the folder alone.
 */
#include "Foundation/FileFaultInjection.hpp"
#include "Foundation/FileIO.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/RecordFileStore.hpp"
#include "SimImages.hpp"
#include "SimulatedMac.hpp"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

class AppIconOverrideStoreTest : public ::testing::Test {
protected:
    // The order of these three members matters: the folder is derived from the simulated platform,
    // and the store is built from both.
    SimulatedMac mac;
    std::filesystem::path folder = mac.dataFolder() / "icon-overrides";
    AppIconOverrideStore store{folder, mac.images()};

    // The colour is packed as red, green, blue, alpha from the highest byte down, so 0x11223344
    // gives the bytes 11 22 33 44 for each pixel.
    Bytes png(int width, int height, std::uint32_t rgba = 0x336699FF) {
        return *mac.images().pngData(SimImages::solid(width, height, rgba));
    }
    static Bytes fileBytes(const std::filesystem::path& path) {
        const std::string text = readFile(path);
        return Bytes(text.begin(), text.end());
    }
    // Sources go into the home directory, outside the override folder, so they cannot be mistaken
    // for stored overrides.
    std::filesystem::path writeSource(const std::string& name, const Bytes& bytes) {
        const auto path = mac.folders().homeDirectory() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // What the platform makes of the file, as the choosers hand it to the store.
    ImageFile read(const std::filesystem::path& path) {
        ImageFile answer;
        mac.images().readImageFile(path, [&](ImageFile read) { answer = std::move(read); });
        // The answer may come through the loop, so it has to run before the local is returned. The
        // callback holds a reference to that local and must not outlive this call.
        mac.loop().runPending();
        return answer;
    }
    AppIconOverrideStore::IconApplication applyFile(const std::filesystem::path& path, const DockItem& item,
                                                    const DockConfiguration& dock) {
        return store.applyIcon(Url::fileUrl(path), read(path), item, dock);
    }
    bool setIconFrom(const std::filesystem::path& path, const std::string& bundleID) {
        return store.setIcon(Url::fileUrl(path), read(path), bundleID);
    }
    // Matches the message's template rather than its filled-in text, so failures for different
    // identifiers are counted together.
    std::size_t saveFailures() { return mac.log().countFormat("Failed to save icon override for %s: %s."); }
};

} // namespace

TEST_F(AppIconOverrideStoreTest, StoredIconIsServedFromMemoryAndFoundOnDiskByANewStore) {
    const Bytes bytes = png(4, 3, 0x11223344);
    ASSERT_TRUE(store.setIconData(bytes, "com.example.Tool"));
    EXPECT_EQ(*store.revision, 1);
    EXPECT_EQ(fileBytes(folder / "com.example.Tool.png"), bytes); // written unchanged
    EXPECT_TRUE(mac.log().contains("Set icon override for com.example.Tool.", "dock"));

    // With the file gone, only the copy in memory can answer the next lookup.
    std::filesystem::remove(folder / "com.example.Tool.png");
    const auto cached = store.icon("com.example.Tool");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), (Size{4, 3}));

    // Puts the file back for the new store, which has no memory of it and must read the disk.
    ASSERT_TRUE(store.setIconData(bytes, "com.example.Tool"));
    AppIconOverrideStore fresh(folder, mac.images());
    const auto read = fresh.icon("com.example.Tool");
    ASSERT_TRUE(read);
    const auto* pixels = dynamic_cast<const SimImage*>(read->representation());
    ASSERT_NE(pixels, nullptr);
    std::vector<std::uint8_t> expected;
    // 4 × 3 pixels of four bytes each, 48 bytes in all, which shows that the alpha of 0x44
    // survives the round trip too.
    for (int i = 0; i < 4 * 3; ++i) {
        expected.insert(expected.end(), {0x11, 0x22, 0x33, 0x44});
    }
    EXPECT_EQ(pixels->rgba(), expected);
    EXPECT_TRUE(fresh.hasOverride("com.example.Tool"));
    // The revision belongs to one store object and counts its changes; reading an existing file is
    // not one.
    EXPECT_EQ(*fresh.revision, 0);
}

TEST_F(AppIconOverrideStoreTest, AMissIsRememberedUntilAStore) {
    // This lookup has to come before the file is written, since it is what makes the store
    // remember the miss.
    EXPECT_EQ(store.icon("com.example.None"), std::nullopt);
    std::filesystem::create_directories(folder);
    const Bytes bytes = png(2, 2);
    std::ofstream(folder / "com.example.None.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_FALSE(store.hasOverride("com.example.None")); // the disk is not asked again

    // Storing replaces the remembered miss, so the same identifier is found without a new store.
    ASSERT_TRUE(store.setIconData(bytes, "com.example.None"));
    EXPECT_TRUE(store.hasOverride("com.example.None"));
    EXPECT_EQ(*store.revision, 1);
}

TEST_F(AppIconOverrideStoreTest, RemovingAlwaysCountsAndForgets) {
    std::vector<std::int64_t> seen;
    // The sink is called at once with the current value, which is the 0 at the head of the
    // expected list.
    auto subscription = store.revision.sink([&](std::int64_t r) { seen.push_back(r); });

    // Nothing was stored under this name, yet the removal moves the revision from 0 to 1. The
    // store and the second removal below make it 2 and 3.
    store.removeIcon("com.example.Never");
    EXPECT_TRUE(mac.log().contains("Removed icon override for com.example.Never.", "dock"));
    EXPECT_EQ(store.icon("com.example.Never"), std::nullopt);

    ASSERT_TRUE(store.setIconData(png(1, 1), "com.example.Tool"));
    store.removeIcon("com.example.Tool");
    EXPECT_FALSE(std::filesystem::exists(folder / "com.example.Tool.png"));
    EXPECT_EQ(store.icon("com.example.Tool"), std::nullopt);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST_F(AppIconOverrideStoreTest, IdentifiersBecomeOneFileNameInsideTheFolder) {
    struct Case {
        std::string bundleID;
        std::string fileName;
    };
    // Each slash and each pair of dots becomes one underscore, taken from the left. So
    // "../../etc/passwd" starts with four underscores, and "..." turns into an underscore and the
    // dot left over, before ".png" is added.
    const Case cases[] = {
        {"a.b.Tool", "a.b.Tool.png"},
        {"a/b..c", "a_b_c.png"},
        {"a_b_c", "a_b_c.png"},
        {"../../etc/passwd", "____etc_passwd.png"},
        {"..", "_.png"},
        {"...", "_..png"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store.setIconData(png(1, 1), c.bundleID)) << c.bundleID;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.fileName)) << c.bundleID;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++entries;
    }
    EXPECT_EQ(entries, 5u); // "a/b..c" and "a_b_c" share one file
    // Where "../../etc/passwd" would have led if it had been joined to the folder as it stands: up
    // past the data folder.
    EXPECT_FALSE(std::filesystem::exists(mac.dataFolder().parent_path() / "etc"));
}

TEST_F(AppIconOverrideStoreTest, IdentifiersThatNameNoFileAreRefused) {
    // The length is given because a plain C string would end at the zero byte: 11 characters, the
    // zero and 4 more make 16.
    for (const std::string& bundleID : {std::string(), std::string("com.example\0evil", 16)}) {
        EXPECT_FALSE(store.setIconData(png(1, 1), bundleID));
        EXPECT_EQ(store.icon(bundleID), std::nullopt);
    }
    EXPECT_EQ(saveFailures(), 2u);
    EXPECT_EQ(*store.revision, 0);
    // The refusal comes before the folder is created, so a bad identifier leaves no trace on disk.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(AppIconOverrideStoreTest, StoringFromAFile) {
    // Trailing bytes after the image survive only a byte-for-byte copy.
    Bytes source = png(6, 6);
    source.insert(source.end(), {'t', 'a', 'i', 'l'});

    // The extension is matched without regard to case, so this counts as a PNG and is copied, tail
    // included.
    EXPECT_TRUE(setIconFrom(writeSource("Icon.PNG", source), "com.example.Png"));
    EXPECT_EQ(fileBytes(folder / "com.example.Png.png"), source);

    // The same bytes under another extension are decoded and written anew as PNG, which drops the
    // tail.
    EXPECT_TRUE(setIconFrom(writeSource("Icon.icns", source), "com.example.Icns"));
    EXPECT_EQ(fileBytes(folder / "com.example.Icns.png"), png(6, 6));
    EXPECT_EQ(*store.revision, 2);

    EXPECT_FALSE(setIconFrom(writeSource("notes.txt", {'h', 'i'}), "com.example.Text"));
    EXPECT_FALSE(setIconFrom(mac.folders().homeDirectory() / "missing.png", "com.example.Gone"));
    EXPECT_TRUE(mac.log().contains("Could not read replacement icon at notes.txt.", "dock"));
    EXPECT_TRUE(mac.log().contains("Could not read replacement icon at missing.png.", "dock"));
    // Still 2 from the two stores above: files that cannot be read as an image do not count as
    // changes.
    EXPECT_EQ(*store.revision, 2);
}

// An item's own icon lives in its dock's record: whoever applies one, bytes that would take the
// record past what its file may hold are refused, or the dock could never be saved again.
TEST_F(AppIconOverrideStoreTest, ApplyingAnItemsOwnIconKeepsItsDockSavable) {
    using Outcome = AppIconOverrideStore::IconApplication::Outcome;
    const DockItem link(DockItem::Kind::url(*Url::parse("https://example.org")), std::nullopt, std::nullopt);
    const DockConfiguration dock({.name = "Links", .items = {link}});

    const auto small = applyFile(writeSource("small.png", png(2, 2)), link, dock);
    // The icon comes back inside a changed item. The dock passed in is const, so putting the item
    // into it is left to the caller.
    EXPECT_EQ(small.outcome, Outcome::changedItem);
    ASSERT_TRUE(small.item);
    EXPECT_EQ(small.item->customIconData, png(2, 2));

    Bytes huge = png(2, 2); // an image with bytes trailing it, as a file may have
    // One byte past three quarters of the record limit. The raw bytes alone would still fit, so
    // the refusal shows that the size is judged as the record would hold them, not as the file has
    // them.
    huge.resize(RecordFileStore::maxRecordFileSize / 4 * 3 + 1, 'x');
    const auto refused = applyFile(writeSource("huge.png", huge), link, dock);
    EXPECT_EQ(refused.outcome, Outcome::dockTooLarge);
    EXPECT_FALSE(refused.item);
    EXPECT_TRUE(mac.log().contains("Refused the icon huge.png: the dock " + dock.id().uuidString() +
                                       " would be too large to save.",
                                   "dock"));
}

TEST_F(AppIconOverrideStoreTest, AFailedSaveChangesNothingAndIsReported) {
    ASSERT_TRUE(store.setIconData(png(2, 2), "com.example.Tool"));
    // Kept to show below that the failed saves left the very same image in memory, compared by its
    // representation's address.
    const auto before = store.icon("com.example.Tool");

    // The folder's place is taken by a file, so nothing can be written there.
    std::filesystem::remove_all(folder);
    // The stream creates a plain file under the folder's name and closes it at the end of the
    // statement.
    std::ofstream(folder) << "in the way";
    EXPECT_FALSE(store.setIconData(png(7, 7), "com.example.Tool"));
    // The file holds an image: that the save failed is told by the log alone.
    EXPECT_TRUE(setIconFrom(writeSource("New.png", png(7, 7)), "com.example.Tool"));
    // One failure from the bytes stored directly and one from the chosen file, although that
    // second call returned true.
    EXPECT_EQ(saveFailures(), 2u);
    EXPECT_EQ(*store.revision, 1);
    EXPECT_EQ(store.icon("com.example.Tool")->representation(), before->representation());
}

TEST_F(AppIconOverrideStoreTest, AFolderThatRefusesToBeFlushedStillStoresAndCounts) {
    // Needs a name: an unnamed temporary would be destroyed at the end of this line, before the
    // store is used.
    const FileFaultInjection fault(FileFaultInjection::Call::flushFolder, EINVAL);
    const Bytes bytes = png(3, 3);
    EXPECT_TRUE(store.setIconData(bytes, "com.example.Tool"));
    EXPECT_EQ(*store.revision, 1);
    EXPECT_EQ(fileBytes(folder / "com.example.Tool.png"), bytes);
    // A folder that cannot be flushed is not treated as a failed save, since the file itself is in
    // place and complete.
    EXPECT_EQ(saveFailures(), 0u);
}

TEST_F(AppIconOverrideStoreTest, RejectsBytesThatAreNoImage) {
    EXPECT_FALSE(store.setIconData({'n', 'o', 'p', 'e'}, "com.example.Tool"));
    EXPECT_TRUE(
        mac.log().contains("Replacement icon data for com.example.Tool is not a readable image.", "dock"));
    // An empty image has no PNG form, so this fails at the conversion, a step before the check on
    // bytes that the call above runs into.
    EXPECT_FALSE(store.setIcon(Image(), "com.example.Tool"));
    EXPECT_TRUE(
        mac.log().contains("Could not convert replacement icon for com.example.Tool to PNG.", "dock"));
    EXPECT_EQ(*store.revision, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "com.example.Tool.png"));
}

TEST_F(AppIconOverrideStoreTest, SharedStoreLivesInTheDataFolder) {
    EXPECT_EQ(AppIconOverrideStore::shared().directory(), folder);
}

TEST_F(AppIconOverrideStoreTest, ListsTheStoredNamesSorted) {
    EXPECT_TRUE(store.overriddenBundleIDs().empty()); // no folder yet
    for (const char* bundleID : {"b.Tool", "a/b..c", "a.Tool"}) {
        ASSERT_TRUE(store.setIconData(png(1, 1), bundleID));
    }
    // Only PNG files are overrides: not other files, folders or links that lead nowhere.
    std::ofstream(folder / "notes.txt") << "not an override";
    std::filesystem::create_directory(folder / "folder.png");
    std::filesystem::create_symlink(folder / "gone", folder / "dangling.png");
    // The names come from the files, so "a/b..c" is listed as "a_b_c" and its original spelling is
    // lost. Sorting is by character code, which puts the dot of "a.Tool" before the underscore of
    // "a_b_c".
    EXPECT_EQ(store.overriddenBundleIDs(), (std::vector<std::string>{"a.Tool", "a_b_c", "b.Tool"}));
}

TEST_F(AppIconOverrideStoreTest, RemovingAllDeletesTheFilesAndForgetsEveryLookup) {
    ASSERT_TRUE(store.setIconData(png(1, 1), "com.example.One"));
    ASSERT_TRUE(store.setIconData(png(1, 1), "com.example.Two"));
    EXPECT_EQ(store.icon("com.example.Later"), std::nullopt); // remembered as missing
    std::ofstream(folder / "notes.txt") << "not an override";

    store.removeAll();
    // Two stores and one removal: clearing everything counts once, however many files it deletes.
    EXPECT_EQ(*store.revision, 3);
    EXPECT_TRUE(store.overriddenBundleIDs().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    EXPECT_FALSE(store.hasOverride("com.example.One"));

    // The miss was forgotten too: a file that appears now is found.
    const Bytes bytes = png(2, 2);
    std::ofstream(folder / "com.example.Later.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(store.hasOverride("com.example.Later"));
    // Finding a file that someone else put there is a lookup, not a change, so observers are not
    // told.
    EXPECT_EQ(*store.revision, 3);
}

TEST_F(AppIconOverrideStoreTest, ApplyingStoresEveryImageAndSkipsTheRest) {
    const Bytes one = png(1, 1, 0x11111111);
    const Bytes two = png(2, 2, 0x22222222);
    store.apply({{"com.example.One", one}, {"com.example.Two", two}, {"com.example.Bad", {'n', 'o'}}});
    EXPECT_EQ(fileBytes(folder / "com.example.One.png"), one);
    EXPECT_EQ(fileBytes(folder / "com.example.Two.png"), two);
    // The unreadable entry is logged and passed over without undoing or stopping the others, and
    // it adds nothing to the revision of 2.
    EXPECT_FALSE(store.hasOverride("com.example.Bad"));
    EXPECT_TRUE(
        mac.log().contains("Replacement icon data for com.example.Bad is not a readable image.", "dock"));
    EXPECT_EQ(*store.revision, 2);
}

TEST_F(AppIconOverrideStoreTest, ExportedOverridesApplyToAnotherStoreUnchanged) {
    EXPECT_TRUE(store.exportableOverrides().empty()); // no folder yet
    Bytes withTail = png(3, 3);
    withTail.insert(withTail.end(), {'t', 'a', 'i', 'l'});
    ASSERT_TRUE(store.setIconData(withTail, "a/b..c"));
    ASSERT_TRUE(store.setIconData(png(1, 1), "com.example.One"));
    // A link that leads nowhere has no bytes to export and has to be left out rather than fail the
    // whole export.
    std::filesystem::create_symlink(folder / "gone.png", folder / "dangling.png");

    const auto exported = store.exportableOverrides();
    // The keys are file names, not the identifiers first given, and the tail shows that the files
    // are exported byte for byte.
    EXPECT_EQ(exported, (std::map<std::string, Bytes>{{"a_b_c", withTail}, {"com.example.One", png(1, 1)}}));

    const auto otherFolder = mac.dataFolder() / "elsewhere";
    AppIconOverrideStore other(otherFolder, mac.images());
    other.apply(exported);
    EXPECT_EQ(other.overriddenBundleIDs(), store.overriddenBundleIDs());
    // Exporting again gives the same map because a cleaned name such as "a_b_c" has nothing left
    // to replace and maps to itself.
    EXPECT_EQ(other.exportableOverrides(), exported);
}

// What the platform made of a chosen file decides: bytes that hold no image are an item's own icon
// as read (the item shows its usual icon), while an image too large, or one whose decoding broke
// the platform's limits, is refused whoever it is for.
TEST_F(AppIconOverrideStoreTest, ApplyingFollowsWhatThePlatformMadeOfTheFile) {
    using Outcome = AppIconOverrideStore::IconApplication::Outcome;
    const DockItem link(DockItem::Kind::url(*Url::parse("https://example.org")), std::nullopt, std::nullopt);
    const DockItem app(DockItem::Kind::app(Url::fileUrl("/Applications/Mail.app")), std::nullopt,
                       std::nullopt);
    const DockConfiguration dock({.name = "Links", .items = {link, app}});

    // Unlike an override for a bundle identifier, an item's own icon is accepted here even though
    // the bytes are no image.
    const auto text = applyFile(writeSource("notes.txt", {'h', 'i'}), link, dock);
    EXPECT_EQ(text.outcome, Outcome::changedItem);
    ASSERT_TRUE(text.item);
    EXPECT_EQ(text.item->customIconData, (Bytes{'h', 'i'}));

    const auto bomb = writeSource("bomb.svg", {'<', 's', 'v', 'g', '/', '>'});
    // The verdict is set by hand for this path, so the small file stands for one that the platform
    // gave up on.
    mac.images().setVerdict(bomb, ImageFile::Verdict::beyondLimits);
    // An item with its own icon and an application are tried in turn, and each refusal writes one
    // log line, hence the 2 below.
    for (const DockItem& item : {link, app}) {
        const auto refused = applyFile(bomb, item, dock);
        EXPECT_EQ(refused.outcome, Outcome::beyondLimits);
        EXPECT_FALSE(refused.item);
    }
    EXPECT_EQ(
        mac.log().countFormat("Refused the icon %s: reading it takes more memory or time than an image may."),
        2u);
    // 4097 × 4096 is 16,781,312 pixels, one column more than a square of 4096.
    EXPECT_EQ(applyFile(writeSource("vast.png", SimImages::blankPng(4097, 4096)), link, dock).outcome,
              Outcome::tooManyPixels);
    // A folder instead of a file: there are no bytes to take, so this is unreadable rather than an
    // icon without an image.
    EXPECT_EQ(applyFile(mac.folders().homeDirectory(), link, dock).outcome, Outcome::unreadable);
    // Neither the refusals nor the link's own icon touched the shared overrides.
    EXPECT_EQ(*store.revision, 0);
}

// Where the platform decodes away from the loop, an override still being read is the empty image,
// neither cached as the icon nor remembered as missing; its arrival moves the revision on, and the
// next lookup has it.
TEST_F(AppIconOverrideStoreTest, AnOverrideStillBeingReadArrivesLater) {
    ASSERT_TRUE(store.setIconData(png(4, 3), "com.example.Tool"));
    AppIconOverrideStore fresh(folder, mac.images());
    // Set after the icon is stored, so that only the new store's reading is held back.
    mac.images().decodesLater = true;
    const auto waiting = fresh.icon("com.example.Tool");
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->isEmpty());
    // Whether an override exists is known before its pixels are, so a caller can tell waiting from
    // missing.
    EXPECT_TRUE(fresh.hasOverride("com.example.Tool"));

    mac.images().arrive();
    // This store has changed nothing itself, so the step from 0 to 1 comes from the arrival alone
    // and tells observers to look again.
    EXPECT_EQ(*fresh.revision, 1);
    const auto arrived = fresh.icon("com.example.Tool");
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->size(), (Size{4, 3}));
}
