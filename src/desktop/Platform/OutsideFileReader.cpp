/*
 * Turns each public call into a request to the reader process, and the answer into an Outcome.
 * Files go through askAboutFile() and bytes through decodeBytes(), which both look at the
 * remembered breaches first; what they do not settle goes to ask(), which keeps one process across
 * requests and replaces it when needed. The public methods take mutex_, which guards the process
 * and the breaches, and the private ones rely on it being held.
 */
#include "Platform/OutsideFileReader.hpp"

#include "Platform/Image.hpp"

#include <algorithm>

namespace korvane {
namespace {

using Exchange = ImageReaderProcess::Exchange;
using imagereader::RequestHeader;
using imagereader::RequestKind;
using imagereader::Status;

static_assert(imagereader::maxPixelCount == Images::maxPixelCount,
              "the reader bounds images as korvane does");

RequestHeader request(RequestKind kind) {
    RequestHeader header;
    header.kind = static_cast<std::uint32_t>(kind);
    return header;
}

// Clamped before the cast, as a negative side would turn into a huge unsigned one: -1 is asked as
// 1, not as 4294967295.
std::uint32_t clampedSide(int side) {
    return static_cast<std::uint32_t>(std::clamp<int>(side, 1, static_cast<int>(imagereader::maxSide)));
}

// An answer given without asking the process; its empty `problem` leaves the outcome to the
// status.
Exchange answered(Status status) {
    Exchange exchange;
    exchange.answer.status = static_cast<std::uint32_t>(status);
    return exchange;
}

// `problem` must not be empty, since outcomeOf() knows a failed exchange by it alone.
Exchange refused(std::string problem) {
    Exchange exchange;
    exchange.problem = std::move(problem);
    return exchange;
}

OutsideFileReader::Outcome outcomeOf(const Exchange& exchange, std::string& problem) {
    using Outcome = OutsideFileReader::Outcome;
    if (!exchange.problem.empty()) {
        problem = exchange.problem;
        return Outcome::beyondLimits;
    }
    switch (static_cast<Status>(exchange.answer.status)) {
    case Status::done:
        return Outcome::done;
    case Status::notAFile:
        return Outcome::notAFile;
    case Status::notAnImage:
        return Outcome::notAnImage;
    case Status::tooManyPixels:
        return Outcome::tooManyPixels;
    case Status::tooLarge:
        problem = "an image file of more than " + std::to_string(imagereader::maxImageBytes) + " bytes";
        return Outcome::beyondLimits;
    case Status::refused:
        // A status outside the enumerators leaves the switch too, and so counts as beyondLimits,
        // not as done.
        break;
    }
    problem = "the file breached the reader's limits before, and has not changed since";
    return Outcome::beyondLimits;
}

OutsideFileReader::ImageRead imageRead(Exchange exchange) {
    OutsideFileReader::ImageRead read;
    read.outcome = outcomeOf(exchange, read.problem);
    read.image = std::move(exchange.image);
    // Unless both sides are known, `named` stays the invalid size QSize starts with.
    if (exchange.answer.namedWidth > 0 && exchange.answer.namedHeight > 0) {
        read.named = QSize(exchange.answer.namedWidth, exchange.answer.namedHeight);
    }
    read.bytes = std::move(exchange.fileBytes);
    return read;
}

} // namespace

OutsideFileReader::OutsideFileReader(std::filesystem::path program) : program_(std::move(program)) {}

OutsideFileReader::~OutsideFileReader() = default;

OutsideFileReader::BytesRead OutsideFileReader::readBytes(const std::filesystem::path& file,
                                                          std::size_t maxBytes) {
    RequestHeader header = request(RequestKind::readBytes);
    header.maxBytes = std::min(maxBytes, maxReadBytes);
    const std::lock_guard lock(mutex_);
    // The bound sent to the process is also the most that is accepted back.
    Exchange exchange = askAboutFile(header, file, header.maxBytes);
    BytesRead read;
    read.outcome = outcomeOf(exchange, read.problem);
    read.bytes = std::move(exchange.fileBytes);
    return read;
}

OutsideFileReader::ImageRead OutsideFileReader::decodeFile(const std::filesystem::path& file, int side,
                                                           bool withBytes) {
    RequestHeader header = request(RequestKind::decodeFile);
    header.side = clampedSide(side);
    header.withBytes = withBytes ? 1 : 0;
    const std::lock_guard lock(mutex_);
    return imageRead(askAboutFile(header, file, withBytes ? maxImageBytes : 0));
}

OutsideFileReader::ImageRead OutsideFileReader::decodeBytes(std::string_view bytes, int side) {
    if (bytes.empty()) {
        return imageRead(answered(Status::notAnImage));
    }
    if (bytes.size() > maxImageBytes) {
        return imageRead(refused("an image of more than " + std::to_string(maxImageBytes) + " bytes"));
    }
    RequestHeader header = request(RequestKind::decodeBytes);
    header.side = clampedSide(side);
    header.payloadSize = bytes.size();
    // Digested before the lock is taken, so that hashing a large image holds up no other caller.
    const QByteArray digest = RememberedBreaches::digest(bytes);
    const std::lock_guard lock(mutex_);
    if (breaches_.bytesRefused(digest)) {
        return imageRead(refused("the same bytes breached the reader's limits before"));
    }
    bool breached = false;
    Exchange exchange = ask(header, bytes, 0, breached);
    // A process that did not start leaves `breached` false, so the same bytes are tried again next
    // time.
    if (breached) {
        breaches_.bytesBreached(digest);
    }
    return imageRead(std::move(exchange));
}

Exchange OutsideFileReader::askAboutFile(RequestHeader header, const std::filesystem::path& file,
                                         std::uint64_t maxFileBytes) {
    const std::string& path = file.native();
    if (path.empty() || path.size() > imagereader::maxPathBytes) {
        return answered(Status::notAFile);
    }
    if (breaches_.refusedUnstamped(file, RememberedBreaches::Clock::now())) {
        return refused("the file's file system did not answer its opening before");
    }
    // With the stamp of the earlier breach sent along, the process can answer `refused` for an
    // unchanged file, while a changed one gets a new try.
    if (const auto stamp = breaches_.breachedStamp(file)) {
        header.refuseStamp = 1;
        header.refused = *stamp;
    }
    header.payloadSize = path.size();
    bool breached = false;
    Exchange exchange = ask(header, path, maxFileBytes, breached);
    if (breached) {
        // The stamp is empty when the process did not tell it before the breach.
        breaches_.fileBreached(file, exchange.stamp, RememberedBreaches::Clock::now());
    }
    return exchange;
}

Exchange OutsideFileReader::ask(const RequestHeader& header, std::string_view payload,
                                std::uint64_t maxFileBytes, bool& breached) {
    using Clock = ImageReaderProcess::Clock;
    breached = false;
    // A process that ended between requests (killed from outside) is replaced before it is asked.
    if (process_ && !process_->isWaiting()) {
        process_.reset();
    }
    if (!process_) {
        std::string problem;
        process_ = ImageReaderProcess::start(launcher_, program_, Clock::now() + startDeadline, problem);
        if (!process_) {
            return refused(problem);
        }
    }
    // The request's time starts only now, so a slow start takes nothing from it; a call that holds
    // the lock may thus block for about 10 + 2 seconds.
    Exchange exchange = process_->ask(header, payload, maxFileBytes, Clock::now() + requestDeadline);
    breached = !exchange.problem.empty();
    // After a breach the rest of an answer could still arrive and be taken for the next one's. A
    // retiring process has answered in full, so its exchange is returned as it is and only the
    // next request needs a new process.
    if (breached || exchange.answer.retiring == 1) {
        process_.reset();
    }
    return exchange;
}

} // namespace korvane
