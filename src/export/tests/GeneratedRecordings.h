#pragma once
// Recordings made on the spot for the size estimate's tests: a desktop with text that may scroll
// and a pointer that may move, and a camera's picture with its sensor noise, nearly lossless.
// Test-only.

#include "platform/media/MovieWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace zelvo::fixture {

constexpr int kRecordingFps = 30;

// A movie of `frames` pictures at 30 fps drawn by `paint`, nearly lossless, as a recording is kept.
inline std::filesystem::path painted(const std::filesystem::path& path, int width, int height, int frames,
                              const std::function<void(PixelBuffer&, int)>& paint) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::Mov;
    VideoSettings video;
    video.width = width;
    video.height = height;
    video.frameRate = {kRecordingFps, 1};
    video.averageBitRate = 200'000'000;
    settings.video = video;
    MovieWriter writer(path, settings);
    if (!writer.startWriting()) throw std::runtime_error("the recording cannot be written");
    writer.startSession(MediaTime::zero());
    for (int k = 0; k < frames; ++k) {
        auto frame = PixelBuffer::create(width, height);
        paint(*frame, k);
        if (!writer.waitUntilReady(MediaKind::Video) || !writer.appendVideo(frame, MediaTime(k, kRecordingFps)))
            throw std::runtime_error("the recording cannot be written");
    }
    writer.markAsFinished(MediaKind::Video);
    writer.finishWriting();
    if (writer.waitUntilDone() != MovieWriter::Status::Completed) throw std::runtime_error("unfinished recording");
    return path;
}

// A desktop: a wallpaper with a column of icons and a window of text lines. `scroll` moves the text
// up by that many pixels, `pointer` puts the pointer there.
inline void desk(PixelBuffer& frame, int scroll, int pointerX, int pointerY) {
    const int width = frame.width(), height = frame.height();
    const auto mark = [](int x, int y) {
        const std::uint32_t h = (std::uint32_t(x / 3) * 73856093u) ^ (std::uint32_t(y / 4) * 19349663u);
        return (h % 7) < 3 && (y % 16) < 11;
    };
    const int left = width / 8, top = height / 6, w = width * 5 / 8, h = height * 2 / 3;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame.row(y));
        for (int x = 0; x < width; ++x) {
            if (x >= pointerX && x < pointerX + 12 && y >= pointerY && y < pointerY + 18 && x - pointerX <= y - pointerY) {
                row[x] = 0xff000000u;
            } else if (x >= left && x < left + w && y >= top && y < top + h) {
                const int wx = x - left, wy = y - top + scroll;
                row[x] = wx > 16 && wx < w - 40 && mark(wx, wy) ? 0xff202020u : 0xfff4f4f4u;
            } else {
                const bool icon = x >= 16 && x < 48 && (y % 60) >= 12 && (y % 60) < 44;
                row[x] = icon ? 0xff40a0e0u : 0xff203050u + (std::uint32_t(x * 40 / width) << 8) + std::uint32_t(y * 60 / height);
            }
        }
    }
}

// A camera: a face-like blob swaying over a wall, with the sensor's noise on every pixel.
inline void camera(PixelBuffer& frame, int k) {
    std::uint32_t seed = 2166136261u ^ std::uint32_t(k);
    const double cx = frame.width() * (0.5 + 0.15 * std::sin(k * 0.11)), cy = frame.height() * 0.55;
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame.row(y));
        for (int x = 0; x < frame.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            const double d = std::hypot(x - cx, (y - cy) * 1.2) / (frame.height() * 0.3);
            const int r = std::clamp((d < 1 ? 200 : 90 + y / 4) + noise, 0, 255);
            const int g = std::clamp((d < 1 ? 150 : 100 + y / 5) + noise, 0, 255);
            const int b = std::clamp((d < 1 ? 120 : 110) + noise, 0, 255);
            row[x] = 0xff000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
        }
    }
}

}  // namespace zelvo::fixture
