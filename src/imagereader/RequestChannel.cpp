/*
 * Moves fixed records, and the bytes they count, over the reader's standard input and output. A
 * request is taken as a header, then a payload of the size that header gives; an answer goes out
 * as its header, then pixels, then file bytes. No position within a frame is kept, so after a
 * failure midway the stream cannot be picked up again.
 */
#include "RequestChannel.hpp"

#include <cerrno>
#include <unistd.h>

namespace korvane::imagereader {

std::optional<Request> RequestChannel::next() const {
    char header[sizeof(RequestHeader)];
    if (!readExactly(header, sizeof header)) {
        return std::nullopt;
    }
    Request request{recordAt<RequestHeader>(header), {}};
    // Checked before the payload's size is used: the resize below then asks for at most
    // maxImageBytes, whatever the header says.
    if (!isWellFormed(request.header)) {
        return std::nullopt;
    }
    request.payload.resize(static_cast<std::size_t>(request.header.payloadSize));
    if (!readExactly(request.payload.data(), request.payload.size())) {
        return std::nullopt;
    }
    return request;
}

bool RequestChannel::sayReady() const {
    std::string frame;
    append(frame, FrameKind::ready);
    return writeAll(frame);
}

bool RequestChannel::sayStamp(const FileStamp& stamp) const {
    std::string frame;
    append(frame, FrameKind::stamp);
    append(frame, stamp);
    return writeAll(frame);
}

bool RequestChannel::answer(Status status, const QSize& named, const QImage& image,
                            std::string_view fileBytes, bool retiring) const {
    AnswerHeader header;
    header.status = static_cast<std::uint32_t>(status);
    header.retiring = retiring ? 1 : 0;
    // A default QSize is -1 × -1, so an answer without a named size sends 0 × 0.
    header.namedWidth = std::max(named.width(), 0);
    header.namedHeight = std::max(named.height(), 0);
    header.width = image.width();
    header.height = image.height();
    header.fileBytes = fileBytes.size();
    std::string frame;
    append(frame, FrameKind::answer);
    append(frame, header);
    // Rows of four-byte pixels are never padded, so the pixels are one run of bytes.
    return writeAll(frame) &&
           writeAll({reinterpret_cast<const char*>(image.constBits()),
                     static_cast<std::size_t>(image.sizeInBytes())}) &&
           writeAll(fileBytes);
}

bool RequestChannel::readExactly(char* bytes, std::size_t count) const {
    while (count > 0) {
        const ssize_t got = ::read(STDIN_FILENO, bytes, count);
        // An end of input midway is a failure too. An interrupted read (EINTR) passes both tests
        // and is tried again.
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return false;
        }
        if (got > 0) {
            bytes += got;
            count -= static_cast<std::size_t>(got);
        }
    }
    return true;
}

bool RequestChannel::writeAll(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) {
            return false;
        }
        // A write may take only part of the bytes; the next turn sends the rest.
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    return true;
}

} // namespace korvane::imagereader
