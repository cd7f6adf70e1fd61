/*
 * Runs the crash report client against a small HTTP server on the loopback address and checks what
 * it sends, what it keeps on disk and when it holds back. A forked child leaves a real crash file
 * in the test's folder; each later launch is a new client on that same folder, so state passes
 * between launches only through files there. The service records requests and answers with the
 * status set beforehand, so a test sets the answer before it launches. Server and client share one
 * thread, and both move only while the event loop runs inside waitUntil.
 */
#include "../../shared/CommaDecimalLocale.hpp"
#include "CrashReporting/CrashFile.hpp"
#include "CrashReporting/CrashSignalHandler.hpp"
#include "CrashReporting/EnvelopeCrashReportClient.hpp"
#include "EventLoopWait.hpp"
#include "Foundation/FileIO.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/QtHttpClient.hpp"
#include "Platform/QtScheduler.hpp"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <charconv>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// The error-tracking service on the loopback address: records each request and answers it with
// the status (and extra header lines) the test set.
class LoopbackService {
public:
    struct Request {
        std::string requestLine;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
        // The type of each envelope item.
        std::vector<std::string> itemTypes() const;
        // Gives the payload of the first item of that type, or JSON null when the envelope has
        // none.
        Json item(const std::string& type) const;
    };

    // No port is named, so the system picks a free one and parallel runs do not collide. dsn()
    // reads it back, which is why listening starts here, before a test can ask for the address.
    LoopbackService() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
        server_.listen(QHostAddress::LocalHost);
    }

    std::string dsn() const {
        return "http://publickey@127.0.0.1:" + std::to_string(server_.serverPort()) + "/7";
    }
    // Holds for every request from now on, until set again. Extra headers are pasted into the
    // answer as they are, so each must end in its own "\r\n".
    void answer(int status, std::string extraHeaders = {}) {
        status_ = status;
        extraHeaders_ = std::move(extraHeaders);
    }
    const std::vector<Request>& requests() const { return requests_; }
    // A request that carries several items, such as a crash event with its session, is found under
    // each of their types.
    std::vector<Request> requestsWith(const std::string& itemType) const {
        std::vector<Request> result;
        for (const auto& r : requests_) {
            const auto types = r.itemTypes();
            if (std::find(types.begin(), types.end(), itemType) != types.end()) {
                result.push_back(r);
            }
        }
        return result;
    }
    int answeredCount() const { return answered_; }

private:
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    void accept() {
        while (server_.hasPendingConnections()) {
            serve(server_.nextPendingConnection());
        }
    }

    // Bytes arrive in pieces of any size, so they gather in a buffer that the connected lambda
    // keeps alive for as long as the socket has its connection. Each connection has its own
    // buffer, so requests on parallel connections cannot mix.
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // A connection may carry one request after another.
            while (const auto request = takeRequest(*buffer)) {
                requests_.push_back(*request);
                // The length of 2 is that of the "{}" body. The extra headers stand before the
                // blank line that ends the head.
                const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                           " X\r\nContent-Length: 2\r\n" + extraHeaders_ + "\r\n{}";
                socket->write(answer.c_str());
                ++answered_;
            }
        });
    }

    // Takes one whole request off the front of the buffer. While the head or the body is
    // incomplete it returns nothing and leaves the buffer as it was, so the next bytes are simply
    // appended and the parse starts over.
    static std::optional<Request> takeRequest(QByteArray& buffer) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return std::nullopt;
        }
        Request request;
        const auto lines = buffer.left(headerEnd).split('\n');
        request.requestLine = lines.first().trimmed().toStdString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const auto colon = lines[i].indexOf(':');
            request.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
                lines[i].mid(colon + 1).trimmed().toStdString();
        }
        const auto length =
            request.headers.contains("content-length") ? std::stoll(request.headers["content-length"]) : 0;
        // The body starts 4 bytes after headerEnd, past the "\r\n\r\n". With headerEnd at 100 and
        // a length of 50, the request is whole from 154 bytes on.
        if (buffer.size() - (headerEnd + 4) < length) {
            return std::nullopt;
        }
        request.body = buffer.mid(headerEnd + 4, length).toStdString();
        // Only this request's bytes go; whatever follows is the start of the next one and stays
        // for the caller's loop.
        buffer.remove(0, headerEnd + 4 + length);
        return request;
    }

    QTcpServer server_;
    int status_ = 200;
    std::string extraHeaders_;
    std::vector<Request> requests_;
    int answered_ = 0;
};

// Splits at line feeds without adding an empty line after a final one: "a\nb\n" and "a\nb" both
// give "a" and "b". Empty lines in the middle are kept, so the pairing of item headers and
// payloads does not shift.
std::vector<std::string> envelopeLines(const std::string& body) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < body.size()) {
        const auto end = body.find('\n', start);
        lines.push_back(body.substr(start, end - start));
        start = end == std::string::npos ? body.size() : end + 1;
    }
    return lines;
}

std::vector<std::string> LoopbackService::Request::itemTypes() const {
    std::vector<std::string> types;
    const auto lines = envelopeLines(body);
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
        types.push_back(Json::parse(lines[i])["type"].get<std::string>());
    }
    return types;
}

Json LoopbackService::Request::item(const std::string& type) const {
    const auto lines = envelopeLines(body);
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
        const Json header = Json::parse(lines[i]);
        if (header["type"] == type) {
            // The declared length must match the payload in bytes, as a reader of the envelope may
            // rely on it instead of on the line feed.
            EXPECT_EQ(header["length"].get<std::size_t>(), lines[i + 1].size());
            return Json::parse(lines[i + 1]);
        }
    }
    return nullptr;
}

CrashReportOptions optionsFor(const std::string& dsn) {
    CrashReportOptions options;
    options.dsn = dsn;
    options.environment = "production";
    options.releaseName = "Korvane@1.0.0+1";
    // Clears the user and the request from each event, so that tests can tell from a missing
    // "user" that the hook ran.
    options.beforeSend = [](CrashEvent event) {
        event.userId.reset();
        event.request.reset();
        return event;
    };
    return options;
}

// Starts a process that installs the client's crash handler and dies of a segmentation fault.
void crashAChildProcess(const fs::path& folder) {
    // The crash happens in a copy of this process, so the test itself survives it and can look at
    // the file left behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The crash is intended, so no core file should be left by it.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        QtScheduler loop;
        QtHttpClient http;
        EnvelopeCrashReportClient client(loop, http, folder);
        // The address is not that of the test's service, so nothing the child might send is
        // counted there.
        client.start(optionsFor("http://publickey@127.0.0.1:9/7"));
        volatile int* nowhere = nullptr;
        *nowhere = 42;
        // Reached only if the write did not kill the child. It then ends normally, without running
        // the test program's exit handlers a second time, and the parent's check for a signal
        // fails.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child also means that its handler has finished with the crash file before
    // the test looks at it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

// The folder must exist, as iterating over a missing one throws. The extension includes the dot,
// as in ".crash".
std::vector<fs::path> filesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    return files;
}

class EnvelopeCrashReportClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        Logger::setSink(&log);
    }
    // The sink is a member of the fixture, so the logger must let go of it before the fixture is
    // destroyed.
    void TearDown() override { Logger::setSink(nullptr); }

    // One launch: a new client started against the service, which runs until `done` holds.
    void launch(const std::function<bool()>& done) {
        // The client holds on to the loop and the HTTP client, so they are declared first and
        // destroyed last. All three are gone when the launch returns, as after a real exit.
        QtScheduler loop;
        QtHttpClient http;
        EnvelopeCrashReportClient client(loop, http, folder);
        client.start(optionsFor(service.dsn()));
        client.setUser("ANONYMOUS-ID");
        EXPECT_TRUE(waitUntil(done));
    }

    // A launch with a crash report waiting, until the service's wait is stored and both requests of
    // the start (its session and the report, sent together) are answered: the answer to the one may
    // store the wait while the other is still on its way, and would then be counted as the next
    // start's.
    void launchUntilHeldAndAnswered() {
        // The service's count runs on over the whole test, so waiting for two answers works only
        // for the first launch of a test.
        launch([&] { return fs::exists(folder / "retry-after") && service.answeredCount() >= 2; });
    }

    // A start whose client lives for two turns of its loop, long enough to send what it sends at once.
    void startAndTurnTwice() {
        QtScheduler loop;
        QtHttpClient http;
        EnvelopeCrashReportClient client(loop, http, folder);
        client.start(optionsFor(service.dsn()));
        bool turned = false;
        // The inner post is queued only when the outer one runs, so the flag is set one round
        // later than a single post would set it.
        loop.post([&] { loop.post([&] { turned = true; }); });
        ASSERT_TRUE(waitUntil([&] { return turned; }));
    }

    struct RecordingSink : LogSink {
        void write(const LogRecord& record) override { messages.push_back(record.message); }
        std::vector<std::string> messages;
    };

    QTemporaryDir home;
    // Only the path is made here. The folder itself comes from a started client, or from the test
    // when it plants files before any launch.
    fs::path folder = fs::path(home.path().toStdString()) / "crash-reports";
    LoopbackService service;
    RecordingSink log;
};

TEST_F(EnvelopeCrashReportClientTest, aCrashIsSentAtTheNextStartAndKeptUntilTheServiceAcceptsIt) {
    crashAChildProcess(folder);
    ASSERT_EQ(filesWithExtension(folder, ".crash").size(), 1u);

    service.answer(500);
    // The start sends two requests, the session and the report. Waiting for both answers keeps a
    // late one from being counted in the next launch.
    launch([&] { return !service.requestsWith("event").empty() && service.answeredCount() >= 2; });
    ASSERT_EQ(service.requestsWith("event").size(), 1u);
    EXPECT_EQ(filesWithExtension(folder, ".crash").size(), 1u) << "a refused report is kept";

    const auto request = service.requestsWith("event")[0];
    EXPECT_EQ(request.requestLine, "POST /api/7/envelope/ HTTP/1.1");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-sentry-envelope");
    EXPECT_EQ(request.headers.at("x-sentry-auth"),
              "Sentry sentry_version=7, sentry_key=publickey, sentry_client=korvane.crash/1.0");
    const Json header = Json::parse(envelopeLines(request.body)[0]);
    EXPECT_EQ(header["dsn"], service.dsn());
    EXPECT_TRUE(header["sent_at"].is_string());
    const Json event = request.item("event");
    // The envelope's header and the event inside it must name the same event.
    EXPECT_EQ(header["event_id"], event["event_id"]);
    EXPECT_EQ(event["event_id"].get<std::string>().size(), 32u);
    EXPECT_EQ(event["platform"], "native");
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(event["release"], "Korvane@1.0.0+1");
    EXPECT_EQ(event["environment"], "production");
    EXPECT_FALSE(event.contains("user")) << "the before-send hook clears the user";
    const Json exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "SIGSEGV");
    EXPECT_EQ(exception["mechanism"]["type"], "signalhandler");
    EXPECT_EQ(exception["mechanism"]["handled"], false);
    EXPECT_EQ(exception["mechanism"]["meta"]["signal"]["number"], SIGSEGV);
    ASSERT_FALSE(exception["stacktrace"]["frames"].empty());
    EXPECT_TRUE(
        exception["stacktrace"]["frames"][0]["instruction_addr"].get<std::string>().starts_with("0x"));
    // The child was forked from this program, so the crash report's list of loaded images must
    // contain this very executable, with both of its identifiers.
    bool testProgramListed = false;
    for (const auto& image : event["debug_meta"]["images"]) {
        EXPECT_EQ(image["type"], "elf");
        if (image["code_file"] == fs::read_symlink("/proc/self/exe").string()) {
            testProgramListed = image.contains("code_id") && image.contains("debug_id");
        }
    }
    EXPECT_TRUE(testProgramListed);
    const Json crashed = request.item("session");
    EXPECT_EQ(crashed["status"], "crashed");
    // The child never set a user. The id is the one given by the launch that sends the report,
    // after its client was started.
    EXPECT_EQ(crashed["did"], "ANONYMOUS-ID");

    service.answer(200);
    launch([&] { return filesWithExtension(folder, ".crash").empty(); });
    // One event was refused with 500 and one accepted with 200. The file goes only after the
    // second.
    EXPECT_EQ(service.requestsWith("event").size(), 2u);
}

TEST_F(EnvelopeCrashReportClientTest, aStartSendsANewSessionWithTheAnonymousId) {
    launch([&] { return !service.requestsWith("session").empty(); });
    const Json session = service.requestsWith("session")[0].item("session");
    EXPECT_EQ(session["init"], true);
    EXPECT_EQ(session["status"], "ok");
    EXPECT_EQ(session["did"], "ANONYMOUS-ID");
    EXPECT_EQ(session["attrs"]["release"], "Korvane@1.0.0+1");
}

TEST_F(EnvelopeCrashReportClientTest, capturedErrorsCarryTheirContextAndAreKeptUntilAccepted) {
    service.answer(503);
    {
        QtScheduler loop;
        QtHttpClient http;
        EnvelopeCrashReportClient client(loop, http, folder);
        client.start(optionsFor(service.dsn()));
        client.setUser("ANONYMOUS-ID");
        client.addBreadcrumb(BreadcrumbLevel::info, "dock", "moved");
        client.captureError("Disk full.", "korvane::FileError",
                            [](CrashScope& scope) { scope.setExtra("phase", "boot"); });
        // Waits inside the block, while the client still lives. The files are looked at after it
        // is destroyed, so what remains is what a next start would find.
        ASSERT_TRUE(waitUntil(
            [&] { return !service.requestsWith("event").empty() && service.answeredCount() >= 2; }));
    }
    const Json event = service.requestsWith("event")[0].item("event");
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["extra"], (Json{{"phase", "boot"}}));
    EXPECT_EQ(event["exception"]["values"][0]["value"], "Disk full.");
    EXPECT_EQ(event["breadcrumbs"]["values"][0]["message"], "moved");
    EXPECT_FALSE(event.contains("user"));
    ASSERT_EQ(filesWithExtension(folder, ".event").size(), 1u);

    service.answer(202);
    launch([&] { return filesWithExtension(folder, ".event").empty(); });
}

TEST_F(EnvelopeCrashReportClientTest, aRetryAfterAnswerHoldsSendingAcrossStarts) {
    crashAChildProcess(folder);
    service.answer(429, "Retry-After: 3600\r\n");
    launchUntilHeldAndAnswered();
    // Taken after both answers are in, so that any growth of the count is due to the next start
    // alone.
    const auto answered = service.answeredCount();

    // The next start within the hour sends nothing at all, and the report stays.
    startAndTurnTwice();
    EXPECT_EQ(service.answeredCount(), answered);
    EXPECT_EQ(filesWithExtension(folder, ".crash").size(), 1u);
}

// A wait that is no whole number of seconds (a date, a fraction, "inf", hex) is the usual one, not
// a wait for good nor none at all.
TEST_F(EnvelopeCrashReportClientTest, aRetryAfterThatIsNoWholeNumberOfSecondsWaitsTheUsualTime) {
    crashAChildProcess(folder);
    for (const std::string value : {"inf", "1e12", "0x10", "12.5", "-5", "Wed, 21 Oct 2026 07:28:00 GMT"}) {
        // The crash file stays through every round, as each answer is 429. The stored wait must
        // go, though: it would hold the next launch back, and its presence would end the wait
        // below at once.
        fs::remove(folder / "retry-after");
        service.answer(429, "Retry-After: " + value + "\r\n");
        const auto now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        launch([&] { return fs::exists(folder / "retry-after"); });
        double until = 0;
        const std::string stored = readFile(folder / "retry-after");
        // Text that is no number leaves the 0 in place, which is far from the expected time and
        // fails the check.
        std::from_chars(stored.data(), stored.data() + stored.size(), until);
        EXPECT_NEAR(until, now + EnvelopeCrashReportClient::defaultRetryAfter, 30) << value;
    }
}

TEST_F(EnvelopeCrashReportClientTest, theWaitIsStoredAsCWritesNumbersWhereTheDecimalSeparatorIsAComma) {
    const testing::CommaDecimalLocale locale;
    ASSERT_TRUE(locale.active()) << "localedef could not make de_DE.UTF-8; see " << locale.log();
    crashAChildProcess(folder);
    service.answer(429, "Retry-After: 3600\r\n");
    const auto now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    launchUntilHeldAndAnswered();
    const auto answered = service.answeredCount();

    // Read back whole in the C form, it is the end of the hour: any locale reads it the same.
    const std::string stored = readFile(folder / "retry-after");
    double until = 0;
    // The whole text must be used up. A comma as decimal separator would stop the parse in front
    // of it, and the end would fall short of the text's end.
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), until);
    EXPECT_TRUE(error == std::errc() && end == stored.data() + stored.size()) << stored;
    EXPECT_NEAR(until, now + 3600, 60) << stored;

    // A wait in exponent form, as C may write a whole number, holds the next start too.
    writeFileAtomically(folder / "retry-after", "4.1e+09");
    // 4.1e+09 seconds after 1970 lies in the year 2099. Read only as far as the "4", the wait
    // would be long over and this start would send.
    startAndTurnTwice();
    EXPECT_EQ(service.answeredCount(), answered);
    EXPECT_EQ(filesWithExtension(folder, ".crash").size(), 1u);
}

TEST_F(EnvelopeCrashReportClientTest, damagedCrashFilesAreDroppedWithALogLine) {
    // No client has run yet, so the test makes the folder itself.
    fs::create_directories(folder);
    const std::string header = std::string(CrashSignalHandler::formatLine) + "\n";
    // The text stops in the middle of a frame and has no "end" line. The huge file below does have
    // one, so that only its size speaks against it.
    writeFileAtomically(folder / "truncated.crash", header + "release Korvane@1.0.0+1\nsignal 11\nframe 0x1");
    writeFileAtomically(folder / "garbage.crash", std::string("\x7f"
                                                              "ELF\x01\x02 not a crash at all",
                                                              24));
    writeFileAtomically(folder / "huge.crash", header + std::string(CrashFile::maximumSize, 'x') + "\nend\n");
    writeFileAtomically(folder / "broken.event", "{\"event_id\": ");

    // None of the files yields an event to wait for, so their removal is what shows that the
    // client has dealt with them.
    launch([&] {
        return fs::is_empty(folder) ||
               (filesWithExtension(folder, ".crash").empty() && filesWithExtension(folder, ".event").empty());
    });
    EXPECT_TRUE(service.requestsWith("event").empty());
    for (const auto& [name, why] :
         std::vector<std::pair<std::string, std::string>>{{"truncated.crash", "it was cut short"},
                                                          {"garbage.crash", "it is not a crash file"},
                                                          {"huge.crash", "it is too large"},
                                                          {"broken.event", "it is not an event"}}) {
        // The line names the file and the reason, so each kind of damage must be told apart, not
        // merely dropped.
        const std::string line = "Dropped crash report " + name + ": " + why + ".";
        EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), line), log.messages.end()) << line;
    }
}

TEST_F(EnvelopeCrashReportClientTest, anUnusableDsnIsReportedAsNotStarted) {
    QtScheduler loop;
    QtHttpClient http;
    EnvelopeCrashReportClient client(loop, http, folder);
    // The address has no key before its host. The refusal must leave the client able to start
    // later with a usable one, as the second half checks.
    EXPECT_FALSE(client.start(optionsFor("https://host-without-key/1")));
    EXPECT_FALSE(client.isStarted());
    EXPECT_TRUE(client.start(optionsFor(service.dsn())));
    EXPECT_TRUE(client.isStarted());
}

TEST(CrashDsnTest, givesTheEnvelopeAddressAndRefusesWhatCouldRedirectIt) {
    const auto dsn = CrashDsn::parse("https://abc123@o1.errors.example.test:8443/sub/42");
    ASSERT_TRUE(dsn);
    // The last part of the path, 42, is the project; what stands before it, "/sub", stays in front
    // of "/api/42/envelope/". The key is not part of the address.
    EXPECT_EQ(dsn->envelopeUrl(), "https://o1.errors.example.test:8443/sub/api/42/envelope/");
    // Among these are addresses without a scheme, without a key, with a project that is no number,
    // and one whose "?" ends the host early although "@host" follows later.
    for (const char* bad : {"", "abc@host/1", "ftp://k@host/1", "https://host/1", "https://k@host/project",
                            "https://k@evil.test?x=@host/1", "https://k@host/1?q", "https://k@ho st/1"}) {
        EXPECT_FALSE(CrashDsn::parse(bad)) << bad;
    }
}

} // namespace
} // namespace korvane
