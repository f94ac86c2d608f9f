// The live compositor and its movie writer with real small encodes: what the frames show, what the
// movie holds, and which frames the gates refuse.

#include "editor/shell/tests/ShellTestSupport.h"
#include "instant/InstantLiveCompositor.h"
#include "instant/LiveCompositeWriter.h"
#include "platform/media/tests/DecodedMedia.h"
#include "recording/InstantCompositionBuilder.h"

#include "InstantTestMovie.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

namespace zelvo {
namespace {

namespace fs = std::filesystem;
using test::solidFrame;

constexpr std::uint32_t kScreenBlue = 0xff0000ffu;
constexpr std::uint32_t kCameraGreen = 0xff00ff00u;

using test::Rgb;
using test::rgbAt;

bool near(Rgb a, Rgb b, int tolerance = 40) { return a.distance(b) <= 3 * tolerance; }

// A 320 x 180 composition over a red background with the camera bubble in the top-right quarter.
InstantComposition smallComposition(bool withCamera, double cornerRadius = 0, bool shadows = false) {
    InstantPreferences prefs;
    prefs.background.type = BackgroundSettings::BackgroundType::color;
    prefs.background.color = {1, 0, 0, 1};
    prefs.background.contentPadding = 0.1;
    prefs.background.contentCornerRadius = cornerRadius;
    prefs.containerShadow = shadows;
    prefs.cameraShadow = shadows;
    prefs.cameraMask = MaskShape(MaskShape::Kind::circle);
    prefs.cameraLayout = std::pair{Point{0.75, 0.35}, Size{0.3, 0.3}};
    InstantComposition composition = buildInstantComposition(prefs, {1920, 1080}, withCamera);
    composition.renderSize = {320, 180};
    composition.fps = 30;
    return composition;
}

// Turns until `done` holds, for at most 30 s of work.
template <class Done>
bool spinUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
        if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
}

// Hands frames over one at a time (each written before the next), the way a 30 fps capture would on
// an idle machine, and finishes the movie.
std::optional<fs::path> record(InstantLiveCompositor& compositor, int frames, PixelBufferRef screen = nullptr) {
    if (!screen) screen = solidFrame(320, 180, kScreenBlue);
    for (int i = 0; i < frames; ++i) {
        if (!spinUntil([&] { return compositor.writtenFrames() + compositor.droppedFrames() >= i; }))
            return std::nullopt;
        compositor.ingestScreenFrame({screen, MediaTime::fromSeconds(50 + i / 30.0)});
    }
    if (!spinUntil([&] { return compositor.drawnFrames() >= frames; })) return std::nullopt;
    return compositor.finishNow();
}

TEST(InstantFrameTime, CountsFromTheFirstFrameAndNeverGoesBack) {
    const MediaTime first = MediaTime::fromSeconds(10);
    EXPECT_EQ(instantFrameTime(first, first), 0);
    EXPECT_DOUBLE_EQ(instantFrameTime(MediaTime::fromSeconds(10.5), first), 0.5);
    EXPECT_EQ(instantFrameTime(MediaTime::fromSeconds(9), first), 0);
}

TEST(LiveCompositor, DrawsScreenAndCameraOverTheBackgroundIntoAMovie) {
    QTemporaryDir dir;
    const fs::path movie = fs::path(dir.path().toStdString()) / "instant.mov";
    auto compositor = std::make_shared<InstantLiveCompositor>(smallComposition(true));
    compositor->start(movie, {{"com.zelvo.content-type", "tutorial"}});
    compositor->cameraSlot().store(solidFrame(64, 64, kCameraGreen));
    const auto finished = record(*compositor, 30);
    ASSERT_EQ(finished, movie);
    EXPECT_EQ(compositor->droppedFrames(), 0);

    const auto preview = compositor->latestPreview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(near(rgbAt(*preview, 0.02, 0.02), {255, 0, 0}));    // the background in the padding
    EXPECT_TRUE(near(rgbAt(*preview, 0.3, 0.7), {0, 0, 255}));      // the screen
    EXPECT_TRUE(near(rgbAt(*preview, 0.75, 0.35), {0, 255, 0}));    // the camera at its stored place
    // The bubble's square corner lies outside its circle: the screen shows there.
    const double half = 0.3 / 2;
    EXPECT_TRUE(near(rgbAt(*preview, 0.75 - half * 180 / 320 * 0.95, 0.35 - half * 0.95), {0, 0, 255}));

    const decoded::Media media = decoded::decode(movie);
    ASSERT_FALSE(media.streams.empty());
    EXPECT_EQ(media.streams[0].codec, "h264");
    EXPECT_EQ(media.pictures.size(), 30u);
    EXPECT_NEAR(media.durationSeconds, 1.0, 0.05);
    EXPECT_EQ(media.metadata.at("com.zelvo.content-type"), "tutorial");
    EXPECT_TRUE(near(rgbAt(*media.pictures.back().pixels, 0.75, 0.35), {0, 255, 0}, 60));
}

// A picture whose every pixel differs from its neighbours, so a pixel misplaced or missed shows.
std::shared_ptr<PixelBuffer> patternFrame(int width, int height) {
    auto frame = solidFrame(width, height, 0xff000000u);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | std::uint32_t(x * 7 & 0xff) << 16 | std::uint32_t(y * 5 & 0xff) << 8 |
                     std::uint32_t((x + y) & 0xff);
    }
    return frame;
}

// A thick yellow line across the middle of the frame, over rows that more than one band draws.
DrawingStroke yellowStroke() {
    DrawingStroke stroke;
    stroke.color = {1, 1, 0, 1};
    stroke.strokeWidth = 40;
    for (int i = 0; i <= 4; ++i) {
        DrawingEvent e;
        e.timestamp = i * 0.01;
        e.position = {0.2 + 0.05 * i, 0.5};
        e.type = i == 0 ? DrawingEvent::EventType::start : i == 4 ? DrawingEvent::EventType::end : DrawingEvent::EventType::move;
        e.color = stroke.color;
        e.strokeWidth = 40;
        stroke.points.push_back(e);
    }
    return stroke;
}

TEST(LiveCompositor, ItsFramesAreTheExportCompositorsPixelForPixel) {
    // The take draws its frames over a background made once; the movie must not differ from the
    // project exported. A screen larger than the frame, so it is shrunk into its box.
    struct Case {
        const char* name;
        double cornerRadius;
        bool shadows;
        bool camera;
        bool stroke = false;
    };
    for (const Case& c : {Case{"plain", 0, false, false}, Case{"plain with a camera", 0, false, true},
                          Case{"rounded and shadowed with a camera", 14, true, true},
                          Case{"rounded and shadowed", 14, true, false},
                          Case{"with a camera and a stroke", 0, false, true, true}}) {
        QTemporaryDir dir;
        const InstantComposition composition = smallComposition(c.camera, c.cornerRadius, c.shadows);
        auto compositor = std::make_shared<InstantLiveCompositor>(composition);
        compositor->start(fs::path(dir.path().toStdString()) / "instant.mov", {});
        // A camera picture smaller than its bubble is drawn as it is.
        const auto camera = patternFrame(32, 32);
        if (c.camera) compositor->cameraSlot().store(camera);
        const std::vector<DrawingStroke> strokes = c.stroke ? std::vector{yellowStroke()} : std::vector<DrawingStroke>{};
        if (c.stroke) compositor->eventStore().store(std::make_shared<const std::vector<DrawingStroke>>(strokes));
        const auto screen = patternFrame(400, 240);
        ASSERT_TRUE(record(*compositor, 3, screen)) << c.name;
        const auto preview = compositor->latestPreview();
        ASSERT_TRUE(preview) << c.name;

        const auto model = instantRenderModel(composition, strokes, Size{400, 240},
                                              c.camera ? std::optional(Size{32, 32}) : std::nullopt);
        SourceFrames sources;
        sources.emplace(kInstantScreenTrack, Image::fromPixels(screen));
        if (c.camera) sources.emplace(kInstantCameraTrack, Image::fromPixels(camera));
        const auto expected = Image::acquireBuffer(320, 180);
        TarnwickCompositor::compositeFrameInto(*model, sources, composition.renderSize, 2 / 30.0, *expected);
        int differing = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) differing += preview->pixel(x, y) != expected->pixel(x, y);
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST(LiveCompositor, TheCameraFillsItsRoundBubbleFromThePicturesCentre) {
    // Thirds of yellow, green and magenta: the circle shows the picture's middle square, a band of
    // yellow and of magenta alike on either side of the green.
    constexpr std::uint32_t yellow = 0xffffff00u, magenta = 0xffff00ffu;
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{96, 54}}) {  // shrunk; as it is
        QTemporaryDir dir;
        auto compositor = std::make_shared<InstantLiveCompositor>(smallComposition(true));
        compositor->start(fs::path(dir.path().toStdString()) / "instant.mov", {});
        auto camera = solidFrame(width, height, kCameraGreen);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(camera->row(y));
            for (int x = 0; x < width; ++x)
                if (3 * x < width)
                    row[x] = yellow;
                else if (3 * x >= 2 * width)
                    row[x] = magenta;
        }
        compositor->cameraSlot().store(camera);
        ASSERT_TRUE(record(*compositor, 3));
        const auto preview = compositor->latestPreview();
        ASSERT_TRUE(preview);
        // Across the bubble's middle row.
        int yellows = 0, greens = 0, magentas = 0;
        const auto* row = reinterpret_cast<const std::uint32_t*>(preview->row(63));
        for (int x = 0; x < 320; ++x) {
            const Rgb c{int((row[x] >> 16) & 0xff), int((row[x] >> 8) & 0xff), int(row[x] & 0xff)};
            yellows += near(c, {255, 255, 0});
            greens += near(c, {0, 255, 0});
            magentas += near(c, {255, 0, 255});
        }
        // The middle square of a 16:9 picture: a fifth of yellow, three fifths of green, a fifth of magenta.
        const int across = yellows + greens + magentas;
        EXPECT_GT(across, 40) << width;
        EXPECT_NEAR(yellows, magentas, 2) << width;
        EXPECT_NEAR(greens, 0.59 * across, 3) << width;
    }
}

TEST(LiveCompositor, ARectangularCameraWithoutAStoredCornerHasRoundedCorners) {
    InstantPreferences prefs;
    prefs.background.type = BackgroundSettings::BackgroundType::color;
    prefs.background.color = {1, 0, 0, 1};
    prefs.containerShadow = false;
    prefs.cameraShadow = false;
    prefs.cameraMask = MaskShape(MaskShape::Kind::rectangle);
    prefs.cameraCornerRadius = 0;  // square corners saved by the slider
    prefs.cameraLayout = std::pair{Point{0.5, 0.5}, Size{0.6, 0.6}};
    InstantComposition composition = buildInstantComposition(prefs, {1920, 1080}, true);
    composition.renderSize = {320, 180};
    composition.fps = 30;
    QTemporaryDir dir;
    auto compositor = std::make_shared<InstantLiveCompositor>(composition);
    compositor->start(fs::path(dir.path().toStdString()) / "instant.mov", {});
    // A camera picture far larger than the bubble: shrunk before it is drawn, with no seam at its edges.
    compositor->cameraSlot().store(solidFrame(1280, 720, kCameraGreen));
    ASSERT_TRUE(record(*compositor, 3));
    const auto preview = compositor->latestPreview();
    ASSERT_TRUE(preview);

    // The camera's box: the rows and columns where it shows.
    const auto green = [&](int x, int y) { return near(rgbAt(*preview, x / 319.0, y / 179.0), {0, 255, 0}); };
    int left = 320, right = -1, top = 180, bottom = -1;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x)
            if (green(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // 0.6 of the height, 0.72 times as wide, edge to edge.
    ASSERT_NEAR(bottom - top + 1, 0.6 * 180, 2);
    ASSERT_NEAR(right - left + 1, 0.6 * 180 * 0.72, 2);
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    EXPECT_TRUE(green(midX, top + 1) && green(midX, bottom - 1) && green(left + 1, midY) &&
                green(right - 1, midY));
    // 0.45 of the half side rounds each corner by about 9 pixels: the corners show the screen.
    for (const auto& [x, y] : {std::pair{left + 1, top + 1},
                               {right - 1, top + 1},
                               {left + 1, bottom - 1},
                               {right - 1, bottom - 1}})
        EXPECT_FALSE(green(x, y)) << x << "," << y;
}

TEST(LiveCompositor, WithoutACameraTheScreenFillsTheBubblesPlace) {
    QTemporaryDir dir;
    auto compositor = std::make_shared<InstantLiveCompositor>(smallComposition(false));
    compositor->start(fs::path(dir.path().toStdString()) / "instant.mov", {});
    compositor->cameraSlot().store(solidFrame(64, 64, kCameraGreen));  // never read
    ASSERT_TRUE(record(*compositor, 3));
    EXPECT_TRUE(near(rgbAt(*compositor->latestPreview(), 0.75, 0.35), {0, 0, 255}));
}

TEST(LiveCompositor, LiveStrokesAreDrawnOverTheScreen) {
    QTemporaryDir dir;
    auto compositor = std::make_shared<InstantLiveCompositor>(smallComposition(false));
    compositor->start(fs::path(dir.path().toStdString()) / "instant.mov", {});
    compositor->eventStore().store(std::make_shared<const std::vector<DrawingStroke>>(std::vector{yellowStroke()}));
    ASSERT_TRUE(record(*compositor, 3));
    const Rgb drawn = rgbAt(*compositor->latestPreview(), 0.1 + 0.8 * 0.3, 0.5);
    EXPECT_FALSE(near(drawn, {0, 0, 255})) << drawn.r << "," << drawn.g << "," << drawn.b;
}

// The stop awaits finish() and then lets go of the compositor: a reference lost on the way frees it
// under the caller's feet.
TEST(LiveCompositor, AwaitedFinishLeavesTheCallersReferenceTheOnlyOne) {
    testing::application();
    QTemporaryDir dir;
    const fs::path movie = fs::path(dir.path().toStdString()) / "instant.mov";
    auto compositor = std::make_shared<InstantLiveCompositor>(smallComposition(false));
    compositor->start(movie, {});
    compositor->ingestScreenFrame({solidFrame(320, 180, kScreenBlue), MediaTime::fromSeconds(50)});
    ASSERT_TRUE(spinUntil([&] { return compositor->drawnFrames() >= 1; }));
    EXPECT_EQ(QCoro::waitFor(compositor->finish()), movie);
    // The worker's task may still be letting go of its own reference.
    EXPECT_TRUE(spinUntil([&] { return compositor.use_count() <= 1; }));
    EXPECT_EQ(compositor.use_count(), 1);
}

TEST(LiveCompositor, FinishWithoutFramesLeavesNoFile) {
    QTemporaryDir dir;
    const fs::path movie = fs::path(dir.path().toStdString()) / "instant.mov";
    auto compositor = std::make_shared<InstantLiveCompositor>(smallComposition(true));
    compositor->start(movie, {});
    EXPECT_EQ(compositor->finishNow(), std::nullopt);
    EXPECT_FALSE(fs::exists(movie));
    auto never = std::make_shared<InstantLiveCompositor>(smallComposition(true));
    EXPECT_EQ(never->finishNow(), std::nullopt);  // not started
}

TEST(LiveCompositeWriter, RefusesAThirdFrameWhileTwoWaitAndIgnoresFramesAfterTheFinish) {
    QTemporaryDir dir;
    const fs::path movie = fs::path(dir.path().toStdString()) / "instant.mov";
    LiveCompositeWriterSettings settings;
    settings.width = 320;
    settings.height = 180;
    settings.fps = 30;
    LiveCompositeWriter writer(movie, settings);
    std::promise<void> hold;
    writer.runOnWriteQueue([held = hold.get_future().share()] { held.wait(); });
    for (int i = 0; i < 3; ++i) writer.append(solidFrame(320, 180, kScreenBlue), MediaTime::fromSeconds(i / 30.0));
    EXPECT_EQ(writer.droppedFrames(), 1);
    hold.set_value();
    auto finished = writer.finish();
    writer.append(solidFrame(320, 180, kScreenBlue), MediaTime::fromSeconds(1));
    ASSERT_EQ(finished.get(), movie);
    EXPECT_EQ(writer.writtenFrames(), 2);
    EXPECT_EQ(decoded::decode(movie).pictures.size(), 2u);
}

TEST(LiveCompositeWriter, AnUnwritableFolderFailsToStartInItsOwnWords) {
    LiveCompositeWriterSettings settings;
    try {
        LiveCompositeWriter writer("/proc/zelvo-no-such-folder/instant.mov", settings);
        FAIL() << "the writer started";
    } catch (const Error& e) {
        EXPECT_EQ(e.domain(), LiveCompositeWriter::kErrorDomain);
        EXPECT_EQ(e.code(), -1);
        EXPECT_NE(e.description().find("startWriting() failed for H.264"), std::string::npos);
    }
}

}  // namespace
}  // namespace zelvo
