// 1920 x 1080 premultiplied BGRA to yuv420p, BT.709 limited range:
//   Swscale/1          swscale as the writer used it: bicubic, full chroma input, one thread
//   Swscale/8          the same with the slice threads a non-real-time writer gave it (wall time)
//   BgraToYuv420/N     our converter, one thread, with the instruction set N: 0 scalar, 1 SSE2, 2 AVX2
//   BgraToYuv420Bands  our converter split into bands over a few threads (wall time)

#include "platform/media/BgraToYuv420.h"
#include "platform/media/FFmpegHandles.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace zelvo;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A desktop-like picture: smooth gradients with some noise, opaque.
const std::vector<std::uint8_t>& sourcePixels() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 4);
        std::mt19937 random(3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
                const int noise = static_cast<int>(random() % 16);
                p[0] = static_cast<std::uint8_t>((x + noise) & 0xff);
                p[1] = static_cast<std::uint8_t>((y + noise) & 0xff);
                p[2] = static_cast<std::uint8_t>((x + y) / 12);
                p[3] = 255;
            }
        }
        return out;
    }();
    return pixels;
}

ff::FramePtr yuvFrame() {
    ff::FramePtr frame = ff::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if (av_frame_get_buffer(frame.get(), 64) < 0) throw std::bad_alloc();
    return frame;
}

void Swscale(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    ff::SwsPtr scaler(sws_alloc_context());
    SwsContext* s = scaler.get();
    av_opt_set_int(s, "srcw", kWidth, 0);
    av_opt_set_int(s, "srch", kHeight, 0);
    av_opt_set_pixel_fmt(s, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(s, "dstw", kWidth, 0);
    av_opt_set_int(s, "dsth", kHeight, 0);
    av_opt_set_pixel_fmt(s, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(s, "sws_flags", SWS_BICUBIC | SWS_FULL_CHR_H_INP, 0);
    av_opt_set_int(s, "threads", threads, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0) throw std::runtime_error("swscale");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(s, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    // A frame over the source pixels, as the writer lends them to sws_scale_frame (which slices).
    ff::FramePtr source = ff::makeFrame();
    std::uint8_t* pixels = const_cast<std::uint8_t*>(sourcePixels().data());
    source->buf[0] = av_buffer_create(
        pixels, sourcePixels().size(), [](void*, std::uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
    source->data[0] = pixels;
    source->linesize[0] = kWidth * 4;
    source->format = AV_PIX_FMT_BGRA;
    source->width = kWidth;
    source->height = kHeight;
    ff::FramePtr out = yuvFrame();
    for (auto _ : state) {
        if (sws_scale_frame(s, out.get(), source.get()) < 0) throw std::runtime_error("swscale");
        benchmark::DoNotOptimize(out->data[0][0]);
    }
}
BENCHMARK(Swscale)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BgraToYuv420(benchmark::State& state) {
    const auto set = static_cast<YuvInstructionSet>(state.range(0));
    const BgraImageView source{sourcePixels().data(), kWidth * 4, kWidth, kHeight};
    ff::FramePtr out = yuvFrame();
    const Yuv420Planes planes{out->data[0],     out->linesize[0], out->data[1],
                              out->linesize[1], out->data[2],     out->linesize[2]};
    for (auto _ : state) {
        convertBgraToYuv420Rows(source, planes, 0, kHeight, set);
        benchmark::DoNotOptimize(out->data[0][0]);
    }
    state.SetLabel(yuvInstructionSetName(set));
}
BENCHMARK(BgraToYuv420)
    ->Arg(int(YuvInstructionSet::Scalar))
    ->Arg(int(YuvInstructionSet::Sse2))
    ->Arg(int(YuvInstructionSet::Avx2))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BgraToYuv420Bands(benchmark::State& state) {
    const int bands = static_cast<int>(state.range(0));
    const BgraImageView source{sourcePixels().data(), kWidth * 4, kWidth, kHeight};
    ff::FramePtr out = yuvFrame();
    const Yuv420Planes planes{out->data[0],     out->linesize[0], out->data[1],
                              out->linesize[1], out->data[2],     out->linesize[2]};
    const int rows = (kHeight / bands + 1) & ~1;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int first = rows; first < kHeight; first += rows)
            threads.emplace_back(
                [&, first] { convertBgraToYuv420Rows(source, planes, first, first + rows); });
        convertBgraToYuv420Rows(source, planes, 0, rows);
        for (auto& thread : threads) thread.join();
        benchmark::DoNotOptimize(out->data[0][0]);
    }
}
BENCHMARK(BgraToYuv420Bands)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
