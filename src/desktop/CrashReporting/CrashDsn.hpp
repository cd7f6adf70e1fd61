#pragma once

#include <optional>
#include <string>

namespace korvane {

// A DSN of the error-tracking service, "{scheme}://{public key}@{host}[:port][/path]/{project}",
// and what it gives: where envelopes go and how the client identifies itself.
struct CrashDsn {
    std::string text;
    std::string scheme;
    std::string publicKey;
    std::string hostAndPort;
    std::string pathPrefix;
    std::string projectId;

    // nullopt for anything but http or https with a key, a host and a numeric project.
    static std::optional<CrashDsn> parse(const std::string& text);

    // "{scheme}://{host}[:port][/path]/api/{project}/envelope/".
    std::string envelopeUrl() const;
    // The value of the "X-Sentry-Auth" header for this key and client.
    std::string authHeader(const std::string& clientName) const;
};

} // namespace korvane
