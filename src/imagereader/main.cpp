// korvane-imagereader: reads the files and decodes the images that korvane does not own, one
// request at a time from standard input, answering on standard output (see ImageReaderWire.hpp),
// under limits that end it when a file asks too much. korvane starts it, and kills it when an
// answer is late.
#include "ProcessLimits.hpp"
#include "RequestChannel.hpp"
#include "RequestHandler.hpp"

#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

int main(int argc, char* argv[]) {
    using namespace korvane::imagereader;
    // Before anything else, so that all that follows runs within the limits.
    if (!limitProcess()) {
        return 1;
    }
    // Drawing an SVG needs a QGuiApplication (for its fonts), never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    // Qt's own bound on one image's pixels, in MiB: the largest image allowed at eight bytes a
    // pixel. It also holds for the images an SVG embeds, which no header check reaches.
    QImageReader::setAllocationLimit(static_cast<int>(maxPixelCount * 8) >> 20);
    // Qt converts and scales large images on a pool of threads, one per processor by default; each
    // thread's stack takes 8 MiB of the address space, which on a machine of many processors would
    // leave the limit nothing for images.
    QThreadPool::globalInstance()->setMaxThreadCount(2);

    const RequestChannel channel;
    RequestHandler handler(channel);
    if (!channel.sayReady()) {
        return 0;
    }
    while (const auto request = channel.next()) {
        // Decided before the request: one request uses far less than the time left after it.
        const bool retiring = nearlySpent();
        if (!boundNextRequest() || !handler.handle(*request, retiring) || retiring) {
            return 0;
        }
    }
    return 0;
}
