/*
 * Makes, reads and writes 16-byte identifiers. parse() and uuidString() agree on the hyphen
 * places, so an identifier survives being written and read back; lower-case input comes back in
 * upper case.
 */
#include "Foundation/Uuid.hpp"

#include "Foundation/Text.hpp"

#include <random>

namespace korvane {
namespace {

bool isHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

Uuid Uuid::random() {
    // Seeded once in each thread, on its first call, so threads share no engine state and need no
    // lock.
    static thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    Uuid id;
    for (std::size_t i = 0; i < 16; i += 8) {
        const std::uint64_t word = engine();
        for (std::size_t b = 0; b < 8; ++b) {
            id.bytes_[i + b] = static_cast<std::uint8_t>(word >> (b * 8));
        }
    }
    // Only the marker bits change: 0xAB in byte 6 becomes 0x4B.
    id.bytes_[6] = static_cast<std::uint8_t>((id.bytes_[6] & 0x0F) | 0x40); // version 4
    id.bytes_[8] = static_cast<std::uint8_t>((id.bytes_[8] & 0x3F) | 0x80); // RFC 4122 variant
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    Uuid id;
    std::size_t byte = 0;
    // The fixed length keeps text[i + 1] in range: the digit groups have even lengths, so the last
    // pair starts at 34. The 32 digits fill exactly 16 bytes.
    for (std::size_t i = 0; i < 36;) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const auto high = hexDigitValue(text[i]);
        const auto low = hexDigitValue(text[i + 1]);
        if (!high || !low || isHyphenPosition(i + 1)) {
            return std::nullopt;
        }
        id.bytes_[byte++] = static_cast<std::uint8_t>(*high * 16 + *low);
        i += 2;
    }
    return id;
}

std::string Uuid::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        // Counted in bytes, not characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

} // namespace korvane

std::size_t std::hash<korvane::Uuid>::operator()(const korvane::Uuid& id) const noexcept {
    std::size_t h = 1469598103934665603ULL;
    for (auto b : id.bytes()) {
        // Unsigned overflow wraps by definition here.
        h = (h ^ b) * 1099511628211ULL;
    }
    return h;
}
