#include "X11/X11XSettings.hpp"

namespace korvane {
namespace {

// The XSETTINGS wire format: a header (byte order, serial, count), then each setting as its type,
// name, the serial of its last change and its value; names and strings are padded to 4 bytes.
enum : std::uint8_t { lsbFirst = 0, msbFirst = 1 };
enum : std::uint8_t { typeInteger = 0, typeString = 1, typeColour = 2 };

// Reads the property's bytes in the manager's byte order; every read fails, reading nothing,
// where too few bytes are left.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void setMostSignificantFirst(bool msb) { msb_ = msb; }

    std::optional<std::uint8_t> card8() {
        const auto b = take(1);
        return b ? std::optional(b->front()) : std::nullopt;
    }
    std::optional<std::uint16_t> card16() {
        const auto b = take(2);
        return b ? std::optional(static_cast<std::uint16_t>(number(*b))) : std::nullopt;
    }
    std::optional<std::uint32_t> card32() {
        const auto b = take(4);
        return b ? std::optional(number(*b)) : std::nullopt;
    }
    // `length` bytes of text and the padding after them.
    std::optional<std::string> text(std::uint32_t length) {
        const std::uint64_t padded = (std::uint64_t{length} + 3) / 4 * 4;
        const auto b = take(padded);
        return b ? std::optional(std::string(b->begin(), b->begin() + length)) : std::nullopt;
    }
    bool skip(std::uint64_t count) { return take(count).has_value(); }

private:
    std::optional<std::span<const std::uint8_t>> take(std::uint64_t count) {
        if (count > bytes_.size() - at_) {
            return std::nullopt;
        }
        const auto out = bytes_.subspan(at_, static_cast<std::size_t>(count));
        at_ += static_cast<std::size_t>(count);
        return out;
    }
    std::uint32_t number(std::span<const std::uint8_t> b) const {
        std::uint32_t out = 0;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const std::uint8_t byte = msb_ ? b[i] : b[b.size() - 1 - i];
            out = out << 8 | byte;
        }
        return out;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool msb_ = false;
};

std::optional<X11XSettings::Value> readValue(Reader& in, std::uint8_t type) {
    switch (type) {
    case typeInteger:
        if (const auto v = in.card32()) {
            return static_cast<std::int32_t>(*v);
        }
        return std::nullopt;
    case typeString:
        if (const auto length = in.card32()) {
            if (auto s = in.text(*length)) {
                return std::move(*s);
            }
        }
        return std::nullopt;
    case typeColour: {
        // Red, green, blue, alpha: the order managers write and toolkits read.
        const auto red = in.card16();
        const auto green = in.card16();
        const auto blue = in.card16();
        const auto alpha = in.card16();
        if (!red || !green || !blue || !alpha) {
            return std::nullopt;
        }
        return X11XSettings::Colour{*red, *green, *blue, *alpha};
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<X11XSettings> X11XSettings::parse(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    const auto order = in.card8();
    if (!order || (*order != lsbFirst && *order != msbFirst) || !in.skip(3)) {
        return std::nullopt;
    }
    in.setMostSignificantFirst(*order == msbFirst);
    const auto serial = in.card32();
    const auto count = in.card32();
    if (!serial || !count) {
        return std::nullopt;
    }
    X11XSettings out;
    out.serial_ = *serial;
    // Each setting takes at least 12 bytes, so a false count runs out of bytes, not of memory.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = in.card8();
        const auto nameLength = in.skip(1) ? in.card16() : std::nullopt;
        auto name = nameLength ? in.text(*nameLength) : std::nullopt;
        if (!type || !name || !in.skip(4)) { // the serial of the setting's last change
            return std::nullopt;
        }
        auto value = readValue(in, *type);
        if (!value || !out.values_.emplace(std::move(*name), std::move(*value)).second) {
            return std::nullopt;
        }
    }
    return out;
}

const X11XSettings::Value* X11XSettings::value(std::string_view name) const {
    const auto found = values_.find(name);
    return found != values_.end() ? &found->second : nullptr;
}

} // namespace korvane
