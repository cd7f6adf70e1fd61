/*
 * Starts a reader process, exchanges requests and answers with it over a socket pair, and kills it
 * in the end. start hands out a process once its ready frame has come; ask then sends one request
 * and takes, in this order, a file's stamp, the answer's header, the pixels and the file's bytes.
 * The waits of one exchange share one deadline. A failure leaves its reason in `problem` and may
 * leave the stream in the middle of a frame, and nothing here finds the start of the next one.
 */
#include "Platform/ImageReaderProcess.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

using imagereader::AnswerHeader;
using imagereader::FrameKind;
using imagereader::RequestHeader;
using imagereader::RequestKind;
using imagereader::Status;

bool namesAFile(const RequestHeader& request) {
    return static_cast<RequestKind>(request.kind) != RequestKind::decodeBytes;
}

// Whether `answer` is one that `request` can have.
bool isPossible(const RequestHeader& request, const AnswerHeader& answer, bool stamped,
                std::uint64_t maxFileBytes) {
    const auto kind = static_cast<RequestKind>(request.kind);
    const auto status = static_cast<Status>(answer.status);
    // For a request that names a file, the stamp has to come before the answer, unless the answer
    // is that there is no file.
    if (answer.retiring > 1 || answer.namedWidth < 0 || answer.namedHeight < 0 ||
        answer.fileBytes > maxFileBytes || (namesAFile(request) && status != Status::notAFile && !stamped)) {
        return false;
    }
    const bool nothingMore = answer.width == 0 && answer.height == 0 && answer.fileBytes == 0;
    const auto side = static_cast<std::int32_t>(request.side);
    switch (status) {
    case Status::done:
        if (kind == RequestKind::readBytes) {
            return answer.width == 0 && answer.height == 0;
        }
        // This bounds the memory that takeAnswer asks for: with a side of 256, at most 256 * 256 *
        // 4 = 262144 bytes of pixels.
        return answer.width >= 1 && answer.height >= 1 && answer.width <= side && answer.height <= side;
    case Status::notAFile:
        return namesAFile(request) && nothingMore;
    case Status::notAnImage:
    case Status::tooManyPixels:
        return kind != RequestKind::readBytes && nothingMore;
    case Status::tooLarge:
        return kind == RequestKind::decodeFile && nothingMore;
    case Status::refused:
        return request.refuseStamp == 1 && nothingMore;
    }
    // The status is a number cast from the wire, so it may match no case above; such an answer is
    // refused.
    return false;
}

// The end of a killed process, waited for where no caller waits.
void reapLater(pid_t pid) {
    // Starting a thread can throw, and the destructor, which calls this, must let no exception
    // out.
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the process stays a zombie until korvane ends, which is less harm
        // than waiting for it here.
    }
}

} // namespace

// Null with `problem` set when a step fails. A program that starts but sends no ready frame before
// `deadline` counts as not started.
std::unique_ptr<ImageReaderProcess> ImageReaderProcess::start(ChildLauncher& launcher,
                                                              const std::filesystem::path& program,
                                                              Clock::time_point deadline,
                                                              std::string& problem) {
    int ends[2];
    // Both ends close on exec: another program that inherited the reader's end would hold it open
    // and hide the reader's end from recv.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    // korvane's copy of the reader's end is closed whether or not the launch worked, for the same
    // reason.
    const ChildLauncher::Launched launched = launcher.launch(program, ends[1]);
    ::close(ends[1]);
    if (launched.pid < 0) {
        ::close(ends[0]);
        problem = "cannot start " + program.string() + ": " + std::strerror(launched.error);
        return nullptr;
    }
    // From here on the destructor kills the process and closes the socket, so the returns below
    // clean up nothing themselves.
    std::unique_ptr<ImageReaderProcess> process(new ImageReaderProcess(launched.pid, ends[0]));
    // Only korvane's end waits without blocking: the reader reads and writes as it pleases.
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    FrameKind said{};
    if (!process->receive(said, deadline, problem)) {
        problem = "the reader did not start: " + problem;
        return nullptr;
    }
    if (said != FrameKind::ready) {
        problem = "the reader did not start: it said something else first";
        return nullptr;
    }
    return process;
}

// The kill comes before the reaping, since the number of a reaped process may already belong to
// another. SIGKILL cannot be caught, so the wait does not depend on the reader.
ImageReaderProcess::~ImageReaderProcess() {
    ::kill(pid_, SIGKILL);
    reapLater(pid_);
    ::close(socket_);
}

// Looks without waiting. Bytes left unread or a closed socket make poll return 1, and so the
// result false, as does a poll that fails.
bool ImageReaderProcess::isWaiting() const {
    pollfd watched{socket_, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 0;
}

ImageReaderProcess::Exchange ImageReaderProcess::ask(const RequestHeader& header, std::string_view payload,
                                                     std::uint64_t maxFileBytes, Clock::time_point deadline) {
    Exchange exchange;
    std::string request;
    imagereader::append(request, header);
    request.append(payload);
    // The result of takeAnswer is not needed: the reason of a failure is in `exchange.problem`,
    // and a stamp that came before it stays in `exchange`.
    if (send(request, deadline, exchange.problem)) {
        takeAnswer(header, maxFileBytes, deadline, exchange);
    }
    return exchange;
}

bool ImageReaderProcess::takeAnswer(const RequestHeader& header, std::uint64_t maxFileBytes,
                                    Clock::time_point deadline, Exchange& exchange) const {
    FrameKind kind{};
    if (!receive(kind, deadline, exchange.problem)) {
        return false;
    }
    // A stamp sent for a request that names no file is not taken here and fails the check for an
    // answer below.
    if (kind == FrameKind::stamp && namesAFile(header)) {
        imagereader::FileStamp stamp;
        if (!receive(stamp, deadline, exchange.problem)) {
            return false;
        }
        // Kept at once: a file that breaches after it told its stamp is remembered by it.
        exchange.stamp = stamp;
        if (!receive(kind, deadline, exchange.problem)) {
            return false;
        }
    }
    if (kind != FrameKind::answer || !receive(exchange.answer, deadline, exchange.problem)) {
        // The problem is still empty when a frame came but was of the wrong kind; otherwise the
        // reason from receive is kept.
        exchange.problem = exchange.problem.empty() ? "a broken answer" : exchange.problem;
        return false;
    }
    const AnswerHeader& answer = exchange.answer;
    // Checked before anything is allocated, as the sizes below are the reader's own numbers.
    if (!isPossible(header, answer, exchange.stamp.has_value(), maxFileBytes)) {
        exchange.problem = "a broken answer";
        return false;
    }
    if (answer.width > 0) {
        exchange.image = QImage(answer.width, answer.height, QImage::Format_ARGB32);
        if (exchange.image.isNull()) {
            exchange.problem = "no memory for the image";
            return false;
        }
        // Rows of four-byte pixels are never padded: the image's bytes are one run, as sent.
        if (!receive(reinterpret_cast<char*>(exchange.image.bits()),
                     static_cast<std::size_t>(exchange.image.sizeInBytes()), deadline, exchange.problem)) {
            return false;
        }
    }
    // At most `maxFileBytes`, by isPossible. With no bytes to come, receive returns true without
    // touching the socket.
    exchange.fileBytes.resize(static_cast<std::size_t>(answer.fileBytes));
    return receive(exchange.fileBytes.data(), exchange.fileBytes.size(), deadline, exchange.problem);
}

bool ImageReaderProcess::send(std::string_view bytes, Clock::time_point deadline,
                              std::string& problem) const {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a reader that has ended would raise SIGPIPE, which by
        // default ends korvane. A call may take just part of the bytes, and the loop sends the
        // rest.
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (errno == EPIPE || errno == ECONNRESET) {
            problem = "the reader ended";
            return false;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            problem = std::strerror(errno);
            return false;
        } else if (!waitFor(POLLOUT, deadline, problem)) {
            return false;
        }
    }
    return true;
}

bool ImageReaderProcess::receive(char* bytes, std::size_t count, Clock::time_point deadline,
                                 std::string& problem) const {
    while (count > 0) {
        const ssize_t got = ::recv(socket_, bytes, count, 0);
        if (got > 0) {
            bytes += got;
            // Zero from recv means that the other end closed, since `count` is above zero in the
            // loop.
            count -= static_cast<std::size_t>(got);
        } else if (got == 0 || errno == ECONNRESET) {
            problem = "the reader ended";
            return false;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            problem = std::strerror(errno);
            return false;
        } else if (!waitFor(POLLIN, deadline, problem)) {
            return false;
        }
    }
    return true;
}

// True means try again, not that the socket is ready: a poll that timed out or was interrupted
// returns true too, and if the next try would still block, the deadline is checked here anew.
bool ImageReaderProcess::waitFor(short events, Clock::time_point deadline, std::string& problem) const {
    // Rounded up, so that 0.4 ms left waits 1 ms; rounded down it would be 0 and count as too
    // late.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        problem = "no answer in time";
        return false;
    }
    pollfd watched{socket_, events, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        problem = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace korvane
