#pragma once
// What the brand panel's tests share: an application state over fakes with the kit's media chooser
// and thumbnail loader, pictures made on the spot, and waiting on the event loop for work that
// runs on a worker. Test-only. Main thread.

#include "editor/kit/PanelRegistry.h"
#include "editor/kit/ThumbnailLoader.h"
#include "editor/kit/testing/FakeMediaChooser.h"
#include "model/Coding.h"
#include "platform/media/tests/FixtureMedia.h"
#include "state/testing/AppFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <fstream>
#include <functional>

namespace zelvo::testing {

inline Data pngOf(int width, int height, QColor color = QColor(200, 40, 40)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Data(png.begin(), png.end());
}

inline QImage imageOf(const std::optional<Data>& bytes) {
    if (!bytes) return {};
    return QImage::fromData(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
}

inline void writeBytes(const std::filesystem::path& file, const Data& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// An H.264 movie in MP4 of `frames` pictures.
inline void writeClip(const std::filesystem::path& file, int width, int height, int frames) {
    fixture::MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameCount = frames;
    spec.container = "mp4";
    fixture::writeMovie(file, spec);
}

// Turns the event loop until `done`, for at most 20 s.
inline bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer bound(20000);
    while (!done() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct BrandFixture : AppFixture {
    kit::FakeMediaChooser media;
    kit::ThumbnailLoader thumbnails;
    PanelServices services{&media, &thumbnails};
    std::filesystem::path files = resources / "chosen";

    BrandFixture() { std::filesystem::create_directories(files); }
};

}  // namespace zelvo::testing
