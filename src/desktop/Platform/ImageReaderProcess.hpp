#pragma once

#include "ImageReaderWire.hpp"
#include "Platform/ChildLauncher.hpp"

#include <QImage>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// One running reader process (korvane-imagereader) and korvane's end of the socket to it. Every
// wait on it is bounded by a deadline; past it, or on anything out of bounds, the caller drops the
// process, which kills it.
class ImageReaderProcess {
public:
    using Clock = std::chrono::steady_clock;

    // `program` started through `launcher`, once it has said it is ready; nullptr when it did not
    // start or say so by `deadline`, and `problem` says why.
    static std::unique_ptr<ImageReaderProcess> start(ChildLauncher& launcher,
                                                     const std::filesystem::path& program,
                                                     Clock::time_point deadline, std::string& problem);
    ImageReaderProcess(const ImageReaderProcess&) = delete;
    ImageReaderProcess& operator=(const ImageReaderProcess&) = delete;
    // Kills the process and leaves its reaping to a thread of its own: a process held in the
    // kernel by a read that ignores signals ends only when the read is answered, if ever.
    ~ImageReaderProcess();

    // What came back for one request.
    struct Exchange {
        // The file's stamp, when the request named a regular file and the process told it.
        std::optional<imagereader::FileStamp> stamp;
        imagereader::AnswerHeader answer;
        QImage image;
        std::string fileBytes;
        // Empty when the answer came whole and within its bounds by the deadline; else why not,
        // and the process is of no further use.
        std::string problem;
    };
    // Whether it waits for a request, as it should between requests: false once it has ended (or
    // said anything unasked), which is no request's fault.
    bool isWaiting() const;
    // Sends the request and takes the answer, which may carry at most `maxFileBytes` of the file.
    Exchange ask(const imagereader::RequestHeader& header, std::string_view payload,
                 std::uint64_t maxFileBytes, Clock::time_point deadline);

private:
    ImageReaderProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
    bool send(std::string_view bytes, Clock::time_point deadline, std::string& problem) const;
    bool receive(char* bytes, std::size_t count, Clock::time_point deadline, std::string& problem) const;
    template <class Record>
    bool receive(Record& record, Clock::time_point deadline, std::string& problem) const {
        char bytes[sizeof(Record)];
        if (!receive(bytes, sizeof bytes, deadline, problem)) {
            return false;
        }
        record = imagereader::recordAt<Record>(bytes);
        return true;
    }
    bool takeAnswer(const imagereader::RequestHeader& header, std::uint64_t maxFileBytes,
                    Clock::time_point deadline, Exchange& exchange) const;
    // Waits until the socket can be read (`events` POLLIN) or written (POLLOUT), at most until `deadline`.
    bool waitFor(short events, Clock::time_point deadline, std::string& problem) const;

    pid_t pid_;
    int socket_;
};

} // namespace korvane
