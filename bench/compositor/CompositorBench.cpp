// Milliseconds per composited 1920 x 1080 frame of the standard scene (a padded, rounded, shadowed
// screen layer on a wallpaper; a circular camera with a border; the cursor moving; a two-line
// caption with karaoke; the key-press row), of the same scene with the beauty
// filter and with an animated gradient background, on one thread and on all cores; and, in the same
// run, what libx264 (veryfast, 25 Mbit/s) needs to encode one such frame. Prints the figures and the
// ratio compositing / encoding.
#include "support/CompositorScene.h"

#include <QGuiApplication>
#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace zelvo {
namespace {

using bench::kH;
using bench::kW;
using bench::Scene;
using bench::makeScene;
using bench::pattern;
using bench::x264MsPerFrame;

constexpr int kFrames = 40;

using Clock = std::chrono::steady_clock;

double msPerFrame(const TarnwickInstruction& ins, const std::vector<SourceFrames>& frames,
                  std::vector<PixelBufferRef>* keep) {
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        // Drawn straight into an output buffer, as an export request does.
        auto pixels = Image::acquireBuffer(kW, kH);
        TarnwickCompositor::compositeFrameInto(ins, frames[i % frames.size()], {kW, kH}, i / 30.0, *pixels);
        if (keep && keep->size() < 8) keep->push_back(std::move(pixels));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames;
}

int run() {
    std::vector<SourceFrames> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(
            {{1, pattern(kW, kH, i * 13).rendered()}, {2, pattern(1280, 720, i * 5).rendered()}});

    struct Row {
        const char* name;
        Scene scene;
    } rows[] = {{"standard", Scene::standard},
                {"beauty filter", Scene::beauty},
                {"animated gradient", Scene::animatedGradient}};
    const int cores = cv::getNumberOfCPUs();
    constexpr int kRounds = 3;
    // Scenes and the encoder take turns, and the medians are compared, so load that comes and goes
    // falls on all of them alike.
    std::vector<double> one[3], all[3], x264;
    std::vector<PixelBufferRef> composed;
    std::vector<TarnwickInstruction> scenes;
    for (const auto& row : rows) scenes.push_back(makeScene(row.scene));
    msPerFrame(scenes[0], frames, &composed);  // warm-up, and the frames the encoder gets
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            cv::setNumThreads(1);
            one[i].push_back(msPerFrame(scenes[i], frames, nullptr));
            cv::setNumThreads(-1);
            msPerFrame(scenes[i], frames, nullptr);
            all[i].push_back(msPerFrame(scenes[i], frames, nullptr));
        }
        x264.push_back(x264MsPerFrame(composed));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (std::size_t i = 0; i < scenes.size(); ++i)
        std::printf("%-18s %8.2f ms/frame on 1 thread  %8.2f ms/frame on %d cores\n", rows[i].name,
                    median(one[i]), median(all[i]), cores);
    const double encode = median(x264);
    std::printf("libx264 veryfast 25 Mbit/s: %8.2f ms/frame (BGRA to 4:2:0 included)\n", encode);
    if (encode > 0)
        std::printf("standard scene / encoding: %.2f on all cores, %.2f on 1 thread (goal <= 0.25)\n",
                    median(all[0]) / encode, median(one[0]) / encode);
    return 0;
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return zelvo::run();
}
