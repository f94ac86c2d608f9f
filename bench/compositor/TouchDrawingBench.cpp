// Touch gestures drawn into a 1920 x 1080 frame: 50 gestures of 5 fingers each, all on screen at
// once with their trails, as the export and the canvas draw them (the drawing alone, straight onto
// the frame), and the standard scene composited with and without them. Beside them, in the same
// run and alternating with them, libx264 (veryfast, 25 Mbit/s) encoding the standard scene's
// frames: the peer each figure is a ratio of. Goal: the touch drawing under 2 ms a frame.
#include "support/CompositorScene.h"
#include "support/Timing.h"
#include "compositor/TouchOverlayRenderer.h"

#include <QGuiApplication>

#include <cstdio>
#include <vector>

namespace zelvo {
namespace {

constexpr int kFrames = 40;
constexpr int kRounds = 5;
constexpr double kStart = 1.0;

// Ten columns by five rows across the screen, the moving kinds with five fingers each.
std::vector<TouchGesture> fiftyGestures() {
    constexpr TouchGestureKind kinds[] = {TouchGestureKind::swipe, TouchGestureKind::pinch, TouchGestureKind::spread,
                                          TouchGestureKind::longPress, TouchGestureKind::doubleTap};
    std::vector<TouchGesture> gestures;
    for (int i = 0; i < 50; ++i) {
        TouchGesture g = TouchGesture::made(kinds[i % 5], kStart + 0.002 * i);
        g.duration = 0.8;
        g.fingerCount = 5;
        g.direction = TouchDirection(i % 4);
        g.rebuildFingers();
        g.move({0.08 + 0.094 * (i % 10), 0.12 + 0.19 * (i / 10)});
        gestures.push_back(g);
    }
    return gestures;
}

// Milliseconds a frame, each of `kFrames` frames at a time inside the gestures.
double touchMsPerFrame(const std::vector<TouchGesture>& gestures, const TouchVisualizationSettings& settings,
                       const Rect& area) {
    auto frame = Image::acquireBuffer(bench::kW, bench::kH);
    const std::vector<double> seconds = bench::timed(kFrames, [&](int i) {
        drawTouchGestures(gestures, settings, kStart + 0.2 + 0.01 * i, area, {double(bench::kW), double(bench::kH)},
                          *frame);
    });
    return 1000 * bench::percentile(seconds, 0.5);
}

double sceneMsPerFrame(const TarnwickInstruction& ins, const std::vector<SourceFrames>& frames,
                       std::vector<PixelBufferRef>* keep) {
    const std::vector<double> seconds = bench::timed(kFrames, [&](int i) {
        auto pixels = Image::acquireBuffer(bench::kW, bench::kH);
        TarnwickCompositor::compositeFrameInto(ins, frames[std::size_t(i) % frames.size()], {bench::kW, bench::kH},
                                               kStart + 0.2 + 0.01 * i, *pixels);
        if (keep && keep->size() < 8) keep->push_back(std::move(pixels));
    });
    return 1000 * bench::percentile(seconds, 0.5);
}

int run() {
    std::vector<SourceFrames> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back({{1, bench::pattern(bench::kW, bench::kH, i * 13).rendered()},
                          {2, bench::pattern(1280, 720, i * 5).rendered()}});
    const std::vector<TouchGesture> gestures = fiftyGestures();
    const TouchVisualizationSettings settings;
    const TarnwickInstruction plain = bench::makeScene(bench::Scene::standard);
    TarnwickInstructionInputs inputs = bench::makeScene(bench::Scene::standard);
    inputs.touchGestures = gestures;
    inputs.touchSettings = settings;
    const TarnwickInstruction touched(std::move(inputs));
    const Rect area = plain.screenUnionFrame({double(bench::kW), double(bench::kH)}, nullptr);

    std::vector<PixelBufferRef> composed;
    sceneMsPerFrame(plain, frames, &composed);  // warm-up, and the frames the encoder gets
    TouchVisualizationSettings noTrail = settings;
    noTrail.trailEnabled = false;
    std::vector<double> touch, dotsOnly, withTouch, without, x264;
    for (int round = 0; round < kRounds; ++round) {
        touch.push_back(touchMsPerFrame(gestures, settings, area));
        dotsOnly.push_back(touchMsPerFrame(gestures, noTrail, area));
        withTouch.push_back(sceneMsPerFrame(touched, frames, nullptr));
        without.push_back(sceneMsPerFrame(plain, frames, nullptr));
        x264.push_back(bench::x264MsPerFrame(composed));
    }
    const double t = bench::percentile(touch, 0.5), w = bench::percentile(withTouch, 0.5),
                 o = bench::percentile(without, 0.5), e = bench::percentile(x264, 0.5);
    std::printf("50 gestures x 5 fingers, drawn and composed onto 1920x1080: %7.2f ms/frame (goal < 2)\n", t);
    std::printf("the same without motion trails:                             %7.2f ms/frame\n",
                bench::percentile(dotsOnly, 0.5));
    std::printf("standard scene with them:    %7.2f ms/frame\n", w);
    std::printf("standard scene without them: %7.2f ms/frame (difference %.2f ms)\n", o, w - o);
    std::printf("libx264 veryfast 25 Mbit/s:  %7.2f ms/frame (BGRA to 4:2:0 included)\n", e);
    if (e > 0) std::printf("touch drawing / encoding: %.3f\n", t / e);
    return 0;
}

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return zelvo::run();
}
