#include "CraftedImages.hpp"
#include "EventLoopWait.hpp"
#include "FileOpenWatch.hpp"
#include "GrabProbe.hpp"
#include "HeldFileSystem.hpp"
#include "KorvaneEnvironment.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace korvane {
namespace {

using test::ImageBytes;
using test::waitUntil;

constexpr const char* dockID = "6B29FC40-CA47-1067-B31D-00DD010662DA";
// Bounds for what a machine with every core busy may take: a start of korvane, an answer of its
// loop, its quit. Quitting takes well under a second; the test reports what it took.
constexpr std::chrono::seconds startBound{60};
constexpr std::chrono::seconds answerBound{10};
constexpr std::chrono::seconds quitBound{10};
// korvane with one dock takes about 50 MiB; decoding what the hostile files name would take
// hundreds of megabytes to gigabytes.
constexpr long memoryBoundKiB = 300 * 1024;

// What korvane's one dock is given to show, each from a file korvane does not own.
enum class Hostile {
    // SVGs of 16 × 16 drawing 40 images of 4096 × 4096: GIFs of one pixel on a screen of that size
    // as data: URIs, or links to a PNG beside them. As an item's own icon data, as the icon an
    // entry's `Icon=` names by path, as a theme's icon that an entry names.
    gifsSvgAsItemData,
    gifsSvgAsEntryIcon,
    gifsSvgAsThemeIcon,
    pngLinksSvgAsItemData,
    pngLinksSvgAsEntryIcon,
    pngLinksSvgAsThemeIcon,
    // A FIFO, whose opening and reads wait for a writer that never writes: named by an SVG that is
    // an item's own icon data, and by an entry's `Icon=`.
    svgNamingAFifoAsItemData,
    entryIconNamingAFifo,
    // A file system whose reads never answer: holding an entry's icon, and an item's entry.
    entryIconOnAHeldFileSystem,
    entryOnAHeldFileSystem,
    // The user's own icon themes: one listing 20,000 folders that are there, with a dock of a hundred
    // icons it lacks, and one whose 12 MB index lists 600,000.
    themeOf20000Folders,
    themeIndexOf600000Folders,
};

std::string nameOf(Hostile hostile) {
    switch (hostile) {
    case Hostile::gifsSvgAsItemData:
        return "gifsSvgAsItemData";
    case Hostile::gifsSvgAsEntryIcon:
        return "gifsSvgAsEntryIcon";
    case Hostile::gifsSvgAsThemeIcon:
        return "gifsSvgAsThemeIcon";
    case Hostile::pngLinksSvgAsItemData:
        return "pngLinksSvgAsItemData";
    case Hostile::pngLinksSvgAsEntryIcon:
        return "pngLinksSvgAsEntryIcon";
    case Hostile::pngLinksSvgAsThemeIcon:
        return "pngLinksSvgAsThemeIcon";
    case Hostile::svgNamingAFifoAsItemData:
        return "svgNamingAFifoAsItemData";
    case Hostile::entryIconNamingAFifo:
        return "entryIconNamingAFifo";
    case Hostile::entryIconOnAHeldFileSystem:
        return "entryIconOnAHeldFileSystem";
    case Hostile::entryOnAHeldFileSystem:
        return "entryOnAHeldFileSystem";
    case Hostile::themeOf20000Folders:
        return "themeOf20000Folders";
    case Hostile::themeIndexOf600000Folders:
        return "themeIndexOf600000Folders";
    }
    return "unknown";
}

void PrintTo(Hostile hostile, std::ostream* out) {
    *out << nameOf(hostile);
}

std::string fileUrl(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

// Items of a dock record, as JSON.
std::string item(int number, const std::string& kind, const std::string& more = {}) {
    return R"({"id": "00000000-0000-4000-8000-)" + std::string(12 - std::to_string(number).size(), '0') +
           std::to_string(number) + R"(", "kind": )" + kind + more + R"(, "badgeCount": 0, "children": []})";
}

std::string linkShowing(const ImageBytes& icon) {
    const QByteArray data(reinterpret_cast<const char*>(icon.data()), static_cast<qsizetype>(icon.size()));
    return item(1, R"({"url": {"url": "https://example.org/"}})",
                R"(, "customIconData": ")" + data.toBase64().toStdString() + R"(")");
}

std::string application(const std::filesystem::path& path, int number = 1) {
    return item(number, R"({"app": {"bundleURL": ")" + fileUrl(path) + R"("}})");
}

std::string fileItem(const std::filesystem::path& path) {
    return item(1, R"({"file": {"url": ")" + fileUrl(path) + R"("}})");
}

// A field of a process's status, in KiB; -1 when it cannot be read.
long statusKiB(qint64 process, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// A name of at least four letters or digits for each number, as short as an index can hold them.
std::string folderName(int number) {
    constexpr const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name;
    for (int i = 0; i < 4 || number > 0; ++i, number /= 36) {
        name.insert(name.begin(), digits[number % 36]);
    }
    return name;
}

// A korvane started in a home of its own, with one dock, beside files that would hurt a program
// reading them carelessly: images of few bytes and many pixels, files whose reads never answer,
// icon themes of absurd size.
class KorvaneOutsideFilesTest : public test::X11Test {
public:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(test::completeOnboarding(home_));
        std::filesystem::create_directories(path("data/Korvane/docks"));
        std::filesystem::create_directories(path("data/applications"));
        // Present at start, so that it is among the folders where icon themes are looked for.
        std::filesystem::create_directories(path("data/icons"));
    }

    void TearDown() override {
        for (QProcess* korvane : {&third_, &second_, &first_}) {
            if (korvane->state() != QProcess::NotRunning) {
                korvane->kill();
                korvane->waitForFinished();
            }
        }
    }

    std::filesystem::path path(const std::string& relative) const {
        return std::filesystem::path(home_.path().toStdString()) / relative;
    }

    std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
        const auto file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    std::filesystem::path write(const std::string& relative, const ImageBytes& bytes) const {
        return write(relative, std::string(bytes.begin(), bytes.end()));
    }

    std::filesystem::path fifo(const std::string& relative) const {
        const auto file = path(relative);
        EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
        return file;
    }

    // An application's desktop entry in the user's applications folder, naming `icon` (none when
    // empty).
    std::filesystem::path entry(const std::string& name, const std::string& icon) const {
        return write("data/applications/org.example." + name + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=xclock\n" +
                         (icon.empty() ? "" : "Icon=" + icon + "\n"));
    }

    void writeDock(const std::string& items) const {
        write(std::string("data/Korvane/docks/") + dockID + ".json", std::string(R"({"id": ")") + dockID +
                                                                         R"(", "name": "Work",
                "frame": {"x": 0, "y": 0, "width": 400, "height": 72}, "items": [)" +
                                                                         items + "]}");
    }

    // The held file system, mounted in the home, whose reads korvane must reach.
    test::HeldFileSystem* mountHeldFileSystem() {
        held_ = std::make_unique<test::HeldFileSystem>(path("held"),
                                                       "[Desktop Entry]\nType=Application\nName=Held\n");
        EXPECT_TRUE(held_->mount()) << held_->problem();
        reached_ = [held = held_.get()] { return held->holdsARead(); };
        return held_.get();
    }

    void watch(const std::filesystem::path& file) {
        opened_.watch(file);
        reached_ = [this] { return opened_.opened(); };
    }

    // SVGs of 40 images of 4096 × 4096, whose first image korvane's reading opens.
    ImageBytes gifsSvg() {
        const auto first = write("first.png", test::solidPng(1, 1));
        watch(first);
        std::vector<std::string> images{first.string()};
        images.insert(images.end(), 40, test::dataUri("image/gif", test::gifOnScreen(4096, 4096, 1)));
        return test::svgOfImages(images);
    }

    ImageBytes pngLinksSvg() {
        const auto png = write("large.png", test::solidPng(4096, 4096));
        watch(png);
        return test::svgOfImages(std::vector(40, png.string()));
    }

    std::string asEntryIcon(const ImageBytes& svg) {
        return application(entry("Bomb", write("bomb.svg", svg).string()));
    }

    std::string asThemeIcon(const ImageBytes& svg) {
        write("data/icons/hicolor/256x256/apps/org.example.Bomb.svg", svg);
        return application(entry("Bomb", "org.example.Bomb"));
    }

    // The user's own copy of the icon theme `theme`, whose index lists `folders` folders; with
    // `present`, each is there, a link to one empty folder (making and deleting 20,000 folders
    // would take long). The index is watched.
    void userTheme(const std::string& theme, int folders, bool present) {
        const auto root = path("data/icons/" + theme);
        std::filesystem::create_directories(root / "empty");
        std::string list = "[Icon Theme]\nName=" + theme + "\nDirectories=";
        std::string groups;
        for (int i = 0; i < folders; ++i) {
            const std::string name = folderName(i);
            list += (i > 0 ? "," : "") + name;
            groups += "\n[" + name + "]\nSize=48\n";
            if (present) {
                std::filesystem::create_directory_symlink("empty", root / name);
            }
        }
        watch(write("data/icons/" + theme + "/index.theme", list + "\n" + groups));
    }

    // Writes what `hostile` needs, watches what korvane will reach of it, and gives the dock's items.
    std::string prepare(Hostile hostile) {
        switch (hostile) {
        case Hostile::gifsSvgAsItemData:
            return linkShowing(gifsSvg());
        case Hostile::gifsSvgAsEntryIcon:
            return asEntryIcon(gifsSvg());
        case Hostile::gifsSvgAsThemeIcon:
            return asThemeIcon(gifsSvg());
        case Hostile::pngLinksSvgAsItemData:
            return linkShowing(pngLinksSvg());
        case Hostile::pngLinksSvgAsEntryIcon:
            return asEntryIcon(pngLinksSvg());
        case Hostile::pngLinksSvgAsThemeIcon:
            return asThemeIcon(pngLinksSvg());
        case Hostile::svgNamingAFifoAsItemData: {
            const auto held = fifo("held");
            watch(held);
            return linkShowing(test::svgOfImages({held.string()}));
        }
        case Hostile::entryIconNamingAFifo: {
            const auto held = fifo("held");
            watch(held);
            return application(entry("Fifo", held.string()));
        }
        case Hostile::entryIconOnAHeldFileSystem:
            return application(entry("HeldIcon", mountHeldFileSystem()->file("icon.png").string()));
        case Hostile::entryOnAHeldFileSystem:
            return application(mountHeldFileSystem()->file("org.example.Held.desktop"));
        case Hostile::themeOf20000Folders: {
            // An icon no theme has is looked for in every folder of every theme: a dock of a hundred
            // applications, each naming one.
            userTheme("hicolor", 20'000, true);
            std::string items;
            for (int i = 1; i <= 100; ++i) {
                const std::string name = "Unknown" + std::to_string(i);
                items += (i > 1 ? ", " : "") + application(entry(name, "org.example." + name), i);
            }
            return items;
        }
        case Hostile::themeIndexOf600000Folders:
            // The icon theme korvane picks: the generic file icon is looked for in it.
            userTheme("Adwaita", 600'000, false);
            return fileItem(write("notes.txt", std::string("notes\n")));
        }
        return {};
    }

    void start(QProcess& korvane) {
        korvane.setProcessEnvironment(test::korvaneEnvironment(home_, "xcb"));
        korvane.setProcessChannelMode(QProcess::MergedChannels);
        korvane.start(KORVANE_EXECUTABLE, {});
    }

    // The dock window of `korvane`, once it shows; 0 while none does. xdotool takes a process id of
    // 0 for any process: a korvane that ended shows nothing.
    static xcb_window_t dockWindow(const QProcess& korvane) {
        if (korvane.state() != QProcess::Running) {
            return 0;
        }
        const std::string found =
            test::runCommand({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                              std::to_string(korvane.processId()), "--name", "^Korvane Dock$"});
        return found.empty() ? 0 : static_cast<xcb_window_t>(std::stoul(found));
    }

    // Starts `korvane` and waits until its dock shows: start-up is done.
    void startUntilADockShows(QProcess& korvane) {
        start(korvane);
        ASSERT_TRUE(korvane.waitForStarted(60'000));
        ASSERT_TRUE(waitUntil([&] { return dockWindow(korvane) != 0; }, startBound))
            << "korvane did not finish starting: " << korvane.readAll().toStdString();
    }

    // A second start is answered by the running korvane, which shows its Settings window.
    void expectASecondStartAnswered() {
        start(second_);
        ASSERT_TRUE(second_.waitForFinished(60'000));
        const std::string said = second_.readAll().toStdString();
        EXPECT_EQ(second_.exitCode(), 0) << said;
        EXPECT_NE(said.find("already running; it shows its Settings window"), std::string::npos) << said;
    }

    // SIGTERM ends the first korvane, within a bound, and a new start shows its dock.
    void expectAQuitAndANewStart() {
        const auto asked = std::chrono::steady_clock::now();
        first_.terminate();
        EXPECT_TRUE(first_.waitForFinished(static_cast<int>(std::chrono::milliseconds(quitBound).count())))
            << "korvane did not end after SIGTERM: " << first_.readAll().toStdString();
        RecordProperty("quitMilliseconds",
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - asked)
                                            .count()));
        ASSERT_NO_FATAL_FAILURE(startUntilADockShows(third_));
    }

    QTemporaryDir home_;
    // After the home, so that it is unmounted before the home goes.
    std::unique_ptr<test::HeldFileSystem> held_;
    test::FileOpenWatch opened_;
    // Whether korvane reached the hostile file.
    std::function<bool()> reached_ = [] { return true; };
    test::TestClient client_;
    QProcess first_;
    QProcess second_;
    QProcess third_;
};

class KorvaneHostileFileTest : public KorvaneOutsideFilesTest,
                               public ::testing::WithParamInterface<Hostile> {};

// Whatever a dock shows, korvane reads it off its loop and decodes it in its reader process: the
// loop answers, korvane's memory stays small, a second start is answered, SIGTERM ends it, and the
// next start shows its dock.
TEST_P(KorvaneHostileFileTest, aHostileFileHoldsNeitherTheLoopNorTheMemoryNorTheQuit) {
    writeDock(prepare(GetParam()));
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(startUntilADockShows(first_));
    const xcb_window_t dock = dockWindow(first_);
    EXPECT_TRUE(waitUntil(reached_, startBound)) << "korvane never reached the hostile file";

    // On a failure, whether the loop answers again, to the dock window as it is then, tells a stall
    // that passed from a ping that went astray.
    EXPECT_TRUE(client_.answersPing(dock, answerBound))
        << "korvane's loop did not answer; a ping to its dock window now is "
        << (client_.answersPing(dockWindow(first_), answerBound) ? "answered" : "not answered either")
        << "; korvane said: " << first_.readAll().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectASecondStartAnswered());
    const long peak = statusKiB(first_.processId(), "VmHWM");
    RecordProperty("peakResidentKiB", static_cast<int>(peak));
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, memoryBoundKiB);
    ASSERT_NO_FATAL_FAILURE(expectAQuitAndANewStart());
}

INSTANTIATE_TEST_SUITE_P(, KorvaneHostileFileTest,
                         ::testing::Values(Hostile::gifsSvgAsItemData, Hostile::gifsSvgAsEntryIcon,
                                           Hostile::gifsSvgAsThemeIcon, Hostile::pngLinksSvgAsItemData,
                                           Hostile::pngLinksSvgAsEntryIcon, Hostile::pngLinksSvgAsThemeIcon,
                                           Hostile::svgNamingAFifoAsItemData, Hostile::entryIconNamingAFifo,
                                           Hostile::entryIconOnAHeldFileSystem,
                                           Hostile::entryOnAHeldFileSystem, Hostile::themeOf20000Folders,
                                           Hostile::themeIndexOf600000Folders),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return nameOf(info.param); });

// "Replace Icon…" in an item's menu, through the real file dialog: an image the reader cannot
// decode within its limits (an SVG whose image is a FIFO: its reading never answers) is refused
// with an alert, and the dock keeps no icon of it.
TEST_F(KorvaneOutsideFilesTest, replaceIconRefusesAnImageBeyondTheReadersLimits) {
    const auto chosen = write("chosen.png", test::svgOfImages({fifo("held").string()}));
    // An application known by its path alone keeps a chosen icon in the dock's own record.
    writeDock(application("/usr/bin/xclock"));
    ASSERT_NO_FATAL_FAILURE(startUntilADockShows(first_));
    const std::string pid = std::to_string(first_.processId());
    const auto shows = [&](const std::string& title) {
        return !test::runCommand(
                    {"xdotool", "search", "--all", "--onlyvisible", "--pid", pid, "--name", title})
                    .empty();
    };

    const std::string dock = std::to_string(dockWindow(first_));
    test::runCommand({"xdotool", "mousemove", "--window", dock, "--sync", "36", "37", "click", "3"});
    // The menu holds the keyboard once it is open.
    ASSERT_TRUE(waitUntil([] { return !test::keyboardIsFree(); })) << "the item's menu did not open";
    // Its entries: Open, Reveal in Finder, Replace Icon…, Remove from Dock.
    test::runCommand({"xdotool", "key", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(waitUntil([&] { return shows("^Choose Replacement Icon$"); })) << "no file dialog";
    const std::string dialog = test::runCommand(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", pid, "--name", "^Choose Replacement Icon$"});
    test::runCommand({"xdotool", "windowactivate", "--sync", dialog.substr(0, dialog.find('\n'))});
    test::runCommand({"xdotool", "type", chosen.string()});
    test::runCommand({"xdotool", "key", "Return"});

    EXPECT_TRUE(waitUntil([&] { return shows("^The icon .*chosen\\.png.* is too large$"); }, startBound))
        << "no alert refused the icon";
    EXPECT_TRUE(client_.answersPing(static_cast<xcb_window_t>(std::stoul(dock)), answerBound));
    QFile record(
        QString::fromStdString(path(std::string("data/Korvane/docks/") + dockID + ".json").string()));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QJsonArray items = QJsonDocument::fromJson(record.readAll()).object()["items"].toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_FALSE(items[0].toObject().contains("customIconData"));
    ASSERT_NO_FATAL_FAILURE(expectAQuitAndANewStart());
}

} // namespace
} // namespace korvane
