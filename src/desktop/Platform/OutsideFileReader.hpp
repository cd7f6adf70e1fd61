#pragma once

#include "Platform/ChildLauncher.hpp"
#include "Platform/ImageReaderProcess.hpp"
#include "Platform/RememberedBreaches.hpp"

#include <QImage>
#include <QSize>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace korvane {

// korvane's one way to read a file it does not own and to decode an image from outside: through
// its reader process (korvane-imagereader), which runs under limits of address space and processor
// time. A read that never answers (a FIFO, a file system that stops answering) or an image that
// asks too much ends that process, not korvane; the request answers `beyondLimits`, and the next
// one starts a new process.
//
// Every call BLOCKS its thread until the answer comes or its deadline passes: call it from worker
// threads only, never from the main thread. Calls from several threads are taken one at a time.
// Hold it by shared_ptr, so that a worker left running keeps it alive. Nothing is logged: each
// answer says what happened, for the caller to log on its own thread.
class OutsideFileReader {
public:
    enum class Outcome {
        done,
        // No regular file there (a folder, FIFO, device or socket, or nothing), or it could not be read.
        notAFile,
        notAnImage,
        // The image has more than Images::maxPixelCount pixels, by its header or as decoded.
        tooManyPixels,
        // The reader gave no answer within its limits: it was killed (or did not start), or the same
        // file or bytes breached them before. Also an image file of more than maxImageBytes.
        beyondLimits,
    };
    struct BytesRead {
        Outcome outcome = Outcome::beyondLimits;
        std::string bytes;
        // With beyondLimits: what happened, for the log.
        std::string problem;
    };
    struct ImageRead {
        Outcome outcome = Outcome::beyondLimits;
        // With done: ARGB32 (straight alpha), at most `side` pixels on its longest side.
        QImage image;
        // The pixel size the image's header named (also with tooManyPixels).
        QSize named;
        // With done, when asked for: the file's bytes.
        std::string bytes;
        // With beyondLimits: what happened, for the log.
        std::string problem;
    };

    // How long one request may take from its sending to the end of its answer: a large icon
    // decodes in a few tenths of a second on a busy machine, and a worker waits no longer than that.
    static constexpr std::chrono::seconds requestDeadline{2};
    // How long a new reader process may take to start (Qt with its image plugins): tens of
    // milliseconds when quiet, far more on a loaded machine. A start past it breaches nothing of the
    // request's, so nothing is remembered.
    static constexpr std::chrono::seconds startDeadline{10};
    // The most bytes an image file or image bytes may have.
    static constexpr std::size_t maxImageBytes = imagereader::maxImageBytes;
    // The most bytes a plain read gives.
    static constexpr std::size_t maxReadBytes = imagereader::maxReadBytes;

    // `program`: the reader's executable; started on first use.
    explicit OutsideFileReader(std::filesystem::path program);
    OutsideFileReader(const OutsideFileReader&) = delete;
    OutsideFileReader& operator=(const OutsideFileReader&) = delete;
    // Kills the reader process, never waiting for it.
    ~OutsideFileReader();

    // The first `maxBytes` (at most maxReadBytes) bytes of `file`, fewer when it ends before.
    BytesRead readBytes(const std::filesystem::path& file, std::size_t maxBytes);
    // The image in `file`, at most `side` pixels on its longest side; with `withBytes`, the file's
    // bytes too.
    ImageRead decodeFile(const std::filesystem::path& file, int side, bool withBytes = false);
    // The image `bytes` hold, at most `side` pixels on its longest side.
    ImageRead decodeBytes(std::string_view bytes, int side);

private:
    // One request to the reader, starting one when none runs. On a breach (`breached` set) the
    // process is dropped; one that could not start breaches nothing.
    ImageReaderProcess::Exchange ask(const imagereader::RequestHeader& header, std::string_view payload,
                                     std::uint64_t maxFileBytes, bool& breached);
    // A request naming `file`, refused at once or sent with the stamp it breached with.
    ImageReaderProcess::Exchange askAboutFile(imagereader::RequestHeader header,
                                              const std::filesystem::path& file, std::uint64_t maxFileBytes);

    const std::filesystem::path program_;
    std::mutex mutex_;
    RememberedBreaches breaches_;
    // Declared before the process, so that the process is killed before the launcher's thread ends.
    ChildLauncher launcher_;
    std::unique_ptr<ImageReaderProcess> process_;
};

} // namespace korvane
