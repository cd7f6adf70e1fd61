#include "RunningInstanceChannel.hpp"

#include "Foundation/FileDescriptor.hpp"
#include "Foundation/Logger.hpp"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace korvane {
namespace {

constexpr char shownReply = 'S';
// A showing is logged at most once a second: a script starting korvane in a loop would otherwise
// have it logged many times a second.
constexpr std::chrono::seconds loggedShowingsApart(1);

// Nothing when the path does not fit an address.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

std::optional<uid_t> peerUserOf(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}

} // namespace

RunningInstanceChannel::RunningInstanceChannel(const std::filesystem::path& runtimeFolder,
                                               std::function<bool()> showSettings, uid_t peerUser)
    : socketPath_(runtimeFolder / socketName), showSettings_(std::move(showSettings)), peerUser_(peerUser) {
    const auto address = addressOf(socketPath_);
    if (!address) {
        Logger::dock().error("Cannot listen for later starts of Korvane: the path %s is too long.",
                             socketPath_.string());
        return;
    }
    // The lock's holder owns the name: a socket left by an instance that ended is in the way.
    ::unlink(socketPath_.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // For the user only, whatever the folder allows; set before listening, so nobody connects first.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::chmod(socketPath_.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        Logger::dock().error("Cannot listen for later starts of Korvane at %s: %s.", socketPath_.string(),
                             std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    listener_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        // Answered on a later turn, so that the starts arriving until then share one showing.
        notifier_->setEnabled(false);
        QTimer::singleShot(0, notifier_.get(), [this] { answerWaitingConnections(); });
    });
}

RunningInstanceChannel::~RunningInstanceChannel() {
    close();
}

void RunningInstanceChannel::close() {
    if (listener_ < 0) {
        return;
    }
    notifier_.reset();
    ::close(listener_);
    listener_ = -1;
    ::unlink(socketPath_.c_str());
}

void RunningInstanceChannel::answerWaitingConnections() {
    // Every start waiting now, and every one arriving until none waits, gets the same one showing:
    // thousands of starts in a row must not have the window manager raise the window thousands of
    // times. Only so many are taken a turn, so that starts arriving without end (a script run
    // wild, another program of the user's) never keep the loop from the rest of its work; the
    // others wait for the next turn.
    constexpr int connectionsPerTurn = 64;
    for (int taken = 0; listener_ >= 0 && taken < connectionsPerTurn; ++taken) {
        const FileDescriptor connection(::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (connection.get() < 0) {
            backlogShown_.reset(); // none left waiting: the next start is a new one
            break;
        }
        const std::optional<uid_t> user = peerUserOf(connection.get());
        if (user != peerUser_) {
            Logger::dock().error("Refused a request to show Settings from user %ld, not this user.",
                                 user ? static_cast<long>(*user) : -1L);
            continue;
        }
        if (!backlogShown_) {
            backlogShown_ = showSettings_();
            const auto now = std::chrono::steady_clock::now();
            if (*backlogShown_ && (!lastLogged_ || now - *lastLogged_ >= loggedShowingsApart)) {
                lastLogged_ = now;
                Logger::dock().notice("Korvane was started again: showing the Settings window.");
            } else if (!*backlogShown_) {
                Logger::dock().info("A later start of Korvane asked for Settings before start-up finished.");
            }
        }
        if (*backlogShown_) {
            // The asker may have given up meanwhile: its answer is then lost, and nothing else.
            (void)::send(connection.get(), &shownReply, 1, MSG_NOSIGNAL);
        }
    }
    if (notifier_) {
        notifier_->setEnabled(true);
    }
}

RunningInstanceChannel::Reply
RunningInstanceChannel::askToShowSettings(const std::filesystem::path& runtimeFolder,
                                          std::chrono::milliseconds timeout, uid_t listenerUser) {
    const std::filesystem::path path = runtimeFolder / socketName;
    const auto address = addressOf(path);
    const FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || connection.get() < 0 ||
        ::connect(connection.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        return {Answer::unanswered, {}};
    }
    const std::optional<uid_t> user = peerUserOf(connection.get());
    if (user != listenerUser) {
        return {Answer::refused, path.string() + " is held by user " +
                                     (user ? std::to_string(*user) : std::string("unknown")) +
                                     ", not by user " + std::to_string(listenerUser)};
    }
    pollfd waiting{connection.get(), POLLIN, 0};
    char reply = 0;
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) == 1 &&
        ::recv(connection.get(), &reply, 1, 0) == 1 && reply == shownReply) {
        return {Answer::shown, {}};
    }
    return {Answer::unanswered, {}};
}

} // namespace korvane
