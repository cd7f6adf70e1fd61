#pragma once

#include "Foundation/Url.hpp"
#include "Platform/BundleInfo.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// One release as the release feed announces it: {"version", "dmg", "notes"}, all text.
struct ZarvelRelease {
    std::string version;
    // The download address, absolute or relative to the feed's address.
    std::string dmg;
    std::string notes;
    // Where the download link leads. Only a web address (http or https) is offered: any other
    // scheme, or a "dmg" that is no URL reference, gives no link at all.
    std::optional<Url> downloadURL;

    // The feed's address from the application information; nullopt when it is missing or no URL.
    static std::optional<Url> feedURL(const BundleInfo& bundle);

    // Decodes a feed document: a JSON object whose "version", "dmg" and "notes" are strings (other
    // members are ignored). nullopt for anything else.
    static std::optional<ZarvelRelease> decode(std::string_view body);

    // A copy whose link is "dmg" resolved against `base` as a URL reference; a "dmg" that is no
    // URL reference keeps the link as it was.
    ZarvelRelease resolved(const Url& base) const;

    // Whether `candidate` is a later dotted version than `current`: pieces compared as signed
    // whole numbers, a missing piece counting as 0; pieces that are not numbers are skipped.
    static bool isNewer(std::string_view candidate, std::string_view current);

    bool operator==(const ZarvelRelease&) const = default;
};

} // namespace korvane
