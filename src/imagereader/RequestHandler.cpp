/*
 * Turns a request into one answer. Requests that name a file go through openRequested, which sends
 * the file's stamp before any byte is read; image bytes sent in the request are decoded directly.
 * The bool handed back tells whether the reader can go on, not whether the request succeeded: that
 * travels in the answer as its Status.
 */
#include "RequestHandler.hpp"

#include "DecodedIcon.hpp"
#include "OutsideFile.hpp"

#include <cstring>

namespace korvane::imagereader {

bool RequestHandler::handle(const Request& request, bool retiring) {
    retiring_ = retiring;
    switch (static_cast<RequestKind>(request.header.kind)) {
    case RequestKind::readBytes:
        return readBytes(request);
    case RequestKind::decodeFile:
        return decodeFile(request);
    case RequestKind::decodeBytes:
        return decodeBytes(request);
    }
    // Not reached through RequestChannel::next(): maxPayload gives 0 for an unknown kind, and an
    // empty payload is refused.
    return false;
}

bool RequestHandler::readBytes(const Request& request) const {
    bool gone = false;
    const auto file = openRequested(request, gone);
    if (!file) {
        // openRequested has already answered or found korvane gone, so nothing more may be sent
        // for this request.
        return !gone;
    }
    const auto bytes = file->read(request.header.maxBytes);
    if (!bytes) {
        return answer(Status::notAFile);
    }
    return answer(Status::done, {}, {}, *bytes);
}

bool RequestHandler::decodeFile(const Request& request) const {
    bool gone = false;
    const auto file = openRequested(request, gone);
    if (!file) {
        return !gone;
    }
    // One byte past the bound tells a file beyond it.
    const auto bytes = file->read(maxImageBytes + 1);
    if (!bytes) {
        return answer(Status::notAFile);
    }
    // A file of exactly 33554432 bytes passes; one byte more and it is refused undecoded.
    if (bytes->size() > maxImageBytes) {
        return answer(Status::tooLarge);
    }
    // fromRawData copies nothing, so `bytes` must outlive the decoding.
    const DecodedIcon icon =
        decodeIcon(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())),
                   static_cast<int>(request.header.side));
    const bool handBack = icon.status == Status::done && request.header.withBytes == 1;
    return answer(icon.status, icon.named, icon.image, handBack ? *bytes : std::string_view());
}

bool RequestHandler::decodeBytes(const Request& request) const {
    const DecodedIcon icon = decodeIcon(
        QByteArray::fromRawData(request.payload.data(), static_cast<qsizetype>(request.payload.size())),
        static_cast<int>(request.header.side));
    return answer(icon.status, icon.named, icon.image);
}

std::optional<OutsideFile> RequestHandler::openRequested(const Request& request, bool& gone) const {
    // A path with a NUL in it names no file: the kernel would read a shorter one.
    if (std::memchr(request.payload.data(), '\0', request.payload.size()) != nullptr) {
        gone = !answer(Status::notAFile);
        return std::nullopt;
    }
    auto file = OutsideFile::open(request.payload.c_str());
    if (!file) {
        gone = !answer(Status::notAFile);
        return std::nullopt;
    }
    // Sent before the reading: should a limit end the process while it decodes, the stamp is
    // already on its way.
    if (!channel_.sayStamp(file->stamp())) {
        gone = true;
        return std::nullopt;
    }
    // Size and both parts of the modification time must match; a file that differs in one of them
    // is read again.
    if (request.header.refuseStamp == 1 && file->stamp() == request.header.refused) {
        gone = !answer(Status::refused);
        return std::nullopt;
    }
    return file;
}

bool RequestHandler::answer(Status status, const QSize& named, const QImage& image,
                            std::string_view fileBytes) const {
    return channel_.answer(status, named, image, fileBytes, retiring_);
}

} // namespace korvane::imagereader
