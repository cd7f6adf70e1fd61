// Writes an image file of few bytes and many pixels to standard output, as a hostile icon file is:
//   png   a PNG of 4000 × 4000 pixels of one colour (about 70 KB)
//   gif   a GIF whose one 16 × 16 frame lies on a 4096 × 4096 screen (its header says 16 × 16)
//   gif-animated   the same with 40 frames
//   ico   an icon directory saying 16 × 16 around a PNG of 4096 × 4096
//   bmp   a run-length encoded BMP of 4096 × 4096 (148 KB)
//   jpeg  a progressive JPEG of 4096 × 4096
//   korvane-icon-file KIND
#include "CraftedImages.hpp"

#include <cstdio>
#include <functional>
#include <map>
#include <string>

int main(int argc, char** argv) {
    using namespace korvane::test;
    const std::map<std::string, std::function<ImageBytes()>> kinds{
        {"png", [] { return solidPng(4000, 4000); }},
        {"gif", [] { return gifOnScreen(4096, 4096, 16); }},
        {"gif-animated", [] { return gifOnScreen(4096, 4096, 16, 40); }},
        {"ico", [] { return icoAround(solidPng(4096, 4096), 16); }},
        {"bmp", [] { return rleBmp(4096); }},
        {"jpeg", [] { return progressiveJpeg(4096); }},
    };
    const auto kind = argc == 2 ? kinds.find(argv[1]) : kinds.end();
    if (kind == kinds.end()) {
        std::fprintf(stderr, "usage: %s png|gif|gif-animated|ico|bmp|jpeg\n", argv[0]);
        return 2;
    }
    const ImageBytes bytes = kind->second();
    if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        std::fprintf(stderr, "could not write the image\n");
        return 1;
    }
    return 0;
}
