#include "EventLoopWait.hpp"
#include "Foundation/FileDescriptor.hpp"
#include "Foundation/Logger.hpp"
#include "RunningInstanceChannel.hpp"

#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace korvane;

namespace {

class RecordingLogSink : public LogSink {
public:
    void write(const LogRecord& record) override { records.push_back(record); }
    bool contains(const std::string& message) const {
        return std::any_of(records.begin(), records.end(),
                           [&](const LogRecord& record) { return record.message == message; });
    }
    std::vector<LogRecord> records;
};

class RunningInstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        Logger::setSink(&log);
    }
    void TearDown() override { Logger::setSink(nullptr); }

    std::filesystem::path folder() const { return folder_.path().toStdString(); }

    // Asks from another thread, as a second start would from its own process, while this thread's
    // loop serves the channel.
    RunningInstanceChannel::Reply ask(uid_t listenerUser = ::getuid()) {
        auto reply = std::async(std::launch::async, [this, listenerUser] {
            return RunningInstanceChannel::askToShowSettings(folder(), std::chrono::seconds(30),
                                                             listenerUser);
        });
        EXPECT_TRUE(test::waitUntil(
            [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return reply.get();
    }

    RecordingLogSink log;

private:
    QTemporaryDir folder_;
};

TEST_F(RunningInstanceChannelTest, aLaterStartHasTheSettingsShownOnceStartUpIsDone) {
    EXPECT_EQ(ask().answer, RunningInstanceChannel::Answer::unanswered) << "nobody listens yet";

    bool ready = false;
    int shown = 0;
    RunningInstanceChannel channel(folder(), [&] {
        shown += ready ? 1 : 0;
        return ready;
    });
    ASSERT_TRUE(channel.isListening());
    struct stat status {};
    ASSERT_EQ(::stat((folder() / RunningInstanceChannel::socketName).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "for the user only";

    EXPECT_EQ(ask().answer, RunningInstanceChannel::Answer::unanswered) << "still starting";
    ready = true;
    EXPECT_EQ(ask().answer, RunningInstanceChannel::Answer::shown);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(log.contains("Korvane was started again: showing the Settings window."));

    channel.close();
    EXPECT_EQ(ask().answer, RunningInstanceChannel::Answer::unanswered) << "quitting";
    EXPECT_FALSE(std::filesystem::exists(folder() / RunningInstanceChannel::socketName));
    EXPECT_EQ(shown, 1);
}

// A connection to the channel of `folder`, made without waiting.
FileDescriptor connectToChannel(const std::filesystem::path& folder) {
    FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (folder / RunningInstanceChannel::socketName).string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    return connection;
}

// Whether `asker` has heard that Settings is shown; the answer stays to be read again.
bool heardShown(const FileDescriptor& asker) {
    char reply = 0;
    return ::recv(asker.get(), &reply, 1, MSG_PEEK | MSG_DONTWAIT) == 1 && reply == 'S';
}

// Many starts at once, and one arriving while they are answered, have Settings shown once and each
// hears that it was.
TEST_F(RunningInstanceChannelTest, startsArrivingTogetherShareOneShowing) {
    const auto connectToChannel = [this] { return ::connectToChannel(folder()); };
    std::vector<FileDescriptor> askers;
    int shown = 0;
    RunningInstanceChannel channel(folder(), [&] {
        ++shown;
        askers.push_back(connectToChannel());
        return true;
    });
    for (int i = 0; i < 20; ++i) {
        askers.push_back(connectToChannel());
    }
    std::size_t answered = 0;
    EXPECT_TRUE(test::waitUntil([&] {
        for (const FileDescriptor& asker : askers) {
            char reply = 0;
            answered += ::recv(asker.get(), &reply, 1, 0) == 1 && reply == 'S' ? 1 : 0;
        }
        return answered == 21;
    }));
    EXPECT_EQ(shown, 1);
}

// Starts that keep arriving are answered a bounded number a turn: the loop does its other work
// between them, and they still share one showing.
TEST_F(RunningInstanceChannelTest, aQueueOfStartsIsAnsweredOverSeveralTurnsOfTheLoop) {
    int shown = 0;
    RunningInstanceChannel channel(folder(), [&] {
        ++shown;
        return true;
    });
    // Below the kernel's default queue of 4096, so that every connection is made at once.
    std::vector<FileDescriptor> askers;
    for (int i = 0; i < 1000; ++i) {
        askers.push_back(connectToChannel(folder()));
    }
    // The loop's other work, here a timer, runs while part of the queue is answered.
    std::size_t leastAnsweredBetween = askers.size();
    QTimer otherWork;
    QObject::connect(&otherWork, &QTimer::timeout, [&] {
        const auto answered =
            static_cast<std::size_t>(std::count_if(askers.begin(), askers.end(), heardShown));
        if (answered > 0 && answered < askers.size()) {
            leastAnsweredBetween = std::min(leastAnsweredBetween, answered);
        }
    });
    otherWork.start(0);
    EXPECT_TRUE(test::waitUntil([&] { return std::all_of(askers.begin(), askers.end(), heardShown); }));
    EXPECT_LT(leastAnsweredBetween, askers.size()) << "every start was answered within one turn";
    EXPECT_EQ(shown, 1);
}

// Starts one after another are each shown Settings, and the log says so about once a second, not
// once a start.
TEST_F(RunningInstanceChannelTest, startsOneAfterAnotherAreLoggedAboutOnceASecond) {
    int shown = 0;
    RunningInstanceChannel channel(folder(), [&] {
        ++shown;
        return true;
    });
    for (int i = 0; i < 50; ++i) {
        const FileDescriptor asker = connectToChannel(folder());
        ASSERT_TRUE(test::waitUntil([&] { return heardShown(asker); }));
    }
    EXPECT_EQ(shown, 50);
    const auto logged = std::count_if(log.records.begin(), log.records.end(), [](const LogRecord& record) {
        return record.message == "Korvane was started again: showing the Settings window.";
    });
    EXPECT_GE(logged, 1);
    EXPECT_LT(logged, 10) << "a line for each of 50 starts";
}

// A socket left by an instance that ended is replaced by the next one.
TEST_F(RunningInstanceChannelTest, aSocketLeftByAnEndedInstanceIsReplaced) {
    std::ofstream(folder() / RunningInstanceChannel::socketName) << "left behind";
    RunningInstanceChannel channel(folder(), [] { return true; });
    ASSERT_TRUE(channel.isListening());
    EXPECT_EQ(ask().answer, RunningInstanceChannel::Answer::shown);
}

// Each end believes only the user's own processes: the instance hears no other user's request, and
// a start does not take another user's listener for its instance.
TEST_F(RunningInstanceChannelTest, eachEndRefusesAnotherUsersPeer) {
    bool shown = false;
    const uid_t other = ::getuid() + 1;
    {
        RunningInstanceChannel channel(
            folder(), [&] { return shown = true; }, other);
        EXPECT_EQ(ask().answer, RunningInstanceChannel::Answer::unanswered);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(log.contains("Refused a request to show Settings from user " +
                                 std::to_string(::getuid()) + ", not this user."));
    }
    RunningInstanceChannel channel(folder(), [&] { return shown = true; });
    const RunningInstanceChannel::Reply reply = ask(other);
    EXPECT_EQ(reply.answer, RunningInstanceChannel::Answer::refused);
    EXPECT_NE(reply.problem.find("is held by user " + std::to_string(::getuid()) + ", not by user " +
                                 std::to_string(other)),
              std::string::npos)
        << reply.problem;
}

} // namespace
