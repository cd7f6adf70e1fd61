#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// What korvane and its reader process (korvane-imagereader) say to each other over the one stream
// socket between them: the child's standard input and output. Both ends are built together and run
// on the same machine, so each frame is a fixed record in the machine's own byte order, followed by
// the bytes it counts. Every count is bounded here and checked by the side that reads it: a frame
// out of bounds ends the exchange (the child exits; korvane kills the child).
//
// The child says `ready` once it has started. Then, for each request, it says `stamp` once it has
// opened a named file and found it a regular file, and `answer` last.
namespace korvane::imagereader {

// The most pixels an image may have, by its header or as decoded: 4096 × 4096, whose four-byte
// pixels fill 64 MiB. Equal to the core's Images::maxPixelCount.
inline constexpr double maxPixelCount = 4096.0 * 4096.0;
// The longest side an answer's image may be asked for: no icon is drawn larger.
inline constexpr std::uint32_t maxSide = 4096;
// The most bytes of an image file read for decoding, and of image bytes sent in a request: far past
// any icon, small enough to hold twice in memory.
inline constexpr std::uint64_t maxImageBytes = 32u << 20;
// The most bytes a plain read may ask for.
inline constexpr std::uint64_t maxReadBytes = 32u << 20;
// The longest path a request may name, as the kernel's PATH_MAX.
inline constexpr std::uint64_t maxPathBytes = 4096;

enum class RequestKind : std::uint32_t {
    // The first `maxBytes` bytes of the file the payload names.
    readBytes = 1,
    // The image in the file the payload names, at most `side` pixels on its longest side.
    decodeFile = 2,
    // The image in the payload's bytes, at most `side` pixels on its longest side.
    decodeBytes = 3,
};

// A file as it was when opened: what korvane remembers a file by when it breached the limits.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

struct RequestHeader {
    std::uint32_t kind = 0;
    std::uint32_t side = 0;
    // readBytes: how many bytes at most.
    std::uint64_t maxBytes = 0;
    // decodeFile: hand back the file's bytes beside the image (1) or not (0).
    std::uint32_t withBytes = 0;
    // readBytes and decodeFile: 1 when a file stamped `refused` is not to be read (it breached the
    // limits before, as it was then), 0 otherwise.
    std::uint32_t refuseStamp = 0;
    FileStamp refused;
    // The bytes that follow: the path, or the image.
    std::uint64_t payloadSize = 0;
};

enum class FrameKind : std::uint32_t { ready = 1, stamp = 2, answer = 3 };

enum class Status : std::uint32_t {
    done = 0,
    // Not a regular file: a folder, FIFO, device or socket; or no file at all.
    notAFile = 1,
    notAnImage = 2,
    // Past maxPixelCount, by its header or as decoded.
    tooManyPixels = 3,
    // An image file of more than maxImageBytes.
    tooLarge = 4,
    // Stamped as the request's refused stamp: not read.
    refused = 5,
};

// Followed by width × height pixels, four bytes each, ARGB32 with straight alpha (Qt's
// Format_ARGB32: a half-transparent pixel keeps its colour exactly), rows top to bottom with no
// padding; then `fileBytes` bytes of the file.
struct AnswerHeader {
    std::uint32_t status = 0;
    // 1 when the child ends after this answer (it has used most of its processor time).
    std::uint32_t retiring = 0;
    // The size the image's header named.
    std::int32_t namedWidth = 0;
    std::int32_t namedHeight = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t fileBytes = 0;
};

// Every record above is sent as its bytes: no pointer, no padding.
template <class Record> void append(std::string& out, const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record> && std::has_unique_object_representations_v<Record>);
    out.append(reinterpret_cast<const char*>(&record), sizeof record);
}

template <class Record> Record recordAt(const char* bytes) {
    static_assert(std::is_trivially_copyable_v<Record> && std::has_unique_object_representations_v<Record>);
    Record record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

// The most payload bytes a request of `kind` may carry; 0 for no such kind.
constexpr std::uint64_t maxPayload(std::uint32_t kind) {
    switch (static_cast<RequestKind>(kind)) {
    case RequestKind::readBytes:
    case RequestKind::decodeFile:
        return maxPathBytes;
    case RequestKind::decodeBytes:
        return maxImageBytes;
    }
    return 0;
}

// Whether a request header is within every bound, payload aside.
constexpr bool isWellFormed(const RequestHeader& header) {
    const auto kind = static_cast<RequestKind>(header.kind);
    const bool decodes = kind == RequestKind::decodeFile || kind == RequestKind::decodeBytes;
    return header.payloadSize > 0 && header.payloadSize <= maxPayload(header.kind) &&
           (!decodes || (header.side >= 1 && header.side <= maxSide)) &&
           (kind != RequestKind::readBytes || header.maxBytes <= maxReadBytes) && header.withBytes <= 1 &&
           header.refuseStamp <= 1;
}

} // namespace korvane::imagereader
