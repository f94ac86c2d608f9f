#include "editor/canvas/CanvasView.h"

#include "compositor/RenderModel.h"
#include "compositor/TarnwickCompositor.h"
#include "compositor/ClosingClip.h"
#include "editor/canvas/tests/FrameCompare.h"
#include "editor/canvas/tests/StandardScene.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/tests/FixtureMedia.h"
#include "model/StandardLayout.h"
#include "state/RightPanelMode.h"
#include "state/SystemSounds.h"
#include "state/testing/StateFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

namespace zelvo::editor {
namespace {

constexpr int kWaitMs = 15000;  // decoding threads on a loaded machine; waits end once it is there
const QSize kArea{1360, 800};    // a 1280 x 720 canvas at (40, 40)

void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

// A press, moves through `path` and a release, as a person drags.
void drag(QWidget& widget, QPointF from, const std::vector<QPointF>& path, Qt::KeyboardModifiers modifiers = {}) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    for (const QPointF& p : path) sendMouse(widget, QEvent::MouseMove, p, Qt::LeftButton, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, path.empty() ? from : path.back(), Qt::NoButton, modifiers);
}

using testing::psnr;

class FakeSounds : public SystemSounds {
public:
    void play(std::string_view name) override { played.emplace_back(name); }
    std::vector<std::string> played;
};

class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::MovieSpec spec;
        spec.width = 320;
        spec.height = 180;
        spec.frameCount = 60;
        spec.markCorner = true;
        screen_ = folder_.file("screen.mov");
        fixture::writeMovie(screen_, spec);
        spec.width = 160;
        spec.height = 90;
        spec.firstIndex = 100;
        camera_ = folder_.file("camera.mov");
        fixture::writeMovie(camera_, spec);
        editor_ = state_.editor();
        editor_->setDocument(testing::standardScene(screen_, camera_, 2.0));
    }

    std::unique_ptr<CanvasView> show(CanvasDeps deps = {}) {
        auto view = std::make_unique<CanvasView>(*editor_, deps);
        view->resize(kArea);
        view->show();
        EXPECT_TRUE(settle(*view));
        return view;
    }

    // Until everything asked for is composed, every movie layer with its picture.
    bool settle(CanvasView& view) {
        return QTest::qWaitFor(
            [&] {
                if (!view.isIdle()) return false;
                const CanvasFrame& frame = view.composedFrame();
                if (frame.generation != view.generation()) return false;
                for (const VideoLayer& layer : editor_->layers())
                    if (!view.showsPlaceholder(layer.id) && !frame.pictureTimes.contains(layer.id)) return false;
                const auto closing = view.closingStart();
                return !closing || frame.time < *closing || frame.closingPictureTime.has_value();
            },
            kWaitMs);
    }

    // The export's way to the frame on show: the document's render model at 1280 x 720 with its
    // background and logo pictures, the sources decoded whole at the frame's picture times, the
    // closing clip placed over the end.
    QImage exportedFrame(const CanvasFrame& frame) const {
        const ProjectDocument document = editor_->document();
        RenderModelRequest request;
        request.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(document.timeline.duration)};
        request.renderSize = {1280, 720};
        request.canvasHeight = editor_->editorCanvasHeight();
        request.pictures = DocumentPictures::decode(document.style());
        SourceFrames sources;
        std::int32_t track = 1;
        for (const VideoLayer& l : document.layers) {
            const auto at = frame.pictureTimes.find(l.id);
            if (at == frame.pictureTimes.end()) continue;
            ImageGenerator generator(Asset::open(*l.source.fileURL));
            const GeneratedImage picture = generator.copyImage(MediaTime::fromSeconds(at->second));
            request.sources.push_back(
                {l.id, track, {double(picture.pixels->width()), double(picture.pixels->height())}, {}});
            sources[track++] = Image::fromPixels(picture.pixels);
        }
        const auto instruction = buildRenderModel(document, std::move(request));
        // Placed, the clip also turns the fade to black off before it starts.
        if (document.closerSettings.isEnabled) {
            const AssetRef closing = Asset::open(*document.closerSettings.videoURL);
            const auto video = closingVideoTrack(*closing);
            placeClosingClip(*instruction, track,
                             closingTiming(MediaTime::fromSeconds(document.timeline.duration), video->timeRange.duration),
                             {1280, 720});
            if (frame.closingPictureTime) {
                sources[track] = Image::fromPixels(
                    ImageGenerator(closing).copyImage(MediaTime::fromSeconds(*frame.closingPictureTime)).pixels);
            }
        }
        return TarnwickCompositor::compositeFrame(*instruction, sources, {1280, 720}, frame.time)
            .toQImage()
            .convertToFormat(QImage::Format_ARGB32);
    }

    // The text slide over the scene, the playhead inside its fade.
    ThumbnailSettings showTextSlide(const std::string& text, double blur, double fade) {
        ThumbnailSettings slide = editor_->thumbnailSettings();
        slide.isEnabled = true;
        slide.mode = ThumbnailSettings::ThumbnailMode::textOverlay;
        slide.overlayText = text;
        slide.textFontName = "DejaVu Sans";
        slide.backgroundBlur = blur;
        slide.fadeDuration = fade;
        editor_->setThumbnailSettings(slide);
        editor_->setPlayhead(0.5);
        return slide;
    }

    VideoLayer layer(std::size_t i) const { return editor_->layers().at(i); }
    // The middle of a layer's frame in the widget.
    QPointF centreOf(const CanvasView& view, std::size_t i) const {
        const Rect canvas = view.canvasFrame();
        const Rect f = layerFrame(layer(i), canvas.size, editor_->background().contentPadding);
        return {canvas.x() + f.midX(), canvas.y() + f.midY()};
    }

    fixture::TestFolder folder_;
    std::filesystem::path screen_, camera_;
    zelvo::testing::StateFixture state_;
    std::unique_ptr<EditorState> editor_;
};

// Also over the end, where a closing clip of 1.5 s covers the last second of the 2 s scene, as the
// export places it (a 4:3 movie on the 16:9 frame, cut at the edges), and with an animated gradient
// background and a turning border on the camera, drawn for the playhead's time as the export draws
// them.
TEST_F(CanvasViewTest, DrawsWhatTheExportWritesOutsideTheInteractiveLayer) {
    fixture::MovieSpec spec;
    spec.width = 240;
    spec.height = 180;
    spec.frameCount = 45;
    spec.firstIndex = 500;
    spec.markCorner = true;
    const auto closingMovie = folder_.file("closing.mov");
    fixture::writeMovie(closingMovie, spec);
    struct Case {
        bool closing;
        double time;
        bool closingShown;
        bool clickZoom = false;
        bool animated = false;
    };
    for (const Case c : {Case{false, 1.0, false}, Case{true, 0.9, false}, Case{true, 1.6, true},
                         Case{false, 1.2, false, true}, Case{false, 1.3, false, false, true}}) {
        SCOPED_TRACE(::testing::Message() << "closing clip " << c.closing << " at " << c.time
                                          << ", click zoom " << c.clickZoom << ", animated " << c.animated);
        BackgroundSettings background = editor_->background();
        background.animatedGradient.reset();
        if (c.animated) background.animatedGradient = BackgroundSettings::AnimatedGradientStyle::waves;
        editor_->setBackground(background);
        std::vector<VideoLayer> layers = editor_->layers();
        layers[1].border.style =
            c.animated ? BorderSettings::BorderStyle::animatedGradient : BorderSettings::BorderStyle::solid;
        editor_->setLayers(layers);
        CursorSettings cursor = editor_->cursorSettings();
        cursor.clickZoomEnabled = c.clickZoom;
        editor_->setCursorSettings(cursor);
        if (c.clickZoom) {  // well into the zoom of the click at 0.75 s
            RenderModelRequest request;
            request.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(2)};
            request.renderSize = {1280, 720};
            const auto zoom = buildRenderModel(editor_->document(), std::move(request))->clickZoomState(c.time);
            ASSERT_TRUE(zoom);
            EXPECT_GT(zoom->scale, 1.2);
        }
        CloserSettings closer;
        closer.isEnabled = c.closing;
        closer.videoURL = closingMovie;
        editor_->setCloserSettings(closer);
        editor_->setPlayhead(c.time);
        // Paused, the animated parts run on from the playhead with this clock, held still here.
        zelvo::testing::ManualClock clock(100);
        auto view = show({nullptr, &clock});
        if (c.closing) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->closingStart().has_value(); }, kWaitMs));
            EXPECT_DOUBLE_EQ(*view->closingStart(), 1.0);
            ASSERT_TRUE(settle(*view));
        }
        EXPECT_EQ(view->canvasFrame(), (Rect{40, 40, 1280, 720}));
        EXPECT_EQ(editor_->editorCanvasHeight(), 720);
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const CanvasFrame frame = view->paintedFrame();
        ASSERT_FALSE(frame.image.isEmpty());
        EXPECT_EQ(frame.closingPictureTime.has_value(), c.closingShown);
        if (frame.closingPictureTime) {
            EXPECT_NEAR(*frame.closingPictureTime, c.time - 1.0, 0.15);
        }
        const QImage exported = exportedFrame(frame);
        ASSERT_EQ(exported.size(), QSize(1280, 720));
        const QImage canvas = shot.copy(40, 40, 1280, 720);
        // The canvas outline covers its outermost two pixels.
        EXPECT_GE(psnr(canvas, exported, QRect(2, 2, 1276, 716)), 35.0);
        // The gradient moves slowly: in the corner, far from the layers, the pattern of another time
        // shows as a small but sure difference.
        if (c.animated) {
            EXPECT_GE(psnr(canvas, exported, QRect(2, 2, 24, 24)), 58.0);
        }
        // The time label and the veil stay outside the canvas.
        EXPECT_EQ(QColor(shot.pixel(10, 10)).rgb(), QColor::fromRgbF(0.08f, 0.08f, 0.08f).rgb());
    }
}

// What each inspector and panel sets reaches the canvas as the export draws it: a layer's transform,
// colour correction, green screen, effects and mask, the camera's shape and size, a wallpaper, a
// layout, the logo, and the opening slide and closing clip at the start, middle and end.
TEST_F(CanvasViewTest, EachPanelsChangeIsDrawnAsTheExportDrawsIt) {
    QImage picture(640, 360, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(40 + x / 4, 90 + y / 4, 160));
    const auto wallpaper = folder_.file("wallpaper.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(wallpaper.string())));
    QByteArray logoBytes;
    {
        QImage logo(96, 96, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        for (int y = 16; y < 80; ++y)
            for (int x = 16; x < 80; ++x) logo.setPixel(x, y, qRgba(250, 200, 30, 255));
        QBuffer buffer(&logoBytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(logo.save(&buffer, "PNG"));
    }
    fixture::MovieSpec spec;
    spec.width = 240;
    spec.height = 180;
    spec.frameCount = 45;
    spec.firstIndex = 500;
    const auto closingMovie = folder_.file("closing-clip.mov");
    fixture::writeMovie(closingMovie, spec);

    const auto screenLayer = [](EditorState& e, const std::function<void(VideoLayer&)>& edit) {
        std::vector<VideoLayer> layers = e.layers();
        edit(layers[0]);
        e.setLayers(layers);
    };
    const auto cameraLayer = [](EditorState& e, const std::function<void(VideoLayer&)>& edit) {
        std::vector<VideoLayer> layers = e.layers();
        edit(layers[1]);
        e.setLayers(layers);
    };
    struct Case {
        const char* what;
        std::function<void(EditorState&)> change;
        double time = 1.0;
    };
    const std::vector<Case> cases = {
        {"transform: moved, sized, turned and faded",
         [&](EditorState& e) {
             screenLayer(e, [](VideoLayer& l) {
                 l.position = {0.45, 0.48};
                 l.size = {0.8, 0.8};
                 l.rotation = 12;
                 l.opacity = 0.6;
             });
         }},
        {"colour correction",
         [&](EditorState& e) {
             screenLayer(e, [](VideoLayer& l) {
                 l.colorCorrection.brightness = 0.15;
                 l.colorCorrection.saturation = 1.6;
                 l.colorCorrection.temperature = 5000;
                 l.colorCorrection.vignetteIntensity = 0.5;
             });
         }},
        {"green screen",
         [&](EditorState& e) {
             cameraLayer(e, [](VideoLayer& l) {
                 l.chromaKey.isEnabled = true;
                 l.chromaKey.color = {0.9, 0.2, 0.2, 1};
             });
         }},
        {"effects",
         [&](EditorState& e) {
             screenLayer(e, [](VideoLayer& l) {
                 l.effects = {VideoEffect{.type = VideoEffect::EffectType::blur, .intensity = 0.5},
                              VideoEffect{.type = VideoEffect::EffectType::pixelate, .intensity = 0.4},
                              VideoEffect{.type = VideoEffect::EffectType::scanlines, .intensity = 0.6}};
             });
         }},
        {"mask: a star on the screen",
         [&](EditorState& e) {
             screenLayer(e, [](VideoLayer& l) {
                 l.mask.kind = MaskShape::Kind::star;
                 l.mask.points = 5;
             });
         }},
        {"camera: larger, mirrored, rounded rectangle",
         [&](EditorState& e) {
             cameraLayer(e, [](VideoLayer& l) {
                 l.size = {0.3, 0.3};
                 l.mirrorHorizontally = true;
                 l.mask.kind = MaskShape::Kind::roundedRectangle;
                 l.mask.radius = 24;
             });
         }},
        {"wallpaper",
         [&](EditorState& e) {
             BackgroundSettings background = e.background();
             background.type = BackgroundSettings::BackgroundType::wallpaper;
             background.imageURL = wallpaper;
             background.backgroundBlur = 4;
             e.setBackground(background);
         }},
        {"layout: 50 / 50",
         [&](EditorState& e) {
             std::vector<VideoLayer> layers = e.layers();
             for (const StandardLayout& layout : standardLayouts())
                 if (layout.name == "50 / 50") layout.apply(layers);
             e.setLayers(layers);
         }},
        {"logo",
         [&](EditorState& e) {
             LogoOverlay logo;
             logo.imageData = Data(logoBytes.begin(), logoBytes.end());
             logo.size = 0.1;
             logo.opacity = 0.8;
             e.setLogoOverlay(logo);
         }},
    };
    const auto brand = [&](EditorState& e) {
        ThumbnailSettings slide = e.thumbnailSettings();
        slide.isEnabled = true;
        slide.mode = ThumbnailSettings::ThumbnailMode::textOverlay;
        slide.overlayText = "Launch";
        slide.fadeDuration = 0.6;
        e.setThumbnailSettings(slide);
        CloserSettings closer;
        closer.isEnabled = true;
        closer.videoURL = closingMovie;
        e.setCloserSettings(closer);
        LogoOverlay logo;
        logo.imageData = Data(logoBytes.begin(), logoBytes.end());
        e.setLogoOverlay(logo);
    };
    std::vector<Case> all = cases;
    for (const double time : {0.3, 1.0, 1.6}) all.push_back({"opening slide, logo and closing clip", brand, time});

    const ProjectDocument scene = editor_->document();
    for (const Case& c : all) {
        SCOPED_TRACE(::testing::Message() << c.what << " at " << c.time);
        editor_->setDocument(scene);
        c.change(*editor_);
        editor_->setPlayhead(c.time);
        zelvo::testing::ManualClock clock(100);
        auto view = show({nullptr, &clock});
        if (editor_->closerSettings().isEnabled) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->closingStart().has_value(); }, kWaitMs));
            ASSERT_TRUE(settle(*view));
        }
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage exported = exportedFrame(view->paintedFrame());
        ASSERT_EQ(exported.size(), QSize(1280, 720));
        EXPECT_GE(psnr(shot.copy(40, 40, 1280, 720), exported, QRect(2, 2, 1276, 716)), 35.0);
    }
}

// The cursor panel's click effect shows on the canvas around the click, and only there: the export
// draws none, so outside the effect the two agree.
TEST_F(CanvasViewTest, TheClickEffectChosenShowsOnTheCanvasAlone) {
    editor_->setPlayhead(0.8);  // 0.05 s after the click at 0.75 s
    for (const char* effect : {"None", "Ripple", "Spotlight", "Dot", "Arrow Flash"}) {
        SCOPED_TRACE(effect);
        CursorSettings cursor = editor_->cursorSettings();
        cursor.clickEffect = effect;
        editor_->setCursorSettings(cursor);
        zelvo::testing::ManualClock clock(100);
        auto view = show({nullptr, &clock});
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(40, 40, 1280, 720);
        const QImage exported = exportedFrame(view->paintedFrame());
        RenderModelRequest request;
        request.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(2)};
        request.renderSize = {1280, 720};
        const auto model = buildRenderModel(editor_->document(), std::move(request));
        const auto area = model->clickEffectArea(0.8, {1280, 720}, nullptr, 1);
        EXPECT_EQ(area.has_value(), std::string(effect) != "None");
        const QRect effectArea = area ? QRectF(area->x(), area->y(), area->width(), area->height()).toAlignedRect()
                                      : QRect();
        EXPECT_GE(psnr(shot, exported, QRect(2, 2, 1276, 716), {effectArea.adjusted(-2, -2, 2, 2)}), 35.0);
        if (area) {
            EXPECT_LT(psnr(shot, exported, effectArea.intersected(QRect(2, 2, 1276, 716))), 30.0);
        }
    }
}

TEST_F(CanvasViewTest, AClickSelectsAndAMoveDragIsOneUndoStep) {
    auto view = show();
    const std::size_t undoBefore = editor_->undoDepth();
    // A press that moves one point is a click: the topmost layer under it is selected.
    drag(*view, centreOf(*view, 1), {centreOf(*view, 1) + QPointF(1, 0)});
    EXPECT_EQ(editor_->selectedLayerID(), layer(1).id);
    EXPECT_EQ(editor_->undoDepth(), undoBefore);
    EXPECT_EQ(layer(1).position, (Point{0.88, 0.8}));

    // The screen layer, dragged 64 points right in three moves, then 1 point from the middle (snapped).
    const QPointF from = centreOf(*view, 0) + QPointF(-300, -200);
    drag(*view, from, {from + QPointF(20, 0), from + QPointF(40, 10), from + QPointF(64, 36)});
    EXPECT_EQ(editor_->selectedLayerID(), layer(0).id);
    EXPECT_EQ(editor_->undoDepth(), undoBefore + 1);
    EXPECT_NEAR(layer(0).position.x, 0.55, 1e-9);
    EXPECT_NEAR(layer(0).position.y, 0.55, 1e-9);
    EXPECT_FALSE(editor_->isDraggingLayer());
    drag(*view, from, {from + QPointF(-63, -37)});
    EXPECT_NEAR(layer(0).position.x, 0.5, 1e-9);
    EXPECT_NEAR(layer(0).position.y, 0.5, 1e-9);
    EXPECT_EQ(editor_->undoDepth(), undoBefore + 2);
    editor_->undo();
    EXPECT_NEAR(layer(0).position.x, 0.55, 1e-9);

    // The picture follows the move without a new decode.
    ASSERT_TRUE(settle(*view));
    const QImage shot = view->grab().toImage();
    EXPECT_NE(shot.pixel(int(centreOf(*view, 0).x()), int(centreOf(*view, 0).y())),
              shot.pixel(60, 60));
}

TEST_F(CanvasViewTest, HandlesResizeTheSelectedLayerInOneUndoStep) {
    VideoLayer screen = layer(0);
    screen.size = {0.5, 0.5};
    editor_->setLayers({screen, layer(1)});
    editor_->setSelectedLayerID(screen.id);
    auto view = show();
    const Rect canvas = view->canvasFrame();
    const Rect frame = layerFrame(layer(0), canvas.size, editor_->background().contentPadding);
    const Point corner = handleCenter(ResizeHandle::bottomLeft, frame);
    const QPointF press(canvas.x() + corner.x + 10, canvas.y() + corner.y - 10);  // inside the 28-point square
    const std::size_t undoBefore = editor_->undoDepth();
    drag(*view, press, {press + QPointF(-64, 0), press + QPointF(-128, 72)});
    EXPECT_NEAR(layer(0).size.width, 0.6, 1e-9);
    EXPECT_NEAR(layer(0).size.height, 0.6, 1e-9);
    EXPECT_NEAR(layer(0).position.x, 0.45, 1e-9);
    EXPECT_NEAR(layer(0).position.y, 0.55, 1e-9);
    EXPECT_EQ(editor_->undoDepth(), undoBefore + 1);

    // With Alt the centre stays.
    const Rect grown = layerFrame(layer(0), canvas.size, editor_->background().contentPadding);
    const Point edge = handleCenter(ResizeHandle::rightCenter, grown);
    const QPointF at(canvas.x() + edge.x, canvas.y() + edge.y);
    drag(*view, at, {at + QPointF(64, 30)}, Qt::AltModifier);
    EXPECT_NEAR(layer(0).size.width, 0.7, 1e-9);
    EXPECT_NEAR(layer(0).position.x, 0.45, 1e-9);
    editor_->undo();
    EXPECT_NEAR(layer(0).size.width, 0.6, 1e-9);
}

TEST_F(CanvasViewTest, AMissingMovieShowsItsPlaceholderAndLogsOnce) {
    zelvo::testing::LogCapture log;
    VideoLayer camera = layer(1);
    camera.source.fileURL = folder_.file("gone.mov");
    camera.mask = MaskShape{};
    camera.border.isEnabled = false;
    editor_->setLayers({layer(0), camera});
    auto view = show();
    EXPECT_TRUE(view->showsPlaceholder(camera.id));
    for (double t : {0.1, 0.2, 0.3}) editor_->setPlayhead(t);
    ASSERT_TRUE(settle(*view));
    int lines = 0;
    for (const std::string& line : log.lines())
        if (line.find("[VideoLayerView] placeholder shown for 'Camera' url=gone.mov exists=0") != std::string::npos)
            ++lines;
    EXPECT_EQ(lines, 1);
    // Black at 0.7 over the screen layer's picture: dark, and not the background.
    const QImage shot = view->grab().toImage();
    const Rect canvas = view->canvasFrame();
    const Rect f = layerFrame(camera, canvas.size, 0);
    const QColor inside = shot.pixelColor(int(canvas.x() + f.minX() + 6), int(canvas.y() + f.minY() + 6));
    EXPECT_LT(inside.valueF(), 0.35);
}

TEST_F(CanvasViewTest, AMovieDamagedPartWayKeepsItsLastGoodPictureAndAFileThatIsNoMovieItsPlaceholder) {
    // The camera's movie cut in the middle of its pictures; the index still lists them all.
    fixture::MovieSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frameCount = 120;
    spec.indexFirst = true;
    const auto cut = folder_.file("cut.mov");
    fixture::writeMovie(cut, spec);
    auto bytes = fixture::readBytes(cut);
    const std::string tag = "mdat";
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    ASSERT_NE(at, bytes.end());
    const auto pictures = static_cast<std::size_t>(at - bytes.begin()) + 4;
    bytes.resize(pictures + (bytes.size() - pictures) / 2);
    fixture::writeBytes(cut, bytes);
    const auto notMovie = folder_.file("notes.mov");
    fixture::writeBytes(notMovie, {'n', 'o', 't', 'e', 's'});

    VideoLayer camera = layer(1);
    camera.source.fileURL = cut;
    VideoLayer other = layer(1);
    other.id = Uuid::random();
    other.position = {0.12, 0.2};
    other.source.fileURL = notMovie;
    editor_->setLayers({layer(0), camera, other});
    editor_->setPlayhead(0.5);
    auto view = show();
    EXPECT_FALSE(view->showsPlaceholder(camera.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->showsPlaceholder(other.id); }, kWaitMs));
    // Past the cut: the last good picture stays on the canvas.
    for (double t : {1.5, 2.5, 3.5}) {
        editor_->setPlayhead(t);
        ASSERT_TRUE(settle(*view));
    }
    EXPECT_FALSE(view->showsPlaceholder(camera.id));
    EXPECT_TRUE(view->composedFrame().pictureTimes.contains(camera.id));
    EXPECT_LT(view->composedFrame().pictureTimes.at(camera.id), 3.5);
}

TEST_F(CanvasViewTest, APlayheadChangeRedrawsWithoutRebuildingTheModel) {
    auto view = show();
    const std::uint64_t generation = view->generation();
    editor_->setPlayhead(0.5);
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(view->generation(), generation);
    EXPECT_NEAR(view->composedFrame().time, 0.5, 1e-9);
    BackgroundSettings background = editor_->background();
    background.contentPadding = 0.1;
    editor_->setBackground(background);
    ASSERT_TRUE(settle(*view));
    EXPECT_EQ(view->generation(), generation + 1);
}

// A family pointed at in the opening slide's font list is drawn on the slide at once, as it would
// be drawn once chosen, while the project keeps its own; with the pointer gone the slide is as before.
TEST_F(CanvasViewTest, TheOpeningSlideShowsAFamilyPointedAtWithoutTheProjectTakingIt) {
    ThumbnailSettings slide = showTextSlide("Wg Mx", 0, 5);
    auto view = show();
    const auto shot = [&] {
        return view->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(40, 40, 1280, 720);
    };
    const QRect whole(2, 2, 1276, 716);
    const QImage own = shot();

    editor_->setOpeningSlideFontPreview("DejaVu Serif");
    ASSERT_TRUE(settle(*view));
    const QImage pointed = shot();
    EXPECT_EQ(editor_->thumbnailSettings().textFontName, "DejaVu Sans");
    EXPECT_LT(psnr(own, pointed, whole), 40.0);

    editor_->setOpeningSlideFontPreview(std::nullopt);
    ASSERT_TRUE(settle(*view));
    EXPECT_GE(psnr(own, shot(), whole), 45.0);

    slide.textFontName = "DejaVu Serif";
    editor_->setThumbnailSettings(slide);
    ASSERT_TRUE(settle(*view));
    EXPECT_GE(psnr(pointed, shot(), whole), 45.0);
}

// Typing in the slide's text, or changing its look, keeps the frame under it; each other change
// while the text shows draws that frame anew, and every frame is drawn as the export draws it.
TEST_F(CanvasViewTest, TypingInTheOpeningSlideKeepsNothingStaleUnderTheText) {
    showTextSlide("L", 2, 4);
    zelvo::testing::ManualClock clock(100);
    auto view = show({nullptr, &clock});
    const auto type = [&](char letter) {
        ThumbnailSettings typed = editor_->thumbnailSettings();
        typed.overlayText.push_back(letter);
        editor_->setThumbnailSettings(typed);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool textAlone;
    };
    const Case cases[] = {
        {"a letter", [&] { type('.'); }, true},
        {"the blur",
         [&] {
             ThumbnailSettings s = editor_->thumbnailSettings();
             s.backgroundBlur = 6;
             editor_->setThumbnailSettings(s);
         },
         false},
        {"the text's colour",
         [&] {
             ThumbnailSettings s = editor_->thumbnailSettings();
             s.textColor = {1, 0.8, 0, 1};
             editor_->setThumbnailSettings(s);
         },
         true},
        {"the background",
         [&] {
             BackgroundSettings background = editor_->background();
             background.type = BackgroundSettings::BackgroundType::color;
             background.color = {0.8, 0.1, 0.4, 1};
             editor_->setBackground(background);
         },
         false},
        {"the screen layer",
         [&] {
             std::vector<VideoLayer> layers = editor_->layers();
             layers[0].position = {0.4, 0.45};
             editor_->setLayers(layers);
         },
         false},
        {"the playhead", [&] { editor_->setPlayhead(1.5); }, false},
    };
    char letter = 'a';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_TRUE(settle(*view));
        if (c.textAlone) {
            EXPECT_TRUE(view->composedFrame().underSlideKept);
        }
        type(letter++);
        ASSERT_TRUE(settle(*view));
        EXPECT_TRUE(view->composedFrame().underSlideKept);
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GE(
            psnr(shot.copy(40, 40, 1280, 720), exportedFrame(view->paintedFrame()), QRect(2, 2, 1276, 716)),
            35.0);
    }
}

// While playing, a frame is composed with the picture of its own time, which the player has ready
// before that time comes, and not with the one on show before it.
TEST_F(CanvasViewTest, AFrameComposedWhilePlayingShowsThePictureOfItsOwnTime) {
    zelvo::testing::ManualClock clock{100};
    editor_->setPlayhead(0.5);
    auto view = show({nullptr, &clock});
    const Uuid screen = layer(0).id;
    const auto pictureAt = [&](double time) {
        const CanvasFrame& frame = view->composedFrame();
        const auto it = frame.pictureTimes.find(screen);
        return std::abs(frame.time - time) < 1e-9 && it != frame.pictureTimes.end() &&
               std::abs(it->second - time) < 1e-6;
    };
    editor_->playback().setIsPlaying(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureAt(0.5); }, kWaitMs));
    // The next picture's tick, the players' clock not there yet; each tick asks for a frame.
    const double next = 16.0 / 30;
    bool nudge = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (pictureAt(next)) return true;
            editor_->setPlayhead((nudge = !nudge) ? next : next - 1e-7);
            return false;
        },
        kWaitMs))
        << "frame at " << view->composedFrame().time << " with the picture at "
        << view->composedFrame().pictureTimes.at(screen);
    editor_->playback().setIsPlaying(false);
}

TEST_F(CanvasViewTest, ClipEditsOnTheTimelineReachTheFrameAsTheExportDrawsIt) {
    // The screen layer plays one clip over the whole timeline; the playhead stands at 1 s.
    Track screen;
    screen.type = Track::TrackType::screenVideo;
    Clip whole;
    whole.layerID = layer(0).id;
    whole.duration = 2;
    whole.trimOut = 2;
    screen.clips = {whole};
    editor_->timeline().setTracks({screen});
    editor_->setPlayhead(1.0);
    auto view = show();
    struct Case {
        const char* what;
        void (*edit)(Clip&);
        double pictureTime;  // of the screen's movie, within the paused players' 0.15 s; below 0: hidden
    };
    const Case cases[] = {
        {"moved later", [](Clip& c) { c.startTime = 0.5; }, 0.5},
        {"trimmed from the left",
         [](Clip& c) {
             c.startTime = 0.25;
             c.trimIn = 0.25;
             c.duration = 1.75;
         },
         1.0},
        {"slipped in its movie",
         [](Clip& c) {
             c.trimIn = 0.5;
             c.trimOut = 2.5;
         },
         1.5},
        {"hidden", [](Clip& c) { c.isDisabled = true; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Track> tracks = {screen};
        c.edit(tracks[0].clips[0]);
        editor_->timeline().setTracks(std::move(tracks));
        const Uuid id = layer(0).id;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!settle(*view)) return false;
                const auto& times = view->composedFrame().pictureTimes;
                return c.pictureTime < 0 || (times.contains(id) && std::abs(times.at(id) - c.pictureTime) < 0.16);
            },
            kWaitMs));
        const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_GE(psnr(shot.copy(40, 40, 1280, 720), exportedFrame(view->paintedFrame()), QRect(2, 2, 1276, 716)),
                  35.0);
    }
}

TEST_F(CanvasViewTest, ClickSoundsPlayAsThePlayheadReachesAClick) {
    CursorSettings cursor = editor_->cursorSettings();
    cursor.clickSound = "Clack";
    editor_->setCursorSettings(cursor);
    FakeSounds sounds;
    auto view = show({&sounds, nullptr});
    editor_->setPlayhead(0.74);
    editor_->setPlayhead(0.76);  // the click at 0.75
    editor_->setPlayhead(0.75);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Pop"});
}

// While the touch panel is open the selected gesture shows its handles; dragging them edits the
// gesture in the timeline live, one undo step per drag, and a press beside them reaches the layers
// as before.
TEST_F(CanvasViewTest, TheTouchPanelsHandlesEditTheSelectedGestureLive) {
    TouchGesture gesture;
    gesture.kind = TouchGestureKind::drag;
    gesture.startTime = 0.5;
    gesture.duration = 1;
    TouchFinger finger;
    finger.path = {{0, {0.3, 0.4}}, {1, {0.7, 0.4}}};
    gesture.fingers = {finger};
    editor_->timeline().setTouchGestures({gesture});
    editor_->setSelectedTouchGestureID(gesture.id);
    CursorSettings cursor = editor_->cursorSettings();
    cursor.clickZoomEnabled = false;  // the drawing at its own scale
    editor_->setCursorSettings(cursor);
    auto view = show();
    EXPECT_TRUE(view->touchGestureHandles().empty());  // the panel is closed
    editor_->setRightPanelMode(RightPanelMode::touch);
    const auto handles = view->touchGestureHandles();
    ASSERT_EQ(handles.size(), 3u);

    const Rect canvas = view->canvasFrame();
    const Rect content =
        screenLayerFrame(editor_->layers(), canvas.size, editor_->background().contentPadding)
            .offsetBy(canvas.x(), canvas.y());
    const auto at = [&](Point fraction) {
        const Point p = touchPointOnCanvas(fraction, content);
        return QPointF(p.x, p.y);
    };
    EXPECT_NEAR(handles[0].center.x, at({0.5, 0.4}).x(), 1e-9);
    EXPECT_NEAR(handles[0].diameter, 26 * canvas.height() / 1080, 1e-9);
    const std::size_t undoBefore = editor_->undoDepth();

    // The move handle: the pointer becomes the centre, off the content too.
    drag(*view, at({0.5, 0.4}), {at({0.52, 0.45}), at({0.6, 1.1})});
    const auto centreNow = editor_->timeline().touchGestures().at(0).center();
    EXPECT_NEAR(centreNow.x, 0.6, 1e-9);
    EXPECT_NEAR(centreNow.y, 1.1, 1e-9);
    // The end handle: one eased finger from the start to the pointer.
    const auto ends = dragEnds(editor_->timeline().touchGestures().at(0));
    drag(*view, at(ends.second), {at({0.9, 0.2})});
    const TouchGesture edited = editor_->timeline().touchGestures().at(0);
    ASSERT_EQ(edited.fingers.at(0).path.size(), 24u);
    EXPECT_NEAR(edited.fingers[0].path.back().position.x, 0.9, 1e-9);
    EXPECT_NEAR(edited.fingers[0].path.front().position.x, ends.first.x, 1e-9);
    EXPECT_EQ(editor_->undoDepth(), undoBefore + 2);
    ASSERT_TRUE(settle(*view));
    EXPECT_NEAR(view->touchGestureHandles().at(2).center.x, at({0.9, 0.2}).x(), 1e-9);
    // Undo takes back the last drag alone: the gesture as the move left it.
    const TouchGesture afterEnd = editor_->timeline().touchGestures().at(0);
    editor_->undo();
    EXPECT_NEAR(editor_->timeline().touchGestures().at(0).center().x, 0.6, 1e-9);
    editor_->redo();
    EXPECT_EQ(editor_->timeline().touchGestures().at(0), afterEnd);

    // A press beside the handles selects the layer under it; with the panel closed the handles are gone.
    drag(*view, centreOf(*view, 1), {});
    EXPECT_EQ(editor_->selectedLayerID(), layer(1).id);
    editor_->setRightPanelMode(RightPanelMode::layouts);
    EXPECT_TRUE(view->touchGestureHandles().empty());
}

// An animated gradient background runs on by itself while the playhead stands still, at the
// display's rate; playing, a still background or a hidden canvas ask for no frames of their own.
TEST_F(CanvasViewTest, AnAnimatedBackgroundRunsOnWhilePausedAndOnlyThen) {
    zelvo::testing::ManualClock clock(100);
    BackgroundSettings background = editor_->background();
    background.animatedGradient = BackgroundSettings::AnimatedGradientStyle::flow;
    editor_->setBackground(background);
    auto view = std::make_unique<CanvasView>(*editor_, CanvasDeps{nullptr, &clock});
    view->resize(kArea);
    view->show();
    const auto cornerPixel = [&] { return view->paintedFrame().image.toQImage().pixel(5, 5); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->paintedFrame().image.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(view->isAnimating());
    const QRgb before = cornerPixel();
    clock.advance(std::chrono::seconds(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cornerPixel() != before; }, kWaitMs));
    EXPECT_EQ(qAlpha(cornerPixel()), 255);  // the gradient under the clear scene

    editor_->playback().play();
    EXPECT_FALSE(view->isAnimating());
    editor_->playback().pause();
    EXPECT_TRUE(view->isAnimating());
    view->hide();
    EXPECT_FALSE(view->isAnimating());
    view->show();
    background.animatedGradient.reset();
    editor_->setBackground(background);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isAnimating(); }, kWaitMs));
}

VideoEffect effectOf(VideoEffect::EffectType type) {
    VideoEffect e;
    e.type = type;
    return e;
}

// Noise, film grain, glitch and a turning border move on while paused, as the export's do with
// time: the scene is composed again as they change, the playhead still; a layer that is not shown,
// or playing, asks for no frames of its own.
TEST_F(CanvasViewTest, MovingEffectsRunOnWhilePausedWhileTheirLayerIsShown) {
    using Type = VideoEffect::EffectType;
    struct Case {
        const char* what;
        void (*on)(VideoLayer&);
        void (*off)(VideoLayer&);
    };
    const Case cases[] = {
        {"noise", [](VideoLayer& l) { l.effects = {effectOf(Type::noise)}; },
         [](VideoLayer& l) { l.effects[0].intensity = 0; }},
        {"film grain", [](VideoLayer& l) { l.effects = {effectOf(Type::filmGrain)}; },
         [](VideoLayer& l) { l.effects[0].intensity = 0; }},
        {"glitch", [](VideoLayer& l) { l.effects = {effectOf(Type::glitch)}; },
         [](VideoLayer& l) { l.effects[0].intensity = 0; }},
        {"turning border",
         [](VideoLayer& l) {
             l.border.isEnabled = true;
             l.border.width = 12;
             l.border.style = BorderSettings::BorderStyle::animatedGradient;
         },
         [](VideoLayer& l) { l.border.style = BorderSettings::BorderStyle::gradient; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zelvo::testing::ManualClock clock(100);
        std::vector<VideoLayer> layers = editor_->layers();
        layers[0].effects.clear();
        layers[0].border.isEnabled = false;
        c.on(layers[0]);
        layers[0].isVisible = true;
        editor_->setLayers(layers);
        editor_->setPlayhead(0.5);
        auto view = std::make_unique<CanvasView>(*editor_, CanvasDeps{nullptr, &clock});
        view->resize(kArea);
        view->show();
        ASSERT_TRUE(settle(*view));
        EXPECT_TRUE(view->isAnimating());
        const CanvasFrame first = view->paintedFrame();
        ASSERT_TRUE(first.effectTime.has_value());
        const QImage before = first.image.toQImage().copy();
        clock.advance(std::chrono::milliseconds(400));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->paintedFrame().effectTime > *first.effectTime + 0.3 && view->isIdle(); }, kWaitMs));
        const CanvasFrame later = view->paintedFrame();
        EXPECT_EQ(later.time, 0.5);
        EXPECT_EQ(later.pictureTimes, first.pictureTimes);  // the same pictures under another pattern
        EXPECT_NE(later.image.toQImage(), before);

        editor_->playback().play();
        EXPECT_FALSE(view->isAnimating());
        editor_->playback().pause();
        EXPECT_TRUE(view->isAnimating());
        layers[0].isVisible = false;
        editor_->setLayers(layers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isAnimating(); }, kWaitMs));
        layers[0].isVisible = true;
        c.off(layers[0]);
        editor_->setLayers(layers);
        ASSERT_TRUE(settle(*view));
        EXPECT_FALSE(view->isAnimating());
    }
}

}  // namespace
}  // namespace zelvo::editor
