#include "editor/shell/EditorLayout.h"
#include "editor/shell/ExportChoices.h"
#include "export/SizeEstimate.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

struct Size {
    std::int64_t w, h;
};

TEST(ExportResolution, TagsAndScalesGiveEvenSizesOfTheCanvasAspect) {
    struct Case {
        Size canvas;
        std::optional<int> tag;
        std::optional<double> scale;
        Size expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 720, {}, {1280, 720}},
        {{1080, 1920}, 720, {}, {406, 720}},    // 405 made even
        {{1080, 1920}, 720, 0.75, {306, 540}},  // 304.5 rounds to 305, made even
        {{1366, 768}, {}, 0.75, {1026, 576}},
        {{1920, 1080}, 2160, {}, {3840, 2160}},
        {{1920, 1080}, {}, {}, {1920, 1080}},
        {{1921, 1081}, {}, {}, {1922, 1082}},  // an odd canvas is made even for the encoder
        {{1920, 0}, 720, {}, {1280, 720}},     // no canvas height: 16:9
        {{1920, 1080}, {}, 0.5, {960, 540}},
    };
    for (const Case& c : cases) {
        const VideoResolution out = outputResolution({c.canvas.w, c.canvas.h}, c.tag, c.scale);
        EXPECT_EQ(out.width, c.expected.w) << c.canvas.w << "x" << c.canvas.h;
        EXPECT_EQ(out.height, c.expected.h) << c.canvas.w << "x" << c.canvas.h;
    }
    EXPECT_EQ(resolutionText({1280, 720}), "1280 \u00d7 720");
}

TEST(ExportEstimate, TheFooterTellsTheTimeFromTheLengthAndTheSizeInMegabytesOrGigabytes) {
    struct Case {
        double duration;
        std::int64_t bytes;
        std::string expected;
    };
    const std::string head = "Estimation \u2014 Export time ";
    const std::string mid = " seconds \u2014 Output size ";
    const Case cases[] = {
        {60, 113'200'000, head + "24" + mid + "113 MB"},
        {600, 1'132'000'000, head + "240" + mid + "1.1 GB"},
        {24, 4'420'000, head + "9" + mid + "4.4 MB"},
        {2.4, 380'000, head + "1" + mid + "0.4 MB"},
        {0, 0, head + "1" + mid + "0 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(estimatedFooter(c.duration, c.bytes), c.expected) << c.duration;
}

TEST(ExportEstimate, AMovieIsEstimatedAtItsOutputSizeAndRateAndAGifByItsClass) {
    ExportSettings canvas;
    canvas.resolution = {1920, 1080};
    ExportChoices full;
    full.frameRate = 60;
    ExportChoices small = full;
    small.heightTag = 720;
    small.frameRate = 30;
    const double d = 24;
    const std::int64_t big = estimatedOutputBytes(canvas, full, VideoFormat::mp4, d);
    // The movie's own settings decide, not the class alone.
    const std::int64_t less = estimatedOutputBytes(canvas, small, VideoFormat::mp4, d);
    EXPECT_EQ(big, estimatedExportBytes(exportSettingsFor(canvas, full, VideoFormat::mp4, {}), d));
    EXPECT_EQ(less, estimatedExportBytes(exportSettingsFor(canvas, small, VideoFormat::mp4, {}), d));
    EXPECT_LT(less, big * 2 / 3);
    // A GIF keeps its class's estimate.
    EXPECT_EQ(estimatedOutputBytes(canvas, full, VideoFormat::gif, 10), 18'870'000);
}

TEST(ExportLengthRules, GifUpToThirtySecondsAndTheSizeNotePastSixMinutes) {
    const std::pair<double, bool> gif[] = {{0, false}, {0.5, true}, {30, true}, {30.01, false}};
    for (auto [d, allowed] : gif) EXPECT_EQ(isGifAllowed(d), allowed) << d;
    EXPECT_FALSE(shouldOfferSizeReduction(360));
    EXPECT_TRUE(shouldOfferSizeReduction(360.5));
    ExportChoices choices;
    EXPECT_EQ(dialogDuration(choices, 12), 12);  // not measured: the timeline's
    choices.effectiveDuration = 42.5;
    EXPECT_EQ(dialogDuration(choices, 12), 42.5);
}

TEST(ExportFormat, GifOnlyWhileAllowedAndEveryOtherChoiceAnMpeg4Movie) {
    struct Case {
        VideoFormat chosen;
        double duration;
        VideoFormat written;
    };
    const Case cases[] = {
        {VideoFormat::gif, 30, VideoFormat::gif},   {VideoFormat::gif, 30.5, VideoFormat::mp4},
        {VideoFormat::gif, 0, VideoFormat::mp4},    {VideoFormat::mp4, 10, VideoFormat::mp4},
        {VideoFormat::mov, 10, VideoFormat::mp4},   {VideoFormat::m4v, 10, VideoFormat::mp4},
    };
    for (const Case& c : cases) {
        ExportChoices choices;
        choices.format = c.chosen;
        EXPECT_EQ(exportFormat(choices, c.duration), c.written) << int(c.chosen) << " " << c.duration;
    }
    const QDateTime at(QDate(2026, 12, 16), QTime(17, 5, 42));
    EXPECT_EQ(defaultExportFileName(VideoFormat::mp4, at), "Zelvo 2026-12-16 17-05.mp4");
    EXPECT_EQ(defaultExportFileName(VideoFormat::gif, at), "Zelvo 2026-12-16 17-05.gif");
}

TEST(ExportSettingsMapping, TheDialogsChoicesBecomeTheExportSettings) {
    ExportSettings current;
    current.resolution = {1920, 1080};
    current.audioBitrate = 128000;
    current.includeAlpha = true;
    current.preset = ExportPreset::custom;
    struct Case {
        const char* name;
        ExportChoices choices;
        VideoFormat format;
        double frameRate;
        VideoBitrate bitrate;
        VideoResolution resolution;
    };
    const auto with = [](auto change) {
        ExportChoices c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"defaults", ExportChoices{}, VideoFormat::mp4, 60, VideoBitrate::veryHigh, {1920, 1080}},
        {"social at 30", with([](ExportChoices& c) {
             c.compression = CompressionQuality::socialMedia;
             c.frameRate = 30;
         }),
         VideoFormat::mp4, 30, VideoBitrate::high, {1920, 1080}},
        {"web 720p half", with([](ExportChoices& c) {
             c.compression = CompressionQuality::web;
             c.heightTag = 720;
             c.scale = 0.5;
             c.frameRate = 24;
         }),
         VideoFormat::mp4, 24, VideoBitrate::medium, {640, 360}},
        {"gif 4K at 120", with([](ExportChoices& c) {
             c.format = VideoFormat::gif;
             c.heightTag = 2160;
             c.frameRate = 120;
         }),
         VideoFormat::gif, 120, VideoBitrate::veryHigh, {3840, 2160}},
    };
    for (const Case& c : cases) {
        const ExportSettings settings = exportSettingsFor(current, c.choices, c.format, "/tmp/out/Zelvo.mp4");
        EXPECT_EQ(settings.format, c.format) << c.name;
        EXPECT_EQ(settings.frameRate, c.frameRate) << c.name;
        EXPECT_EQ(settings.videoBitrate, c.bitrate) << c.name;
        EXPECT_EQ(settings.resolution, c.resolution) << c.name;
        EXPECT_EQ(settings.outputURL, std::filesystem::path("/tmp/out/Zelvo.mp4")) << c.name;
        // What the dialog does not offer stays as it was.
        ExportSettings untouched = settings;
        untouched.format = current.format;
        untouched.frameRate = current.frameRate;
        untouched.videoBitrate = current.videoBitrate;
        untouched.resolution = current.resolution;
        untouched.outputURL = current.outputURL;
        EXPECT_EQ(untouched, current) << c.name;
    }
    ExportChoices clipboard;
    clipboard.destination = ExportDestination::clipboard;
    clipboard.compression = CompressionQuality::web;
    clipboard.frameRate = 30;
    const AnalyticsProperties properties = exportStartedProperties(clipboard, {1280, 720});
    EXPECT_EQ(properties, (AnalyticsProperties{{"format", std::string("MP4")},
                                               {"fps", 30.0},
                                               {"resolution", std::string("1280x720")},
                                               {"quality", std::string("Web")},
                                               {"destination", std::string("Clipboard")}}));
    EXPECT_EQ(frameRateTitle(29.97), "29 FPS");
    const std::pair<double, std::string> percents[] = {{0, "0%"}, {0.426, "42%"}, {0.999, "99%"}, {1, "100%"}};
    for (const auto& [progress, text] : percents) EXPECT_EQ(percentText(progress), text);
}

TEST(TimelineHeight, AddsTheRowsAndLanesWithinItsBounds) {
    using M = RightPanelMode;
    struct Case {
        TimelineHeightInputs inputs;
        double expected;
    };
    const Case cases[] = {
        {{{}, false, false, M::layouts}, 140},  // 135 raised
        {{{60, 40}, true, false, M::layouts}, 274},
        {{{60, 40}, true, false, M::touch}, 319},
        {{{60, 40}, true, true, M::layouts}, 319},
        {{std::vector<double>(8, 60), true, true, M::layouts}, 400},
    };
    for (const Case& c : cases) EXPECT_EQ(timelineHeight(c.inputs), c.expected);
}

TEST(FirstPanel, SingleScreenProjectsOpenOnAudio) {
    const auto layer = [](CapturedSourceType type) {
        VideoLayer l;
        l.source.type = type;
        return l;
    };
    using T = CapturedSourceType;
    using M = RightPanelMode;
    const std::pair<std::vector<VideoLayer>, M> cases[] = {
        {{layer(T::screen), layer(T::camera)}, M::layouts},
        {{layer(T::screen)}, M::audio},
        {{layer(T::screen), layer(T::window)}, M::layouts},
        {{}, M::audio},
        {{layer(T::camera)}, M::layouts},
    };
    for (const auto& [layers, expected] : cases) EXPECT_EQ(firstPanelMode(layers, M::layouts), expected);
}

}  // namespace
}  // namespace zelvo
