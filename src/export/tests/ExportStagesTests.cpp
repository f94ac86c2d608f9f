#include "export/BackgroundMusic.h"
#include "compositor/ClipPlacement.h"
#include "compositor/ClosingClip.h"
#include "export/ExportError.h"
#include "export/GIFConverter.h"
#include "export/LayerRecordValues.h"
#include "export/RenderFrame.h"
#include "export/tests/ClipFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelvo {
namespace {

MediaTime ticks(std::int64_t value) { return MediaTime(value, 600); }
MediaTime secs(double s) { return MediaTime::fromSeconds(s); }

TEST(RenderFrameTest, FrameDurationKeepsExactRates) {
    struct Case {
        double fps;
        MediaTime duration;
    };
    for (const Case& c :
         {Case{60, {1, 60}}, Case{30, {1, 30}}, Case{29.97, {1001, 30000}}, Case{59.94, {1001, 60000}},
          Case{23.976, {1001, 24000}}, Case{12.5, {2, 25}}, Case{1, {1, 1}}, Case{240, {1, 240}}}) {
        const MediaTime d = frameDuration(c.fps);
        EXPECT_EQ(d, c.duration) << c.fps;
        EXPECT_NEAR(1.0 / d.seconds(), c.fps, 1e-3) << c.fps;
    }
}

TEST(RenderFrameTest, FrameRateOutsideTheRangeIsRefused) {
    for (double fps : {0.0, 0.5, -30.0, 241.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e12}) {
        try {
            frameDuration(fps);
            ADD_FAILURE() << fps;
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), "Zelvo.ExportError");
            EXPECT_EQ(error.code(), static_cast<int>(ExportError::invalidFrameRate));
        }
    }
}

TEST(RenderFrameTest, RenderSizeIsEven) {
    EXPECT_EQ(renderSize({1920, 1080}), (Size{1920, 1080}));
    EXPECT_EQ(renderSize({1919, 1081}), (Size{1918, 1080}));
    EXPECT_EQ(renderSize({1281, 721}), (Size{1280, 720}));
    EXPECT_EQ(renderSize({3, 2}), (Size{2, 2}));
    EXPECT_THROW(renderSize({1, 1080}), Error);
    EXPECT_THROW(renderSize({1920, 0}), Error);
    EXPECT_THROW(renderSize({-4, 100}), Error);
}

TEST(RenderFrameTest, ExportLengthFromTimelineOrProbe) {
    EXPECT_DOUBLE_EQ(exportLength(12.5, {10.0}), 12.5);
    EXPECT_DOUBLE_EQ(exportLength(0, {10.0, 12.3}), 12.3);
    EXPECT_DOUBLE_EQ(exportLength(0, {}), 0);
    EXPECT_DOUBLE_EQ(exportLength(-1, {5.0}), 5);
    EXPECT_DOUBLE_EQ(exportLength(0, {std::nullopt, 7.0, std::nan("")}), 7);
    // A length that is not a number still lets the files give theirs.
    EXPECT_DOUBLE_EQ(exportLength(std::nan(""), {4.0}), 4);
    EXPECT_EQ(totalDuration(12.5), ticks(7500));
    EXPECT_EQ(totalDuration(12.3), ticks(7380));
}

TEST(ClipPlacementTest, ClipOperations) {
    const Uuid a = Uuid::random();
    const std::vector<Clip> clips{makeClip(a, 4, 1), makeClip(a, 0, 0.001), makeClip(a, 0, 0.0011),
                                  makeClip(a, 4, 2), makeClip(a, 1, 3, 0, 1, true)};
    const auto active = activeClips(clips);
    ASSERT_EQ(active.size(), 3U);
    const auto ordered = inStartTimeOrder(active);
    EXPECT_EQ(ordered[0].duration, 0.0011);
    EXPECT_EQ(ordered[1].duration, 1);  // equal start times keep track order
    EXPECT_EQ(ordered[2].duration, 2);
}

TEST(ClipPlacementTest, VideoPlacementTable) {
    const Uuid layer = Uuid::random();
    const Uuid other = Uuid::random();
    struct Case {
        const char* name;
        std::vector<Clip> clips;
        bool hasTrack;
        double source;
        double total;
        std::vector<ClipInsertion> expected;
    };
    const std::vector<Case> cases{
        {"no track: one span", {}, false, 30, 10, {{{secs(0), secs(10)}, secs(0), std::nullopt}}},
        {"span cut to the source", {}, false, 8, 10, {{{secs(0), secs(8)}, secs(0), std::nullopt}}},
        {"all disabled: one span",
         {makeClip(layer, 2, 3, 0, 1, true)},
         true,
         30,
         10,
         {{{secs(0), secs(10)}, secs(0), std::nullopt}}},
        {"one clip keeps its place",
         {makeClip(layer, 5, 3, 2)},
         true,
         30,
         10,
         {{{secs(2), secs(3)}, secs(5), std::nullopt}}},
        {"speed 2, long source",
         {makeClip(layer, 0, 10, 0, 2)},
         true,
         30,
         10,
         {{{secs(0), secs(20)}, secs(0), secs(10)}}},
        {"speed 2, short source",
         {makeClip(layer, 0, 10, 0, 2)},
         true,
         12,
         10,
         {{{secs(0), secs(12)}, secs(0), secs(6)}}},
        {"start-time order",
         {makeClip(layer, 4, 2), makeClip(layer, 0, 2)},
         true,
         30,
         10,
         {{{secs(0), secs(2)}, secs(0), std::nullopt}, {{secs(0), secs(2)}, secs(4), std::nullopt}}},
        {"trim near the end",
         {makeClip(layer, 0, 1), makeClip(layer, 1, 5, 8)},
         true,
         10,
         10,
         {{{secs(0), secs(1)}, secs(0), std::nullopt}, {{secs(8), secs(2)}, secs(1), std::nullopt}}},
        {"trim past the end",
         {makeClip(layer, 0, 1), makeClip(layer, 1, 5, 10)},
         true,
         10,
         10,
         {{{secs(0), secs(1)}, secs(0), std::nullopt}}},
        {"clips of another layer are not ours",
         {makeClip(other, 0, 4), makeClip(layer, 6, 2)},
         true,
         30,
         10,
         {{{secs(0), secs(2)}, secs(6), std::nullopt}}},
        {"no usable speed",
         {makeClip(layer, 0, 4, 0, 0), makeClip(layer, 4, 2, 0, -1), makeClip(layer, 6, 1, 0, std::nan(""))},
         true,
         30,
         10,
         {}},
        {"start on the tick grid",
         {makeClip(layer, 2.5, 1)},
         true,
         30,
         10,
         {{{secs(0), secs(1)}, ticks(1500), std::nullopt}}},
    };
    for (const Case& c : cases) {
        Track track;
        track.clips = c.clips;
        EXPECT_EQ(videoPlacement(c.hasTrack ? &track : nullptr, layer, secs(c.source), secs(c.total)),
                  c.expected)
            << c.name;
    }
}

TEST(ClipPlacementTest, SpeedCloseToOneStillScales) {
    const Uuid layer = Uuid::random();
    Track track;
    track.clips = {makeClip(layer, 0, 6, 0, 1.0000001)};
    const auto placed = videoPlacement(&track, layer, secs(30), secs(10));
    ASSERT_EQ(placed.size(), 1U);
    EXPECT_TRUE(placed[0].scaledDuration.has_value());
}

TEST(LayerRecordTest, ScreenAndCameraLayers) {
    ExportSnapshot snapshot;
    snapshot.background.contentPadding = 0.1;
    snapshot.background.contentCornerRadius = 14;
    snapshot.editorCanvasHeight = 720;
    VideoLayer layer;
    layer.size = {0.5, 0.5};
    layer.padding = 0.05;

    for (auto type : {CapturedSourceType::screen, CapturedSourceType::window, CapturedSourceType::region,
                      CapturedSourceType::importedVideo}) {
        layer.source.type = type;
        const auto values = layerRecordValues(layer, nullptr, snapshot, {1920, 1080});
        EXPECT_TRUE(values.isScreen);
        EXPECT_DOUBLE_EQ(values.contentPadding, 0.1);
        EXPECT_DOUBLE_EQ(values.contentCornerRadius, 14);
        EXPECT_NEAR(values.maskSize.width, 691.2, 1e-9);
        EXPECT_NEAR(values.maskSize.height, 388.8, 1e-9);
        EXPECT_DOUBLE_EQ(values.cornerRadiusReferenceHeight, 720);
        EXPECT_TRUE(values.hiddenRanges.empty());
    }
    layer.source.type = CapturedSourceType::camera;
    const auto camera = layerRecordValues(layer, nullptr, snapshot, {1920, 1080});
    EXPECT_FALSE(camera.isScreen);
    EXPECT_EQ(camera.contentPadding, 0);
    EXPECT_EQ(camera.contentCornerRadius, 0);
    EXPECT_NEAR(camera.maskSize.width, 0.9 * 960, 1e-9);
}

TEST(LayerRecordTest, HiddenRangesFollowTheLayersDisabledClips) {
    const Uuid layer = Uuid::random();
    const Uuid other = Uuid::random();
    Track track;
    track.clips = {makeClip(layer, 2, 1, 0, 1, true), makeClip(layer, 2.5, 1.5, 0, 1, true),
                   makeClip(layer, 6, 0, 0, 1, true), makeClip(layer, 8, 1),
                   makeClip(other, 9, 1, 0, 1, true)};
    const std::vector<std::pair<double, double>> expected{{2, 3}, {2.5, 4}};
    EXPECT_EQ(hiddenRanges(&track, layer), expected);
    EXPECT_TRUE(hiddenRanges(nullptr, layer).empty());
}

TEST(BackgroundMusicTest, WindowAndLoop) {
    auto window = musicWindow(5, 0, 30);
    ASSERT_TRUE(window);
    EXPECT_DOUBLE_EQ(window->end, 30);
    const std::vector<ClipInsertion> expected{{{secs(5), secs(25)}, secs(0), std::nullopt},
                                              {{secs(5), secs(25)}, secs(25), std::nullopt},
                                              {{secs(5), secs(10)}, secs(50), std::nullopt}};
    EXPECT_EQ(musicFill(*window, secs(60)), expected);

    const auto exact = musicFill(*musicWindow(0, 10, 30), secs(20));
    ASSERT_EQ(exact.size(), 2U);
    EXPECT_EQ(exact.back().at + exact.back().source.duration, secs(20));
}

TEST(BackgroundMusicTest, WindowsThatCannotFill) {
    EXPECT_FALSE(musicWindow(10, 5, 30));      // end before start
    EXPECT_FALSE(musicWindow(30, 0, 30));      // start at the end of the file
    EXPECT_FALSE(musicWindow(1, 1.0001, 30));  // under one tick: the loop would never advance
    EXPECT_FALSE(musicWindow(0, 0, 0));
    const auto clamped = musicWindow(-3, 50, 30);
    ASSERT_TRUE(clamped);
    EXPECT_DOUBLE_EQ(clamped->start, 0);
    EXPECT_DOUBLE_EQ(clamped->end, 30);
    // A window of just over one tick still fills in a bounded number of copies.
    const auto tiny = musicWindow(0, 1.0 / 600, 30);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(musicFill(*tiny, secs(1)).size(), 600U);
}

TEST(ClosingClipTest, TimingTable) {
    struct Case {
        double total;
        double closing;
        double overlap;
        double insertion;
        double end;
    };
    for (const Case& c :
         {Case{10, 5, 2, 8, 13}, Case{3, 4, 1.5, 1.5, 5.5}, Case{10, 1, 1, 9, 10}, Case{60, 3, 2, 58, 61}}) {
        const auto timing = closingTiming(secs(c.total), secs(c.closing));
        EXPECT_EQ(timing.overlap, secs(c.overlap)) << c.total << " " << c.closing;
        EXPECT_EQ(timing.insertionTime, secs(c.insertion)) << c.total << " " << c.closing;
        EXPECT_EQ(timing.closingEnd, secs(c.end)) << c.total << " " << c.closing;
        EXPECT_GE(timing.closingEnd, secs(c.total));
    }
    EXPECT_EQ(closingTiming(secs(10), secs(5)).overlap, ticks(1200));
    EXPECT_EQ(closingTiming(secs(3), secs(5)).overlap, ticks(900));
}

TEST(ClosingClipTest, SourceAndCodec) {
    CloserSettings settings;
    const std::optional<std::filesystem::path> bundled = "/app/ridadar-oriruv.mov";
    EXPECT_FALSE(closingSource(settings, bundled));
    settings.isEnabled = true;
    EXPECT_EQ(closingSource(settings, bundled), bundled);
    EXPECT_FALSE(closingSource(settings, std::nullopt));
    settings.videoURL = "/gone/custom.mov";
    EXPECT_EQ(closingSource(settings, bundled), settings.videoURL);

    EXPECT_FALSE(isClosingCodecAccepted(0x63766964));  // 'cvid'
    EXPECT_FALSE(isClosingCodecAccepted(0x726c6520));  // 'rle '
    EXPECT_FALSE(isClosingCodecAccepted(0x72707a61));  // 'rpza'
    EXPECT_FALSE(isClosingCodecAccepted(0x736d6320));  // 'smc '
    EXPECT_TRUE(isClosingCodecAccepted(0x61766331));   // 'avc1'
    EXPECT_TRUE(isClosingCodecAccepted(std::nullopt));
}

TEST(GIFConverterTest, IntermediateSettings) {
    struct Case {
        VideoResolution in;
        double fps;
        VideoResolution out;
        double outFps;
    };
    for (const Case& c : {Case{{1920, 1080}, 60, {640, 360}, 15}, Case{{1280, 720}, 60, {640, 360}, 15},
                          Case{{1000, 999}, 30, {640, 640}, 15}, Case{{1080, 1920}, 10, {640, 1138}, 10},
                          Case{{600, 400}, 12, {600, 400}, 12}}) {
        ExportSettings settings;
        settings.format = VideoFormat::gif;
        settings.resolution = c.in;
        settings.frameRate = c.fps;
        settings.videoBitrate = VideoBitrate::proRes4444;
        const ExportSettings out = gifIntermediateSettings(settings);
        EXPECT_EQ(out.resolution, c.out) << c.in.width;
        EXPECT_DOUBLE_EQ(out.frameRate, c.outFps);
        EXPECT_EQ(out.format, VideoFormat::mp4);
        EXPECT_FALSE(isProRes(out.videoBitrate));
        const auto options = gifExportOptions(settings);
        EXPECT_DOUBLE_EQ(options.fps, c.outFps);
        EXPECT_EQ(options.width, 640);
        EXPECT_EQ(options.loopCount, 0);
    }
}

TEST(GIFConverterTest, FrameCountsTimesAndDelays) {
    const GIFConverter::Options fifteen{15, 640, 0};
    EXPECT_EQ(GIFConverter::frameCount(2.5, fifteen), 38);
    EXPECT_EQ(GIFConverter::frameCount(4.0, fifteen), 60);
    EXPECT_EQ(GIFConverter::frameCount(2.01, fifteen), 31);
    EXPECT_EQ(GIFConverter::frameCount(0, fifteen), 0);
    EXPECT_EQ(GIFConverter::frameTime(30, fifteen), secs(2.0));
    EXPECT_DOUBLE_EQ(GIFConverter::effectiveFps({60, 0, 0}), 30);

    const auto delays = GIFConverter::frameDelays(60, fifteen);
    int total = 0;
    for (int d : delays) {
        EXPECT_TRUE(d == 6 || d == 7) << d;
        total += d;
    }
    EXPECT_EQ(total, 400);  // 4.0 s exactly, no drift
}

}  // namespace
}  // namespace zelvo
