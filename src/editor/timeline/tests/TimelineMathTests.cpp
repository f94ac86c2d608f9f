#include <gtest/gtest.h>

#include "editor/timeline/TimelineMath.h"

namespace zelvo::editor {
namespace {

TEST(TimelineMath, TimeTextCutsCentisecondsAndCountsMinutesWithoutLimit) {
    const std::pair<double, std::string> cases[] = {
        {0, "0:00.00"}, {59.999, "0:59.99"}, {60, "1:00.00"}, {125.5, "2:05.50"}, {0.57, "0:00.57"}, {7325.25, "122:05.25"},
    };
    for (const auto& [t, text] : cases) EXPECT_EQ(formatTime(t), text) << t;
}

TEST(TimelineMath, ZoomLabelRoundsHalvesAwayFromZero) {
    const std::pair<double, std::string> cases[] = {
        {80, "1×"}, {40, "0.5×"}, {4, "0.05×"}, {2, "0.03×"}, {7.6, "0.1×"}, {79.9, "1.0×"}, {120, "2×"}, {200, "3×"}, {400, "5×"},
    };
    for (const auto& [pps, text] : cases) EXPECT_EQ(zoomLabel(pps), text) << pps;
}

TEST(TimelineMath, TheSliderSpansTheZoomLimitsLogarithmically) {
    EXPECT_NEAR(zoomSliderMinimum(), 0.11568910657987959, 1e-15);
    EXPECT_NEAR(zoomFromSlider(1), 400, 1e-9);
    EXPECT_NEAR(zoomFromSlider(zoomSliderMinimum()), 2, 1e-9);
    EXPECT_NEAR(zoomFromSlider(zoomSliderValue(80)), 80, 1e-9);
    EXPECT_EQ(clampZoom(1000), 400);
    EXPECT_EQ(clampZoom(0.5), 2);
}

TEST(TimelineMath, FittingLeavesAMarginAndKeepsTheLimits) {
    EXPECT_EQ(zoomToFit(100, 960 - 140), 8);
    EXPECT_EQ(zoomToFit(1, 820), 400);
    EXPECT_EQ(zoomToFit(10000, 820), 2);
    EXPECT_EQ(zoomToFit(0, 820), std::nullopt);
    EXPECT_EQ(zoomToFit(100, 100), std::nullopt);
}

TEST(TimelineMath, TickIntervalsTakeTheCoarserStepOnABoundary) {
    const std::pair<double, double> cases[] = {{80, 5}, {80.5, 1}, {200, 1}, {200.5, 0.5}, {40, 10}, {40.5, 5}, {2, 10}};
    for (const auto& [pps, interval] : cases) EXPECT_EQ(tickInterval(pps), interval) << pps;
    const std::pair<double, std::string> labels[] = {{0, "0s"}, {55, "55s"}, {59.9, "59s"}, {65.9, "1:05"}, {754, "12:34"}};
    for (const auto& [t, text] : labels) EXPECT_EQ(rulerLabel(t), text) << t;
}

TEST(TimelineMath, AutoScrollFollowsThePlayheadBandAndStopsAtTheEdges) {
    struct Case {
        AutoScrollInput in;
        std::optional<double> target;
    };
    const Case cases[] = {
        {{500, 0, 1000, 5000, true, false, -1}, std::nullopt},  // inside the band while playing
        {{860, 0, 1000, 5000, true, false, -1}, 610},           // past 85 %: a quarter in
        {{50, 500, 1000, 5000, true, false, -1}, 0},            // before 10 %: clamped at the start
        {{4900, 3000, 1000, 5000, true, false, -1}, 4000},      // clamped at the end
        {{860, 0, 1000, 5000, true, false, 610.5}, std::nullopt},  // under 1 point while playing
        {{500, 0, 1000, 5000, false, false, -1}, std::nullopt}, // paused and not asked
        {{2000, 0, 1000, 5000, false, true, -1}, 1600},         // asked: 40 % in
        {{2000, 0, 1000, 5000, false, true, 1600}, 1600},       // asked again: never skipped when paused
    };
    for (const auto& c : cases) EXPECT_EQ(autoScrollTarget(c.in), c.target) << c.in.playheadX;
}

TEST(TimelineMath, WaveformRequestsFollowTheClipsWidthAndSource) {
    Track voice;
    voice.type = Track::TrackType::voiceAudio;
    voice.sourceURL = "/media/mic.m4a";
    Clip clip;
    clip.duration = 1;
    EXPECT_EQ(waveformRequest(voice, clip, 80, 0)->samples, 100);
    EXPECT_EQ(waveformRequest(voice, clip, 250, 0)->samples, 250);
    clip.duration = 0.05;
    EXPECT_EQ(waveformRequest(voice, clip, 80, 0)->samples, 100);
    clip.duration = 3600;
    EXPECT_EQ(waveformRequest(voice, clip, 400, 3840)->samples, 3840);  // capped at the screen
    clip.duration = 3;
    clip.speed = 2;
    clip.trimIn = 4;
    const auto request = waveformRequest(voice, clip, 80, 0);
    EXPECT_EQ(request->start, 4);
    EXPECT_EQ(request->length, 6);
    Track camera;
    camera.type = Track::TrackType::cameraVideo;
    camera.sourceURL = "/media/cam.mov";
    EXPECT_FALSE(waveformRequest(camera, clip, 80, 0));
    Track music;
    music.type = Track::TrackType::backgroundAudio;
    EXPECT_FALSE(waveformRequest(music, clip, 80, 0));
}

TEST(TimelineMath, WaveformBarsAreMirroredScaledToTheLoudestAndAtLeastTwoHigh) {
    const QRectF rect(0, 0, 40, 20);
    const std::vector<float> silence(4, 0.0f);
    for (std::size_t i = 0; i < 4; ++i) {
        const QRectF bar = waveformBar(silence, waveformPeak(silence), i, rect);
        EXPECT_EQ(bar, QRectF(i * 10.0, 9, 9.5, 2));
    }
    const std::vector<float> loud{0.5f, 0.125f};
    EXPECT_EQ(waveformBar(loud, waveformPeak(loud), 0, rect), QRectF(0, 0, 19.5, 20));
    EXPECT_EQ(waveformBar(loud, waveformPeak(loud), 1, rect), QRectF(20, 5, 19.5, 10));
}

}  // namespace
}  // namespace zelvo::editor
