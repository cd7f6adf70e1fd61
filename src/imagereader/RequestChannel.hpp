#pragma once

#include "ImageReaderWire.hpp"

#include <QImage>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::imagereader {

struct Request {
    RequestHeader header;
    std::string payload;
};

// The reader's end of its socket to korvane: requests in on standard input, frames out on standard
// output. Reads and writes block: korvane bounds the time, and kills the reader past it.
class RequestChannel {
public:
    // The next request; nullopt at the end of the input, or on a request out of bounds, after
    // which the reader ends.
    std::optional<Request> next() const;
    // Each false when korvane is gone.
    bool sayReady() const;
    bool sayStamp(const FileStamp& stamp) const;
    // `image` with Status::done only; `fileBytes` may be empty.
    bool answer(Status status, const QSize& named, const QImage& image, std::string_view fileBytes,
                bool retiring) const;

private:
    bool readExactly(char* bytes, std::size_t count) const;
    bool writeAll(std::string_view bytes) const;
};

} // namespace korvane::imagereader
