// The canvas against the export on a rich project, frame by frame: the canvas as the editor shows
// it (its widget grabbed after the playhead moved, the view keyframes applied to the layers as the
// editor applies them) and the export's frames as its compositor draws them from the composition and
// instruction an export builds, from one snapshot taken as an export takes it. What only the canvas
// draws is named and left out.
#include "compositor/TarnwickCompositor.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/tests/FrameCompare.h"
#include "editor/canvas/tests/RichProject.h"
#include "editor/player/SourcePlayhead.h"
#include "export/ExportComposition.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/tests/FixtureMedia.h"
#include "state/BundleResources.h"
#include "state/EditorExport.h"
#include "state/testing/StateFixture.h"

#include "Screenshots.h"

#include <QApplication>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zelvo::editor {
namespace {

constexpr int kWaitMs = 20000;
const QSize kArea{1360, 800};  // a 1280 x 720 canvas at (40, 40)
const QRect kCompared{2, 2, 1276, 716};  // the canvas outline covers its outermost two pixels
constexpr double kFrameRate = 30;
constexpr double kScrubTolerance = 0.15;  // how far a paused player's picture may be from its time

using testing::psnr;

// A time on the export's grid of frames.
double onGrid(double t) { return std::round(t * kFrameRate) / kFrameRate; }

class ParityTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_ = zelvo::testing::richProject(folder_.path());
        editor_ = state_.editor();
        editor_->setDocument(project_.document);
        view_ = std::make_unique<CanvasView>(*editor_, CanvasDeps{nullptr, &clock_});
        view_->resize(kArea);
        view_->show();
    }

    // The canvas at `t` once every layer's player has a picture there (paused, a picture within the
    // scrubbing tolerance serves), with the frame it painted.
    QImage canvasAt(double t, CanvasFrame& painted) {
        editor_->setPlayhead(t);
        const bool settled = QTest::qWaitFor(
            [&] {
                if (!view_->isIdle()) return false;
                const CanvasFrame& frame = view_->paintedFrame();
                if (frame.generation != view_->generation() || std::abs(frame.time - t) > 1e-9) return false;
                // Each picture within the players' scrubbing tolerance of its movie's time there.
                for (const VideoLayer& layer : editor_->layers()) {
                    const auto shown = frame.pictureTimes.find(layer.id);
                    if (shown == frame.pictureTimes.end()) return false;
                    const double wanted = sourcePlayheadMapped(editor_->timeline().tracks(), layer.id, t).time;
                    if (std::abs(shown->second - wanted) > kScrubTolerance + 1.0 / kFrameRate) return false;
                }
                const ThumbnailSettings& slide = editor_->thumbnailSettings();
                if (slide.mode == ThumbnailSettings::ThumbnailMode::video && t < slide.videoDuration &&
                    !frame.openingPictureTime)
                    return false;
                const auto closing = view_->closingStart();
                return !closing || t < *closing || frame.closingPictureTime.has_value();
            },
            kWaitMs);
        EXPECT_TRUE(settled) << "the canvas did not settle at " << t;
        painted = view_->paintedFrame();
        return view_->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(40, 40, 1280, 720);
    }

    // The export's composition from the editor as it stands, as an export builds it.
    ExportComposition exportNow() const {
        ExportSettings settings;
        settings.resolution = {1280, 720};
        settings.frameRate = kFrameRate;
        return buildExportComposition(exportSnapshot(*editor_, BundleResources({})), settings, ExportCancellation{});
    }

    // The export's frame at `t`, drawn by its compositor from its one instruction with the pictures
    // its composition holds there, each decoded whole at the time of the canvas's own picture of that
    // movie (the paused preview shows a picture within its scrubbing tolerance, a few frames off).
    // A track without media at `t` gives no picture, as the export's reader gives none.
    static QImage exportedAt(const ExportComposition& built, const CanvasFrame& canvas, double t) {
        const TarnwickInstruction& ins = *built.instruction;
        const MediaTime at = MediaTime::fromSeconds(t);
        const auto segmentAt = [&](std::int32_t trackID) -> const CompositionSegment* {
            for (const CompositionTrack* track : built.composition.tracks(MediaType::Video)) {
                if (track->trackID() != trackID) continue;
                for (const CompositionSegment& segment : track->segments())
                    if (!segment.isEmpty() && segment.target.contains(at)) return &segment;
            }
            return nullptr;
        };
        const auto picture = [](const CompositionSegment& segment, double seconds) {
            ImageGenerator generator(segment.asset);
            return Image::fromPixels(generator.copyImage(MediaTime::fromSeconds(seconds)).pixels);
        };
        SourceFrames sources;
        for (const ExportLayerInfo& info : ins.layerInfos) {
            if (info.trackID == 0) continue;
            const CompositionSegment* segment = segmentAt(info.trackID);
            if (!segment) continue;
            const double exported = segment->sourceTime(at).seconds();
            const auto shown = canvas.pictureTimes.find(info.layer.id);
            // The two map the timeline to the movie alike, speeds included.
            EXPECT_NEAR(shown != canvas.pictureTimes.end() ? shown->second : -1, exported,
                        kScrubTolerance + 1.0 / kFrameRate)
                << info.layer.name;
            sources[info.trackID] = picture(*segment, shown != canvas.pictureTimes.end() ? shown->second : exported);
        }
        for (const auto& [track, shown] : {std::pair{ins.closerTrackID(), canvas.closingPictureTime},
                                           std::pair{ins.openingTrackID(), canvas.openingPictureTime}}) {
            if (track == 0) continue;
            if (const CompositionSegment* segment = segmentAt(track))
                sources[track] = picture(*segment, shown.value_or(segment->sourceTime(at).seconds()));
        }
        return TarnwickCompositor::compositeFrame(ins, sources, {1280, 720}, t)
            .toQImage()
            .convertToFormat(QImage::Format_ARGB32);
    }

    // The click effect the canvas alone draws (the export draws none), where it lies at `t`: around
    // the cursor, magnified with the frame by a click zoom. The canvas's other drawing of its own, a
    // selected layer's outline and handles, is kept out by selecting nothing.
    std::vector<QRect> canvasOnly(const ExportComposition& built, double t) const {
        std::vector<QRect> areas;
        const TarnwickInstruction& ins = *built.instruction;
        const auto states = ins.interpolatedLayerStates(t);
        if (const auto area = ins.clickEffectArea(t, {1280, 720}, states ? &*states : nullptr, 1)) {
            Rect r = *area;
            if (const auto zoom = ins.clickZoomState(t); zoom && zoom->scale > 1.001) {
                const Rect screen = ins.screenUnionFrame({1280, 720}, states ? &*states : nullptr);
                const Point pivot{screen.minX() + zoom->focus.x * screen.width(),
                                  screen.minY() + zoom->focus.y * screen.height()};
                r = {pivot.x + (r.minX() - pivot.x) * zoom->scale, pivot.y + (r.minY() - pivot.y) * zoom->scale,
                     r.width() * zoom->scale, r.height() * zoom->scale};
            }
            areas.push_back(QRectF(r.x(), r.y(), r.width(), r.height()).toAlignedRect().adjusted(-2, -2, 2, 2));
        }
        return areas;
    }

    void compare(const ExportComposition& built, const std::vector<double>& times, const QString& name) {
        for (const double t : times) {
            SCOPED_TRACE(::testing::Message() << name.toStdString() << " at " << t << " s");
            CanvasFrame painted;
            const QImage canvas = canvasAt(t, painted);
            const QImage exported = exportedAt(built, painted, t);
            ASSERT_EQ(exported.size(), QSize(1280, 720));
            const std::vector<QRect> leftOut = canvasOnly(built, t);
            const double db = psnr(canvas, exported, kCompared, leftOut);
            EXPECT_GE(db, 35.0);
            if (db < 35.0 || t == times.front() || !leftOut.empty()) {
                // Side by side, canvas on the left, for a person to look at; below, where they differ.
                QImage both(2560, db < 35.0 ? 1440 : 720, QImage::Format_ARGB32);
                both.fill(Qt::black);
                QPainter painter(&both);
                painter.drawImage(0, 0, canvas);
                painter.drawImage(1280, 0, exported);
                if (db < 35.0) {
                    QImage difference(1280, 720, QImage::Format_ARGB32);
                    for (int y = 0; y < 720; ++y)
                        for (int x = 0; x < 1280; ++x) {
                            const QRgb p = canvas.pixel(x, y), q = exported.pixel(x, y);
                            const auto d = [](int u, int v) { return std::min(255, 4 * std::abs(u - v)); };
                            difference.setPixel(x, y, qRgb(d(qRed(p), qRed(q)), d(qGreen(p), qGreen(q)),
                                                           d(qBlue(p), qBlue(q))));
                        }
                    painter.drawImage(0, 720, difference);
                }
                painter.setPen(Qt::yellow);
                for (const QRect& r : leftOut) painter.drawRect(r);
                painter.end();
                EXPECT_TRUE(zelvo::test::saveScreenshot(
                    both, QString("parity-%1-%2.png").arg(name).arg(t, 0, 'f', 3),
                    zelvo::test::ScreenshotFolder::testOutput));
            }
        }
    }

    fixture::TestFolder folder_;
    zelvo::testing::RichProject project_;
    zelvo::testing::StateFixture state_;
    zelvo::testing::ManualClock clock_{100};  // paused, the moving parts hold still
    std::unique_ptr<EditorState> editor_;
    std::unique_ptr<CanvasView> view_;
};

// Over the whole project, on both sides of every view keyframe's change of mask and while each
// transition moves, sizes and fades; after the phone's clip ends; in the camera's disabled stretch;
// during both clicks (the click effect is the canvas's alone) and the click zoom; under the opening
// title and the closing clip. The export is taken once, with the playhead where the sweep ends, as a
// person exports after playing the project through.
TEST_F(ParityTest, EveryFrameOfARichProjectIsTheExportsFrame) {
    std::vector<double> times;
    for (const double t : {0.1,  0.35, 0.6,  0.9,  1.05, 1.25, 1.4,  1.7,  1.95, 2.1,  2.3,  2.6,  2.9,
                           3.1,  3.3,  3.6,  3.8,  4.1,  4.4,  4.7,  5.0,  5.3,  5.6,  5.9})
        times.push_back(onGrid(t));
    ASSERT_GE(times.size(), 20u);
    // Each keyframe's transition holds at least two of the times.
    for (std::size_t i = 0; i + 1 < project_.keyframeTimes.size(); ++i) {
        const auto inside = std::count_if(times.begin(), times.end(), [&](double t) {
            return project_.keyframeTimes[i] < t && t < project_.keyframeTimes[i + 1];
        });
        EXPECT_GE(inside, 2) << "transition " << i;
    }
    editor_->setPlayhead(times.back());
    QTest::qWait(50);  // the keyframes are applied after the playhead's change
    ASSERT_TRUE(QTest::qWaitFor([&] { return view_->isIdle() && view_->closingStart().has_value(); }, kWaitMs));
    const ExportComposition built = exportNow();
    ASSERT_EQ(built.instruction->layerInfos.size(), project_.document.layers.size());
    ASSERT_FALSE(editor_->selectedLayerID()) << "a selected layer's handles are the canvas's alone";
    compare(built, times, "sweep");
}

// The opening slide in each of its other modes, inside its window and after it.
TEST_F(ParityTest, TheOpeningSlideIsTheExportsInEachMode) {
    using Mode = ThumbnailSettings::ThumbnailMode;
    for (const auto& [mode, name] : std::vector<std::pair<Mode, QString>>{
             {Mode::currentFrame, "frame"}, {Mode::uploadedImage, "image"}, {Mode::video, "video"}}) {
        ThumbnailSettings slide = editor_->thumbnailSettings();
        slide.mode = mode;
        editor_->setThumbnailSettings(slide);
        editor_->setPlayhead(0);
        QTest::qWait(50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view_->isIdle(); }, kWaitMs));
        const ExportComposition built = exportNow();
        compare(built, {onGrid(0.2), onGrid(0.7), onGrid(1.1)}, "slide-" + name);
    }
}

}  // namespace
}  // namespace zelvo::editor
