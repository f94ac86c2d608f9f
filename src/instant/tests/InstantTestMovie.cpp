#include "InstantTestMovie.h"

#include "instant/LiveCompositeWriter.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace zelvo::test {

int Rgb::distance(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }

Rgb rgbAt(const PixelBuffer& frame, double fx, double fy) {
    const std::uint32_t p = frame.pixel(int(fx * (frame.width() - 1)), int(fy * (frame.height() - 1)));
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

std::shared_ptr<PixelBuffer> solidFrame(int width, int height, std::uint32_t argb) {
    auto frame = PixelBuffer::create(width, height);
    frame->fill(argb);
    return frame;
}

void writeSmallMovie(const std::filesystem::path& file) {
    LiveCompositeWriterSettings settings;
    settings.width = 320;
    settings.height = 180;
    settings.fps = 30;
    LiveCompositeWriter writer(file, settings);
    for (int i = 0; i < 30; ++i) {
        // One frame at a time, so the gate never refuses one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (writer.writtenFrames() < i && std::chrono::steady_clock::now() < deadline) {
        }
        writer.append(solidFrame(320, 180, 0xff000000u | (std::uint32_t(i * 8) << 8)), MediaTime::fromSeconds(i / 30.0));
    }
    if (!writer.finish().get()) throw std::runtime_error("the test movie was not written");
}

}  // namespace zelvo::test
