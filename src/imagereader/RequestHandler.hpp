#pragma once

#include "OutsideFile.hpp"
#include "RequestChannel.hpp"

#include <optional>

namespace korvane::imagereader {

// Carries out one request at a time and answers it on the channel.
class RequestHandler {
public:
    explicit RequestHandler(const RequestChannel& channel) : channel_(channel) {}

    // False when korvane is gone. With `retiring`, the answer says that the reader ends after it.
    bool handle(const Request& request, bool retiring);

private:
    bool readBytes(const Request& request) const;
    bool decodeFile(const Request& request) const;
    bool decodeBytes(const Request& request) const;
    // The named file, open, its stamp told; nullopt once answered (no file, or refused). Sets
    // `gone` when korvane went meanwhile.
    std::optional<OutsideFile> openRequested(const Request& request, bool& gone) const;
    bool answer(Status status, const QSize& named = {}, const QImage& image = {},
                std::string_view fileBytes = {}) const;

    const RequestChannel& channel_;
    bool retiring_ = false;
};

} // namespace korvane::imagereader
