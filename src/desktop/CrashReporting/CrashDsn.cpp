/*
 * Splits a DSN into its parts and joins them again into the address and the header value a client
 * posts with. parse() cuts the text from left to right at fixed marks and only then checks the
 * pieces, in one condition, so nothing half-checked is returned. envelopeUrl() and authHeader()
 * check and escape nothing themselves: they rely on parse() having filled the fields.
 */
#include "CrashReporting/CrashDsn.hpp"

#include <algorithm>
#include <cctype>

namespace korvane {
namespace {

// The lambda takes an unsigned char because std::isdigit is undefined for the negative values a
// plain char can hold.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Host names and ports only: anything that could smuggle another host, a query or a path into the
// address the client posts to is refused.
bool plainHost(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

} // namespace

std::optional<CrashDsn> CrashDsn::parse(const std::string& text) {
    CrashDsn dsn;
    dsn.text = text;
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) {
        return std::nullopt;
    }
    dsn.scheme = text.substr(0, schemeEnd);
    if (dsn.scheme != "http" && dsn.scheme != "https") {
        return std::nullopt;
    }
    const std::string rest = text.substr(schemeEnd + 3);
    const auto at = rest.find('@');
    const auto slash = rest.find('/');
    // An '@' behind the first slash belongs to the path, so there is no key.
    if (at == std::string::npos || slash == std::string::npos || at > slash) {
        return std::nullopt;
    }
    // "key" or the legacy "key:secret"; only the key is sent.
    dsn.publicKey = rest.substr(0, std::min(at, rest.find(':')));
    dsn.hostAndPort = rest.substr(at + 1, slash - at - 1);
    const std::string path = rest.substr(slash);
    const auto lastSlash = path.find_last_of('/');
    // For "/42" the prefix is empty, so envelopeUrl() gives no doubled slash before "api".
    dsn.pathPrefix = path.substr(0, lastSlash);
    dsn.projectId = path.substr(lastSlash + 1);
    const bool keyIsPlain = std::all_of(dsn.publicKey.begin(), dsn.publicKey.end(),
                                        [](unsigned char c) { return std::isalnum(c); });
    const bool prefixIsPlain = std::all_of(dsn.pathPrefix.begin(), dsn.pathPrefix.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.';
    });
    // std::all_of is true for an empty string: right for the prefix, but the key needs its own
    // test.
    if (dsn.publicKey.empty() || !keyIsPlain || !plainHost(dsn.hostAndPort) || !prefixIsPlain ||
        !allDigits(dsn.projectId)) {
        return std::nullopt;
    }
    return dsn;
}

std::string CrashDsn::envelopeUrl() const {
    return scheme + "://" + hostAndPort + pathPrefix + "/api/" + projectId + "/envelope/";
}

std::string CrashDsn::authHeader(const std::string& clientName) const {
    return "Sentry sentry_version=7, sentry_key=" + publicKey + ", sentry_client=" + clientName;
}

} // namespace korvane
