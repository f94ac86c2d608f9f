// One 1080p frame per iteration: the compositor's hot operations, each next to a peer doing the same
// work with QPainter or OpenCV directly, so the figures read as ratios within one run.
#include "platform/image/Image.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cstdint>

namespace zelvo {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A frame with detail everywhere, so no path can skip work on flat areas.
Image frame(std::uint8_t alpha) {
    auto buffer = PixelBuffer::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t r = (x * 255 / kWidth) * alpha / 255;
            const std::uint32_t g = (y * 255 / kHeight) * alpha / 255;
            const std::uint32_t b = ((x ^ y) & 0xff) * alpha / 255;
            buffer->setPixel(x, y, std::uint32_t(alpha) << 24 | r << 16 | g << 8 | b);
        }
    }
    return Image::fromPixels(std::move(buffer));
}

const Image& opaqueFrame() {
    static const Image im = frame(255);
    return im;
}

const Image& translucentFrame() {
    static const Image im = frame(160);
    return im;
}

const Rect kFrameRect(0, 0, kWidth, kHeight);

// Made before the first measurement so that no benchmark pays for them.
[[maybe_unused]] const bool kFramesReady = [] {
    (void)opaqueFrame();
    (void)translucentFrame();
    return true;
}();

void BM_CompositeOver(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(translucentFrame().composited(opaqueFrame()));
}

void BM_CompositeOver_QPainterPeer(benchmark::State& state) {
    const QImage top = translucentFrame().toQImage();
    const QImage bottom = opaqueFrame().toQImage();
    for (auto _ : state) {
        QImage out = bottom.copy();
        QPainter painter(&out);
        painter.drawImage(0, 0, top);
        painter.end();
        benchmark::DoNotOptimize(out.constBits());
    }
}

// The layer fit: a screen frame scaled into a padded box at a fractional position.
void BM_TransformScale(benchmark::State& state) {
    const AffineTransform t =
        AffineTransform::scale(0.9, 0.9).concatenated(AffineTransform::translation(96.3, 54.7));
    for (auto _ : state)
        benchmark::DoNotOptimize(opaqueFrame().transformed(t).cropped(kFrameRect).rendered());
}

void BM_TransformScale_QPainterPeer(benchmark::State& state) {
    const QImage source = opaqueFrame().toQImage();
    for (auto _ : state) {
        QImage out(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(QTransform(0.9, 0, 0, 0.9, 96.3, 54.7));
        painter.drawImage(0, 0, source);
        painter.end();
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_TransformRotate(benchmark::State& state) {
    const AffineTransform t = AffineTransform::rotation(0.1);
    for (auto _ : state)
        benchmark::DoNotOptimize(opaqueFrame().transformed(t).cropped(kFrameRect).rendered());
}

// The click zoom: the whole frame magnified about a point and cropped back to the frame.
void BM_ZoomCrop(benchmark::State& state) {
    const AffineTransform t = AffineTransform::translation(-700, -400)
                                  .concatenated(AffineTransform::scale(1.6, 1.6))
                                  .concatenated(AffineTransform::translation(700, 400));
    for (auto _ : state)
        benchmark::DoNotOptimize(opaqueFrame().transformed(t).cropped(kFrameRect).rendered());
}

void BM_GaussianBlur(benchmark::State& state) {
    const double sigma = double(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            opaqueFrame().clampedToExtent().gaussianBlurred(sigma).cropped(kFrameRect).rendered());
    }
}

void BM_GaussianBlur_OpenCVPeer(benchmark::State& state) {
    const double sigma = double(state.range(0));
    const QImage source = opaqueFrame().toQImage();
    const cv::Mat in(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(source.constBits()),
                     static_cast<std::size_t>(source.bytesPerLine()));
    for (auto _ : state) {
        cv::Mat out;
        cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_ColorControls(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(translucentFrame().colorControlsApplied(0.1, 1.1, 0.9));
}

void BM_Opacity(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(opaqueFrame().withOpacity(0.5));
}

void BM_BlendWithMask(benchmark::State& state) {
    const Image mask =
        Image::radialGradient({960, 540}, 300, 500, Color::white(), Color::black(), kFrameRect);
    for (auto _ : state) benchmark::DoNotOptimize(translucentFrame().blendedWithMask(opaqueFrame(), mask));
}

void BM_LinearGradient(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Image::linearGradient(
            {0, 0}, {kWidth, kHeight}, {{0, Color{0.1, 0.15, 0.35, 1}}, {1, Color{0.05, 0.05, 0.18, 1}}},
            kFrameRect));
    }
}

BENCHMARK(BM_CompositeOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeOver_QPainterPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformScale_QPainterPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformRotate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomCrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlur)->Arg(2)->Arg(8)->Arg(20)->Arg(72)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianBlur_OpenCVPeer)->Arg(2)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorControls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opacity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendWithMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearGradient)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvo
