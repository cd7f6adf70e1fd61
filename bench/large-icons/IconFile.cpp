// Writes an image file of few bytes and many pixels to standard output, as a hostile icon file is:
//   png   a PNG of 4000 × 4000 pixels of one colour (about 70 KB)
//   gif   a GIF whose one 16 × 16 frame lies on a 4096 × 4096 screen (its header says 16 × 16)
//   gif-animated   the same with 40 frames
//   ico   an icon directory saying 16 × 16 around a PNG of 4096 × 4096
//   bmp   a run-length encoded BMP of 4096 × 4096 (148 KB)
//   jpeg  a progressive JPEG of 4096 × 4096
//   svg-images   an SVG of 16 × 16 drawing 40 GIFs as data: URIs, each a 1 × 1 frame on a
//                4096 × 4096 screen (43 bytes)
//   svg-links PNG   an SVG of 16 × 16 drawing the file PNG 40 times; PNG is written too, a PNG of
//                   4096 × 4096 of one colour
//   korvane-icon-file KIND [PNG]
#include "CraftedImages.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using korvane::test::ImageBytes;

bool write(const ImageBytes& bytes, std::FILE* file) {
    return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The SVG linking to `png`, once that file is written; empty when it could not be.
ImageBytes svgLinkingTo(const std::string& png) {
    const ImageBytes large = korvane::test::solidPng(4096, 4096);
    std::ofstream file(png, std::ios::binary);
    file.write(reinterpret_cast<const char*>(large.data()), static_cast<std::streamsize>(large.size()));
    file.close();
    return file ? korvane::test::svgOfImages(std::vector(40, png)) : ImageBytes();
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvane::test;
    const std::map<std::string, std::function<ImageBytes()>> kinds{
        {"png", [] { return solidPng(4000, 4000); }},
        {"gif", [] { return gifOnScreen(4096, 4096, 16); }},
        {"gif-animated", [] { return gifOnScreen(4096, 4096, 16, 40); }},
        {"ico", [] { return icoAround(solidPng(4096, 4096), 16); }},
        {"bmp", [] { return rleBmp(4096); }},
        {"jpeg", [] { return progressiveJpeg(4096); }},
        {"svg-images",
         [] { return svgOfImages(std::vector(40, dataUri("image/gif", gifOnScreen(4096, 4096, 1)))); }},
        {"svg-links", [argv] { return svgLinkingTo(argv[2]); }},
    };
    const std::string name = argc >= 2 ? argv[1] : "";
    const auto kind = kinds.find(name);
    if (kind == kinds.end() || argc != (name == "svg-links" ? 3 : 2)) {
        std::fprintf(stderr, "usage: %s png|gif|gif-animated|ico|bmp|jpeg|svg-images|svg-links PNG\n",
                     argv[0]);
        return 2;
    }
    if (!write(kind->second(), stdout)) {
        std::fprintf(stderr, "could not write the image\n");
        return 1;
    }
    return 0;
}
