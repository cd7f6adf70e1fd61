#include "CraftedImages.hpp"
#include "EventLoopWait.hpp"
#include "HeldFileSystem.hpp"
#include "Platform/OutsideFileReader.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

using Outcome = OutsideFileReader::Outcome;

std::string asString(const test::ImageBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string encoded(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png.toStdString();
}

// A running or ended (not yet reaped) reader process of this test process.
struct ReaderChild {
    pid_t pid;
    char state;
};

std::vector<ReaderChild> readerChildren() {
    std::vector<ReaderChild> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue; // gone meanwhile
        }
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        // The kernel keeps the first 15 bytes of a program's name.
        if (parent == ::getpid() && stat.substr(open + 1, close - open - 1) == "korvane-imagere") {
            children.push_back({std::stoi(name), state});
        }
    }
    return children;
}

// Whether no reader process is left but the one that may run: those killed are reaped.
bool noReaderLeftBehind() {
    const auto children = readerChildren();
    return children.size() <= 1 && std::none_of(children.begin(), children.end(),
                                                [](const ReaderChild& child) { return child.state == 'Z'; });
}

// The one reader process running, once no other is left; -1 when none runs.
pid_t theReader() {
    EXPECT_TRUE(test::waitUntil([] { return noReaderLeftBehind() && !readerChildren().empty(); }))
        << readerChildren().size() << " reader processes";
    const auto children = readerChildren();
    return children.size() == 1 ? children[0].pid : -1;
}

// A field of /proc/self/status, in KiB.
long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

class OutsideFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    std::filesystem::path path(const std::string& name) const {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }

    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    std::filesystem::path fifo(const std::string& name) const {
        EXPECT_EQ(::mkfifo(path(name).c_str(), 0600), 0);
        return path(name);
    }

    // A small PNG, decoded in a request that starts the reader.
    void startReader() {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_EQ(reader_->decodeBytes(encoded(image), 16).outcome, Outcome::done);
    }

    QTemporaryDir folder_;
    std::shared_ptr<OutsideFileReader> reader_ = std::make_shared<OutsideFileReader>(KORVANE_IMAGE_READER);
};

TEST_F(OutsideFileReaderTest, ImagesComeBackAsTheirPixelsAtMostAtTheSizeAsked) {
    QImage translucent(3, 2, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 20, 30, 128));
    translucent.setPixelColor(2, 1, QColor(200, 100, 50, 255));
    const std::string translucentPng = encoded(translucent);
    const auto file = write("translucent.png", translucentPng);

    const auto read = reader_->decodeFile(file, 256, true);
    ASSERT_EQ(read.outcome, Outcome::done) << read.problem;
    EXPECT_EQ(read.image, translucent) << "a half-transparent pixel keeps its colour";
    EXPECT_EQ(read.named, QSize(3, 2));
    EXPECT_EQ(read.bytes, translucentPng) << "the file's bytes, when asked for";
    EXPECT_EQ(reader_->decodeFile(file, 256).bytes, "");
    EXPECT_EQ(reader_->decodeBytes(translucentPng, 256).image, read.image);

    // A palette comes back exact, not dithered.
    QImage palette(16, 16, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0xd0, 0x10, 0x10)});
    palette.fill(0);
    const std::string palettePng = encoded(palette);
    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(palettePng));
    ASSERT_EQ(QImageReader(&buffer).imageFormat(), QImage::Format_Indexed8) << "a palette PNG";
    const auto red = reader_->decodeBytes(palettePng, 256);
    ASSERT_EQ(red.outcome, Outcome::done) << red.problem;
    EXPECT_EQ(red.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(red.image.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(red.image.pixel(x, y), qRgb(0xd0, 0x10, 0x10)) << x << ", " << y;
        }
    }

    // A larger image keeps its aspect at the side asked; the header's size is told as it was.
    const auto wide = reader_->decodeBytes(asString(test::solidPng(1000, 500)), 100);
    ASSERT_EQ(wide.outcome, Outcome::done) << wide.problem;
    EXPECT_EQ(wide.image.size(), QSize(100, 50));
    EXPECT_EQ(wide.named, QSize(1000, 500));
}

TEST_F(OutsideFileReaderTest, PlainReadsGiveTheFileUpToTheBoundAsked) {
    const auto file = write("entry.desktop", "[Desktop Entry]\nName=Terminal\n");
    const auto whole = reader_->readBytes(file, 4096);
    ASSERT_EQ(whole.outcome, Outcome::done) << whole.problem;
    EXPECT_EQ(whole.bytes, "[Desktop Entry]\nName=Terminal\n");
    EXPECT_EQ(reader_->readBytes(file, 15).bytes, "[Desktop Entry]");
    EXPECT_EQ(reader_->readBytes(write("empty", ""), 4096).outcome, Outcome::done);
}

// What is no regular file or no image, or names too many pixels in its header, is answered by the
// reader as it stands: none of it blocks the reader or ends it.
TEST_F(OutsideFileReaderTest, NonFilesNonImagesAndTooManyPixelsAreAnsweredWithoutEndingTheReader) {
    startReader();
    const pid_t reader = theReader();
    const auto fifo = this->fifo("icon.png");
    const auto folder = path("folder");
    std::filesystem::create_directory(folder);
    const auto notAnImage = write("not-an-image.png", "not an image at all");
    const std::string tooManyPixels = asString(test::pngNaming(20000, 20000));

    struct Case {
        const char* what;
        OutsideFileReader::ImageRead read;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a FIFO", reader_->decodeFile(fifo, 64), Outcome::notAFile},
        {"a folder", reader_->decodeFile(folder, 64), Outcome::notAFile},
        {"a device", reader_->decodeFile("/dev/zero", 64), Outcome::notAFile},
        {"no file", reader_->decodeFile(path("missing.png"), 64), Outcome::notAFile},
        {"a file of no image", reader_->decodeFile(notAnImage, 64), Outcome::notAnImage},
        {"bytes of no image", reader_->decodeBytes("not an image at all", 64), Outcome::notAnImage},
        {"a header naming 20000 × 20000", reader_->decodeBytes(tooManyPixels, 64), Outcome::tooManyPixels},
        {"a file whose header names 20000 × 20000", reader_->decodeFile(write("huge.png", tooManyPixels), 64),
         Outcome::tooManyPixels},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.read.outcome, c.outcome) << c.what << ": " << c.read.problem;
        EXPECT_TRUE(c.read.image.isNull()) << c.what;
    }
    EXPECT_EQ(cases[6].read.named, QSize(20000, 20000));
    EXPECT_EQ(reader_->readBytes(fifo, 4096).outcome, Outcome::notAFile);
    EXPECT_EQ(reader_->readBytes(folder, 4096).outcome, Outcome::notAFile);
    // More bytes than any icon has are not decoded.
    const std::string tooLarge(OutsideFileReader::maxImageBytes + 1, '\0');
    EXPECT_EQ(reader_->decodeBytes(tooLarge, 64).problem, "an image of more than 33554432 bytes");
    EXPECT_EQ(reader_->decodeFile(write("large.png", tooLarge), 64).problem,
              "an image file of more than 33554432 bytes");
    EXPECT_EQ(theReader(), reader) << "the same reader answered them all";
}

// Each `<image>` of an SVG is decoded whole by Qt's SVG module: 40 of 4096 × 4096 take gigabytes. The
// reader ends within its limits or draws what fits in them; korvane's memory stays as it was.
TEST_F(OutsideFileReaderTest, AnSvgOfFortyLargeImagesIsAnsweredWithinTheReadersLimits) {
    const auto largePng = write("large.png", asString(test::solidPng(4096, 4096)));
    const std::string embedded = asString(
        test::svgOfImages(std::vector(40, test::dataUri("image/gif", test::gifOnScreen(4096, 4096, 16)))));
    const auto linked = write("linked.svg", asString(test::svgOfImages(std::vector(40, largePng.string()))));
    startReader();

    struct Case {
        const char* what;
        std::function<OutsideFileReader::ImageRead()> read;
    };
    const Case cases[] = {
        {"embedded GIFs on a 4096 × 4096 screen", [&] { return reader_->decodeBytes(embedded, 256); }},
        {"links to a PNG of 4096 × 4096", [&] { return reader_->decodeFile(linked, 256); }},
    };
    for (const Case& c : cases) {
        // The peak of this process's memory is counted again from here.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmRSS");
        const auto read = c.read();
        EXPECT_LT(statusKiB("VmHWM") - before, 32 * 1024) << c.what;
        EXPECT_TRUE(read.outcome == Outcome::done || read.outcome == Outcome::beyondLimits)
            << c.what << ": " << static_cast<int>(read.outcome);
        if (read.outcome == Outcome::done) {
            EXPECT_EQ(read.image.size(), QSize(256, 256)) << c.what;
        }
        EXPECT_TRUE(test::waitUntil(noReaderLeftBehind)) << c.what;
    }
}

// Qt's SVG module opens a file an `<image>` names as it is, and a FIFO's opening waits for a
// writer that never comes: the reader is ended at the deadline, and the next request has a new one.
// The same file or bytes then answer at once, without a reader's help.
TEST_F(OutsideFileReaderTest, ARequestPastTheDeadlineEndsTheReaderAndIsRememberedAsBreached) {
    const std::string svg = asString(test::svgOfImages(std::vector(40, fifo("held").string())));
    const auto file = write("held.svg", svg);
    startReader();
    const pid_t first = theReader();

    const auto held = reader_->decodeFile(file, 64);
    EXPECT_EQ(held.outcome, Outcome::beyondLimits);
    EXPECT_EQ(held.problem, "no answer in time");
    const auto image = reader_->decodeBytes(asString(test::solidPng(8, 8)), 64);
    EXPECT_EQ(image.outcome, Outcome::done) << image.problem;
    const pid_t second = theReader();
    EXPECT_NE(second, first);

    const auto again = reader_->decodeFile(file, 64);
    EXPECT_EQ(again.outcome, Outcome::beyondLimits);
    EXPECT_EQ(again.problem, "the file breached the reader's limits before, and has not changed since");
    EXPECT_EQ(theReader(), second) << "a remembered file is refused by the reader, which stays";

    // The same SVG in bytes is held the same way once, then refused without asking the reader.
    EXPECT_EQ(reader_->decodeBytes(svg, 64).problem, "no answer in time");
    startReader();
    const pid_t third = theReader();
    EXPECT_EQ(reader_->decodeBytes(svg, 64).problem, "the same bytes breached the reader's limits before");
    EXPECT_EQ(theReader(), third);

    // A changed file is read again.
    write("held.svg", asString(test::solidPng(8, 8)));
    EXPECT_EQ(reader_->decodeFile(file, 64).outcome, Outcome::done);

    reader_.reset();
    EXPECT_TRUE(test::waitUntil([] { return readerChildren().empty(); }))
        << "the reader ends with its client";
}

// A file on a file system that stops answering holds the reader's read, or its opening of the file,
// in the kernel: the reader is ended at the deadline and other requests go on with a new one.
TEST_F(OutsideFileReaderTest, AFileSystemThatStopsAnsweringEndsOnlyTheReader) {
    struct Case {
        const char* what;
        QStringList options;
        std::string remembered;
    };
    const Case cases[] = {
        {"a held read", {}, "the file breached the reader's limits before, and has not changed since"},
        {"a held opening", {"--hold-opens"}, "the file's file system did not answer its opening before"},
    };
    for (const Case& c : cases) {
        test::HeldFileSystem held(path(std::string("held-") + c.options.join("").toStdString()),
                                  "[Desktop Entry]\n", c.options);
        ASSERT_TRUE(held.mount()) << held.problem();
        const auto read = reader_->readBytes(held.file("app.desktop"), 4096);
        EXPECT_EQ(read.outcome, Outcome::beyondLimits) << c.what;
        EXPECT_EQ(read.problem, "no answer in time") << c.what;
        EXPECT_TRUE(test::waitUntil([&] { return held.holdsARead(); })) << c.what;

        const auto later = reader_->decodeBytes(asString(test::solidPng(8, 8)), 64);
        EXPECT_EQ(later.outcome, Outcome::done) << c.what << ": " << later.problem;
        const pid_t reader = theReader();
        EXPECT_EQ(reader_->readBytes(held.file("app.desktop"), 4096).problem, c.remembered) << c.what;
        EXPECT_EQ(reader_->decodeFile(held.file("app.desktop"), 64).problem, c.remembered) << c.what;
        EXPECT_EQ(theReader(), reader) << c.what;
    }
}

// A child that asks to die with its parent dies with the thread that started it: workers come and
// go, and the reader must outlive each.
TEST_F(OutsideFileReaderTest, WorkerThreadsThatComeAndGoShareOneReader) {
    std::thread([this] { startReader(); }).join();
    const pid_t reader = theReader();
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const std::string png = encoded(image);
    std::vector<std::thread> workers;
    std::atomic<int> done = 0;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            for (int j = 0; j < 10; ++j) {
                done += reader_->decodeBytes(png, 16).image.size() == QSize(16, 16) ? 1 : 0;
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(done, 40);
    EXPECT_EQ(theReader(), reader);
}

TEST_F(OutsideFileReaderTest, TheReaderRunsUnderItsLimits) {
    // A descriptor that a careless start would hand down.
    const auto marker = write("marker", "");
    const int inheritable = ::open(marker.c_str(), O_RDONLY);
    ASSERT_GE(inheritable, 0);
    startReader();
    ::close(inheritable);
    const std::string proc = "/proc/" + std::to_string(theReader());
    std::ifstream limitsFile(proc + "/limits");
    const std::string limits((std::istreambuf_iterator<char>(limitsFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(limits.find("Max address space         unlimited"), std::string::npos) << limits;
    EXPECT_EQ(limits.find("Max cpu time              unlimited"), std::string::npos) << limits;
    EXPECT_NE(limits.find("Max core file size        0                    0"), std::string::npos) << limits;
    std::ifstream status(proc + "/status");
    const std::string facts((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    EXPECT_NE(facts.find("NoNewPrivs:\t1"), std::string::npos);
    EXPECT_EQ(std::filesystem::read_symlink(proc + "/fd/2"), "/dev/null");
    for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd")) {
        EXPECT_NE(std::filesystem::read_symlink(entry.path()), marker) << entry.path();
    }
}

TEST(OutsideFileReader, AReaderThatCannotStartAnswersBeyondLimitsAndSaysWhy) {
    OutsideFileReader reader("/nonexistent/korvane-imagereader");
    const auto read = reader.decodeBytes("bytes", 64);
    EXPECT_EQ(read.outcome, Outcome::beyondLimits);
    EXPECT_EQ(read.problem, "cannot start /nonexistent/korvane-imagereader: No such file or directory");
}

std::string readyFrame() {
    std::string frame;
    imagereader::append(frame, imagereader::FrameKind::ready);
    return frame;
}

// A stand-in reader: says `first`, takes a request's header, and says `answer`.
std::filesystem::path standInReader(const std::filesystem::path& folder, const std::string& first,
                                    const std::string& answer) {
    std::ofstream(folder / "first").write(first.data(), static_cast<std::streamsize>(first.size()));
    std::ofstream(folder / "answer").write(answer.data(), static_cast<std::streamsize>(answer.size()));
    const auto script = folder / "reader";
    std::ofstream(script) << "#!/bin/sh\ncat '" << (folder / "first").string() << "'\nhead -c "
                          << sizeof(imagereader::RequestHeader) << " >/dev/null\ncat '"
                          << (folder / "answer").string() << "'\nexec sleep 60\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// korvane takes nothing from its reader that the request could not have had in answer.
TEST_F(OutsideFileReaderTest, AnAnswerOutOfItsBoundsEndsTheReader) {
    using namespace imagereader;
    const auto answer = [](Status status, std::int32_t width, std::int32_t height, std::uint64_t fileBytes) {
        AnswerHeader header;
        header.status = static_cast<std::uint32_t>(status);
        header.namedWidth = width;
        header.namedHeight = height;
        header.width = width;
        header.height = height;
        header.fileBytes = fileBytes;
        std::string frame;
        append(frame, FrameKind::answer);
        append(frame, header);
        return frame + std::string(static_cast<std::size_t>(width * height * 4 + fileBytes), '\0');
    };
    std::string stamped;
    append(stamped, FrameKind::stamp);
    append(stamped, FileStamp{});
    struct Case {
        const char* what;
        std::string said;
    };
    const Case cases[] = {
        {"pixels past the side asked", answer(Status::done, 65, 1, 0)},
        {"file bytes for bytes sent", answer(Status::done, 1, 1, 1)},
        {"a file's stamp for bytes sent", stamped + answer(Status::done, 1, 1, 0)},
        {"a status of no meaning", answer(static_cast<Status>(9), 0, 0, 0)},
        {"a frame of no meaning", std::string(4, '\7') + answer(Status::done, 1, 1, 0)},
    };
    for (const Case& c : cases) {
        OutsideFileReader reader(standInReader(folder_.path().toStdString(), readyFrame(), c.said));
        const auto read = reader.decodeBytes("bytes", 64);
        EXPECT_EQ(read.outcome, Outcome::beyondLimits) << c.what;
        EXPECT_EQ(read.problem, "a broken answer") << c.what;
    }
    OutsideFileReader unready(standInReader(folder_.path().toStdString(), "no frame", ""));
    EXPECT_EQ(unready.decodeBytes("bytes", 64).problem,
              "the reader did not start: it said something else first");
}

// The reader takes nothing from korvane out of the wire's bounds: it ends instead, without waiting
// for more and without an answer.
TEST(ImageReader, ARequestOutOfItsBoundsEndsTheReader) {
    using namespace imagereader;
    // The header, and the payload it counts when that is small.
    const auto request = [](RequestKind kind, std::uint32_t side, std::uint64_t maxBytes,
                            std::uint64_t payload) {
        RequestHeader header;
        header.kind = static_cast<std::uint32_t>(kind);
        header.side = side;
        header.maxBytes = maxBytes;
        header.payloadSize = payload;
        std::string frame;
        append(frame, header);
        return frame + std::string(payload <= maxPathBytes ? payload : 0, '/');
    };
    struct Case {
        const char* what;
        std::string sent;
        // Whether korvane's end is closed after it.
        bool ended = false;
    };
    const Case cases[] = {
        {"a kind of no meaning", request(static_cast<RequestKind>(9), 64, 0, 1)},
        {"image bytes past their bound", request(RequestKind::decodeBytes, 64, 0, maxImageBytes + 1)},
        {"a path past its bound", request(RequestKind::decodeFile, 64, 0, maxPathBytes + 1)},
        {"a side of nothing", request(RequestKind::decodeBytes, 0, 0, 1)},
        {"a side past its bound", request(RequestKind::decodeBytes, maxSide + 1, 0, 1)},
        {"a read past its bound", request(RequestKind::readBytes, 0, maxReadBytes + 1, 1)},
        {"a header cut short", request(RequestKind::decodeBytes, 64, 0, 1).substr(0, 10), true},
    };
    ChildLauncher launcher;
    for (const Case& c : cases) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const auto launched = launcher.launch(KORVANE_IMAGE_READER, ends[1]);
        ::close(ends[1]);
        ASSERT_GT(launched.pid, 0) << c.what;
        ASSERT_EQ(::write(ends[0], c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
        if (c.ended) {
            ::shutdown(ends[0], SHUT_WR);
        }
        // It says it is ready, then ends without another word.
        std::string said;
        for (;;) {
            pollfd watched{ends[0], POLLIN, 0};
            if (::poll(&watched, 1, 30'000) != 1) {
                ::kill(launched.pid, SIGKILL);
                said += " (still running)";
                break;
            }
            char bytes[64];
            const ssize_t got = ::read(ends[0], bytes, sizeof bytes);
            if (got <= 0) {
                // An end with some of the request unread comes as a reset.
                EXPECT_TRUE(got == 0 || errno == ECONNRESET) << c.what << ": " << std::strerror(errno);
                break;
            }
            said.append(bytes, static_cast<std::size_t>(got));
        }
        EXPECT_EQ(said, readyFrame()) << c.what;
        if (said != readyFrame()) {
            ::kill(launched.pid, SIGKILL);
        }
        ::waitpid(launched.pid, nullptr, 0);
        ::close(ends[0]);
    }
}

TEST(RememberedBreaches, AFileThatNeverToldItsStampIsRefusedForAWhileThenTriedAgain) {
    RememberedBreaches breaches;
    const auto now = RememberedBreaches::Clock::now();
    breaches.fileBreached("/held/icon.png", std::nullopt, now);
    EXPECT_TRUE(breaches.refusedUnstamped("/held/icon.png", now + RememberedBreaches::unstampedFor / 2));
    EXPECT_FALSE(breaches.refusedUnstamped("/held/other.png", now));
    EXPECT_FALSE(breaches.breachedStamp("/held/icon.png"));
    EXPECT_FALSE(breaches.refusedUnstamped("/held/icon.png", now + RememberedBreaches::unstampedFor));
}

} // namespace
} // namespace korvane
