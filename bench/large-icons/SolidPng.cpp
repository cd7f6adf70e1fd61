// Writes a PNG of WIDTH × HEIGHT pixels of one opaque colour to standard output: few bytes for
// many pixels, as an oversized icon file is.
//   korvane-solid-png WIDTH HEIGHT
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    QImage image(std::atoi(argv[1]), std::atoi(argv[2]), QImage::Format_ARGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "no image of that size\n");
        return 1;
    }
    image.fill(QColor(40, 120, 200));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || !image.save(&out, "PNG")) {
        std::fprintf(stderr, "could not write the PNG\n");
        return 1;
    }
    return 0;
}
