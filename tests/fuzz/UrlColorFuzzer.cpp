// URL and colour texts from records: parsing and every part read from a parsed URL; a colour that
// reads must write a text that reads back to the same text.
#include "Foundation/Color.hpp"
#include "Foundation/Url.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace korvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto url = Url::parse(text)) {
        (void)url->scheme();
        (void)url->host();
        (void)url->path();
        (void)url->query();
        (void)url->hasDirectoryPath();
        (void)url->lastPathComponent();
        (void)url->pathExtension();
        (void)url->filePath();
        (void)url->standardized().standardized();
        (void)url->appendingPathComponent("a b").deletingLastPathComponent();
    }
    (void)percentDecode(text);
    (void)percentEncodePath(text);
    if (const auto color = Color::fromHex(text)) {
        const std::string hex = color->hexString();
        const auto back = Color::fromHex(hex);
        if (!back || back->hexString() != hex) {
            std::abort();
        }
    }
    return 0;
}
