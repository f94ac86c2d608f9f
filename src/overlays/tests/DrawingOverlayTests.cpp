// The live drawing: strokes built from presses, drags and releases on the drawing clock, their fade,
// what the listener is told, and that strokes long faded cost nothing to show or report.
#include "overlays/DrawingOverlay.h"

#include "overlays/OverlayScreens.h"
#include "overlays/StrokeLayerWorker.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace zelvo::overlays {
namespace {

using namespace std::chrono_literals;

TEST(DrawingStore, AStrokeFadesOverThreeSecondsAfterItsLastPoint) {
    DrawingStore store;
    store.begin({0.1, 0.1}, 10.0, DrawingPalette::brand);
    store.extend({0.2, 0.2}, 11.0, DrawingPalette::brand);
    store.finish(12.0);
    struct Case {
        double time;
        std::optional<double> opacity;  // none: not shown
    };
    const Case cases[] = {{9.9, std::nullopt}, {11.5, 1.0}, {12.0, 1.0}, {13.5, 0.5}, {14.96, 0.0133}, {14.98, std::nullopt}};
    for (const Case& c : cases) {
        const auto visible = store.visibleStrokes(c.time);
        ASSERT_EQ(visible.size(), c.opacity ? 1u : 0u) << c.time;
        if (c.opacity) {
            EXPECT_NEAR(visible[0].opacity, *c.opacity, 1e-3) << c.time;
        }
    }
}

TEST(DrawingStore, AClickMakesAStrokeOfTwoPointsAtOnePlace) {
    DrawingStore store;
    store.begin({0.5, 0.25}, 1.0, DrawingPalette::fun);
    ASSERT_TRUE(store.finish(1.2));
    const DrawingStroke& s = store.strokes().at(0);
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[0].type, DrawingEvent::EventType::start);
    EXPECT_EQ(s.points[1].type, DrawingEvent::EventType::end);
    EXPECT_EQ(s.points[1].position, s.points[0].position);
    EXPECT_EQ(s.points[1].timestamp, 1.2);
    EXPECT_NE(s.points[1].id, s.points[0].id);
    EXPECT_EQ(s.points[1].strokeID, s.id);
    EXPECT_EQ(s.startTime, 1.0);
    EXPECT_EQ(s.fadeDuration, 3);
    EXPECT_EQ(s.strokeWidth, 3);
    EXPECT_FALSE(store.finish(2));
}

TEST(DrawingStore, AnotherPaletteMidStrokeColoursOnlyTheLaterPoints) {
    DrawingStore store;
    store.begin({0, 0}, 0, DrawingPalette::brand);
    store.extend({0.1, 0}, 0.1, DrawingPalette::warm);
    const DrawingStroke& s = *store.current();
    EXPECT_EQ(s.palette, DrawingPalette::brand);
    EXPECT_EQ(s.color, paletteColors(DrawingPalette::brand)[0]);
    EXPECT_EQ(s.points[1].color, paletteColors(DrawingPalette::warm)[0]);
}

TEST(DrawingStore, FadedStrokesAreSkippedForGoodAndCountAgainWhenTheClockGoesBack) {
    DrawingStore store;
    for (int i = 0; i < 10000; ++i) {
        store.begin({0, 0}, i * 0.01, DrawingPalette::cool);
        store.finish(i * 0.01 + 0.005);
    }
    store.begin({0, 0}, 1000, DrawingPalette::cool);
    store.finish(1000.5);
    EXPECT_EQ(store.visibleStrokes(1001).size(), 1u);
    EXPECT_EQ(store.firstLiveIndex(1001), 10000u);
    EXPECT_EQ(store.reportedStrokes(1001).size(), 1u);
    // The drawing clock is brought back in line with the recording when drawing is switched on again:
    // every stroke counts again.
    const auto shownAt50 = std::count_if(store.strokes().begin(), store.strokes().end(),
                                         [](const DrawingStroke& s) { return s.isShown(50); });
    EXPECT_GT(shownAt50, 250);
    EXPECT_EQ(std::ptrdiff_t(store.visibleStrokes(50).size()), shownAt50);
    EXPECT_EQ(store.take().size(), 10001u);
    EXPECT_TRUE(store.strokes().empty());
}

TEST(DrawingStore, AListLetGoOfIsUsedAgainWhileAHeldOneNeverChanges) {
    DrawingStore store;
    for (int i = 0; i < 3; ++i) {
        store.begin({0.1 * i, 0}, 0, DrawingPalette::cool);
        store.finish(0.1);
    }
    store.begin({0.5, 0.5}, 0.2, DrawingPalette::warm);
    // What the listener must see now: the finished strokes, then the stroke in progress.
    const auto expected = [&] {
        std::vector<DrawingStroke> all = store.strokes();
        if (store.current()) all.push_back(*store.current());
        return all;
    };
    const auto step = [&](double x) {
        store.extend({x, 0.5}, 0.3, DrawingPalette::warm);
        return store.reported(0.3);
    };
    StrokeList held = store.reported(0.2);
    const std::vector<DrawingStroke> heldThen = *held;
    StrokeList latest = step(0.6);
    const std::vector<DrawingStroke>* letGo = latest.get();
    latest.reset();
    StrokeList next = step(0.7);  // the list before it is still held: a new one
    EXPECT_EQ(*next, expected());
    latest = step(0.8);  // the one let go of, brought up to date
    EXPECT_EQ(latest.get(), letGo);
    EXPECT_EQ(*latest, expected());
    EXPECT_EQ(*held, heldThen);
    next.reset();
    store.finish(0.4);  // a stroke joins: made anew
    EXPECT_EQ(*store.reported(0.4), expected());
    EXPECT_EQ(store.reported(0.4)->size(), 4u);
    EXPECT_EQ(*held, heldThen);
}

class DrawingPanel : public ::testing::Test {
protected:
    testing::ManualClock clock{100};
    testing::ManualTimerSource timers{clock};
    int completed = 0;
    DrawingOverlay overlay{DrawingOverlayOptions{&clock, &timers, [this] { ++completed; }}};
    std::vector<StrokeList> reports;

    void SetUp() override {
        overlay.setOnStrokesChanged([this](const StrokeList& s) { reports.push_back(s); });
        overlay.setRecordingRegion(Rect(100, 200, 400, 300));
        overlay.setElapsedTime(10);
        overlay.show();
    }
    void TearDown() override { overlay.hide(); }
};

TEST_F(DrawingPanel, PointsAreNormalisedToTheRecordedRegion) {
    EXPECT_TRUE(overlay.isActive());
    ASSERT_EQ(overlay.panels().size(), 1u);
    EXPECT_EQ(overlay.panels()[0]->geometry(), QRect(100, 200, 400, 300));
    QWidget* panel = overlay.panels()[0];
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(200, 150));
    clock.advance(500ms);
    QTest::mouseMove(panel, QPoint(500, 350));  // beyond the panel's edge
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(500, 350));
    const auto& strokes = overlay.store().strokes();
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(strokes[0].points[0].position.x, 0.5);
    EXPECT_DOUBLE_EQ(strokes[0].points[0].position.y, 0.5);
    EXPECT_DOUBLE_EQ(strokes[0].points[1].position.x, 1.25);
    EXPECT_GT(strokes[0].points[1].position.y, 1.0);
    EXPECT_DOUBLE_EQ(strokes[0].startTime, 10);
    EXPECT_DOUBLE_EQ(strokes[0].points[2].timestamp, 10.5);
    EXPECT_EQ(completed, 1);
}

TEST_F(DrawingPanel, TheListenerHearsOfEveryChangeAndTenTimesASecond) {
    QWidget* panel = overlay.panels()[0];
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back()->size(), 1u);  // the stroke in progress
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(10, 10));
    const std::size_t afterRelease = reports.size();
    timers.advance(1s);
    EXPECT_EQ(reports.size(), afterRelease + 10);
    EXPECT_EQ(reports.back()->size(), 1u);
    // Nothing joined or left: every tick handed over the list the release made, not a copy.
    EXPECT_NE(reports[afterRelease - 1], reports[afterRelease - 2]);
    EXPECT_EQ(reports.back(), reports[afterRelease - 1]);
    ASSERT_EQ(reports.back()->at(0).points.size(), 2u);
    EXPECT_EQ(reports[0]->at(0).points.size(), 1u);  // a list handed over never changes
    // Once faded (and the listener's margin passed) the stroke is no longer reported.
    timers.advance(4s);
    EXPECT_TRUE(reports.back()->empty());
    EXPECT_EQ(overlay.store().strokes().size(), 1u);
}

TEST_F(DrawingPanel, HidingFinishesTheStrokeInProgressAndEscapeDismisses) {
    int dismissed = 0;
    overlay.setOnDismiss([&] { ++dismissed; overlay.hide(); });
    QWidget* panel = overlay.panels()[0];
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &escape);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(overlay.isActive());
    EXPECT_TRUE(overlay.panels().empty());
    ASSERT_EQ(overlay.store().strokes().size(), 1u);
    EXPECT_FALSE(overlay.store().current());
    EXPECT_EQ(timers.activeCount(), 0u);
    // The strokes outlive drawing mode; the stop takes them.
    EXPECT_EQ(overlay.takeStrokes().size(), 1u);
    EXPECT_TRUE(overlay.store().strokes().empty());
}

TEST_F(DrawingPanel, TheClockStandsStillWhileTheRecordingIsPausedSoStrokesKeepTheRecordingsTime) {
    QWidget* panel = overlay.panels()[0];
    // 10 s into the take: a stroke is being drawn when the take pauses.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    clock.advance(1s);
    QTest::mouseMove(panel, QPoint(20, 10));
    overlay.setPaused(true);
    ASSERT_EQ(overlay.store().strokes().size(), 1u);
    EXPECT_FALSE(overlay.store().current());
    EXPECT_DOUBLE_EQ(overlay.store().strokes()[0].lastPointTime(), 11);
    // Twenty seconds of pause: nothing is drawn, nothing fades.
    clock.advance(20s);
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(overlay.store().strokes().size(), 1u);
    EXPECT_DOUBLE_EQ(overlay.drawingTime(), 11);
    EXPECT_NEAR(overlay.visibleStrokes(overlay.drawingTime()).at(0).opacity, 1, 1e-9);
    // Resumed: the next stroke is stamped with the recording's time, the pause left out.
    overlay.setPaused(false);
    overlay.setPaused(false);
    clock.advance(2s);
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(40, 40));
    clock.advance(500ms);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_EQ(overlay.store().strokes().size(), 2u);
    EXPECT_DOUBLE_EQ(overlay.store().strokes()[1].startTime, 13);
    EXPECT_DOUBLE_EQ(overlay.store().strokes()[1].lastPointTime(), 13.5);
    // Drawing switched on again during a pause starts from the recording's time as it stands.
    overlay.setPaused(true);
    clock.advance(5s);
    overlay.setElapsedTime(13.5);
    overlay.show();
    clock.advance(5s);
    EXPECT_DOUBLE_EQ(overlay.drawingTime(), 13.5);
    overlay.setPaused(false);
    clock.advance(1s);
    EXPECT_DOUBLE_EQ(overlay.drawingTime(), 14.5);
}

TEST(DrawingOverlayFrame, WithoutARegionThePanelsCoverEveryScreen) {
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    DrawingOverlay overlay{DrawingOverlayOptions{&clock, &timers, {}}};
    overlay.show();
    ASSERT_FALSE(overlay.panels().empty());
    QRect covered;
    for (QWidget* panel : overlay.panels()) covered |= panel->geometry();
    EXPECT_EQ(toRect(covered), overlay.overlayFrame());
    overlay.hide();
}

// The layer is composed on a worker: what the panel shows follows the strokes through their fade,
// whether the layer comes by the event loop or is taken at once, and a taken drawing leaves no trace.
TEST_F(DrawingPanel, ThePanelShowsTheComposedStrokesUntilTheyFadeOrAreTaken) {
    QWidget* panel = overlay.panels()[0];
    const auto alphaAt = [&](QPoint at) { return qAlpha(panel->grab().toImage().pixel(at)); };
    const auto drawLine = [&](int y) {
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(50, y));
        for (int x = 60; x <= 350; x += 10) QTest::mouseMove(panel, QPoint(x, y));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(350, y));
    };
    drawLine(100);
    // By the event loop: the worker's layer is announced, then painted.
    overlay.waitForLayers();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_GT(alphaAt({200, 100}), 200);
    EXPECT_EQ(alphaAt({200, 250}), 0);
    // Half faded: fainter but there.
    timers.advance(1500ms);
    overlay.finishLayers();
    const int half = alphaAt({200, 100});
    EXPECT_GT(half, 60);
    EXPECT_LT(half, 200);
    timers.advance(2s);
    overlay.finishLayers();
    EXPECT_EQ(alphaAt({200, 100}), 0);
    drawLine(200);
    overlay.finishLayers();
    EXPECT_GT(alphaAt({200, 200}), 200);
    EXPECT_EQ(overlay.takeStrokes().size(), 2u);
    overlay.finishLayers();
    EXPECT_EQ(alphaAt({200, 200}), 0);
    // The indices start again after the take: the new second stroke is drawn, not the old one's picture.
    drawLine(250);
    drawLine(150);
    overlay.finishLayers();
    EXPECT_GT(alphaAt({200, 150}), 200);
    EXPECT_GT(alphaAt({200, 250}), 200);
    EXPECT_EQ(alphaAt({200, 200}), 0);
}

TEST_F(DrawingPanel, PointerMovesKeepTheFadeTheLastTickTookAndTheNextTickTakesItOn) {
    QWidget* panel = overlay.panels()[0];
    const auto alphaAt = [&](QPoint at) { return qAlpha(panel->grab().toImage().pixel(at)); };
    const auto line = [&](int y, int toX) {
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(50, y));
        for (int x = 60; x <= toX; x += 10) QTest::mouseMove(panel, QPoint(x, y));
    };
    line(100, 350);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(350, 100));
    timers.advance(1s);
    overlay.finishLayers();
    const int afterTick = alphaAt({200, 100});
    // Between the ticks a second stroke is drawn, then finished: the first stays as the tick left it,
    // the second is there in full.
    clock.advance(90ms);
    line(200, 350);
    overlay.finishLayers();
    EXPECT_EQ(alphaAt({200, 100}), afterTick);
    EXPECT_GT(alphaAt({200, 200}), 200);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(350, 200));
    overlay.finishLayers();
    EXPECT_EQ(alphaAt({200, 100}), afterTick);
    const int secondWhole = alphaAt({200, 200});
    // The next tick fades both as the time says.
    timers.advance(10ms);
    overlay.finishLayers();
    EXPECT_LT(alphaAt({200, 100}), afterTick);
    EXPECT_NEAR(alphaAt({200, 200}), secondWhole, 2);  // finished 10 ms before the tick
    timers.advance(1500ms);
    overlay.finishLayers();
    EXPECT_LT(alphaAt({200, 200}), secondWhole);
    // Once the first has faded out at a tick, moves do not bring it back.
    timers.advance(1s);
    overlay.finishLayers();
    ASSERT_EQ(alphaAt({200, 100}), 0);
    line(150, 350);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(350, 150));
    overlay.finishLayers();
    EXPECT_EQ(alphaAt({200, 100}), 0);
    EXPECT_GT(alphaAt({200, 150}), 200);
}

// The most two images differ by in any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

// `visible` drawn by one painter over the whole panel, not on a worker.
QImage layerDrawnWhole(const std::vector<VisibleStroke>& visible, const DrawingStore& store, const QRectF& area,
                       const QRect& panel, qreal ratio) {
    LiveStrokePainter strokes;
    strokes.changes(visible, store.strokes().size(), store.currentRevision(), area, panel, ratio);
    QImage layer(QSize(int(std::ceil(panel.width() * ratio)), int(std::ceil(panel.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.translate(-panel.topLeft());
    strokes.draw(p, QRegion(panel), visible, store.strokes().size(), area);
    return layer;
}

QImage composed(StrokeLayerWorker& worker, LayerRequest request) {
    worker.request(std::move(request));
    worker.waitIdle();
    return worker.take().layer;
}

// Whatever was drawn on from the layer before (the fade held between ticks or not), and however the
// worker split the painting, the pixels are those of the layer drawn whole from the same strokes.
TEST(StrokeLayer, EachLayerDrawnOnFromTheOneBeforeIsTheLayerDrawnWholeFromTheSameStrokes) {
    struct Layout {
        QRectF area;
        QRect panel;
        qreal ratio;
    };
    // The second: a panel of a screen in the middle of the area, at a fractional place, at twice the pixels.
    const Layout layouts[] = {{QRectF(0, 0, 320, 240), QRect(0, 0, 320, 240), 1},
                              {QRectF(-60.5, -20.25, 440, 300), QRect(0, 0, 320, 240), 2}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.ratio);
        DrawingStore store;
        StrokeLayerWorker worker([] {});
        const auto layerAt = [&](StrokeLayerWorker& w, double time, std::optional<double> held) {
            LayerRequest r;
            r.finishedCount = store.strokes().size();
            r.currentRevision = store.currentRevision();
            r.area = layout.area;
            r.panel = layout.panel;
            r.ratio = layout.ratio;
            for (const VisibleStroke& v : store.visibleStrokes(time)) {
                const double opacity = held && v.index < r.finishedCount
                                           ? v.stroke->opacity(std::max(*held, v.stroke->lastPointTime()))
                                           : v.opacity;
                r.visible.push_back({std::make_shared<const DrawingStroke>(*v.stroke), opacity, v.index});
            }
            return composed(w, std::move(r));
        };
        const auto drawnWhole = [&](double time, std::optional<double> held) {
            std::vector<VisibleStroke> visible = store.visibleStrokes(time);
            for (VisibleStroke& v : visible)
                if (held && v.index < store.strokes().size())
                    v.opacity = v.stroke->opacity(std::max(*held, v.stroke->lastPointTime()));
            return layerDrawnWhole(visible, store, layout.area, layout.panel, layout.ratio);
        };
        const auto scribble = [&](double t, double y, DrawingPalette palette, int points) {
            store.begin({0.1, y}, t, palette);
            for (int i = 1; i < points; ++i) store.extend({0.1 + 0.03 * i, y + 0.02 * std::sin(i)}, t + 0.01 * i, palette);
            store.finish(t + 0.01 * points);
        };
        scribble(0, 0.3, DrawingPalette::brand, 20);
        scribble(0.5, 0.35, DrawingPalette::fun, 25);
        scribble(1, 0.6, DrawingPalette::warm, 30);
        // Ticks as the strokes fade, and pointer moves between them with the fade held.
        store.begin({0.5, 0.1}, 1.5, DrawingPalette::cool);
        double t = 1.5;
        std::deque<QImage> shown;
        for (int step = 0; step < 12; ++step) {
            t += 0.05;
            store.extend({0.5 + 0.02 * step, 0.1 + 0.05 * step}, t, DrawingPalette::cool);
            const std::optional<double> held = step % 3 ? std::optional<double>(t - 0.05 * (step % 3)) : std::nullopt;
            const QImage layer = layerAt(worker, t, held);
            EXPECT_EQ(largestDifference(layer, drawnWhole(t, held)), 0) << step;
            // Held as the main thread holds what it shows: none, the last, or up to three when it
            // has not taken the layers as fast as they came.
            shown.push_back(layer);
            while (shown.size() > std::size_t(step % 4)) shown.pop_front();
        }
        store.finish(t);
        // Until the first has faded out and the last is half gone.
        for (const double later : {t, 2.5, 3.1, 3.3, 4.2}) {
            EXPECT_EQ(largestDifference(layerAt(worker, later, std::nullopt), drawnWhole(later, std::nullopt)), 0) << later;
        }
    }
}

// A pointer move that comes while a tick's fade of every stroke is being painted is shown once the
// slab under way is done, before the rest of the fade; the rest follows, and the layer ends as the
// one drawn whole from the move's strokes.
TEST(StrokeLayer, AMoveDuringARefreshIsShownBeforeTheRestOfTheRefresh) {
    const QRectF area(0, 0, 320, 640);
    const QRect panel(0, 0, 320, 640);
    DrawingStore store;
    // Strokes from the top of the panel to its bottom, so the fade is painted in several slabs.
    for (int i = 0; i < 12; ++i) {
        const double y = 0.08 + 0.075 * i;
        store.begin({0.05, y}, 0.01 * i, DrawingPalette::warm);
        store.extend({0.95, y}, 0.01 * i + 0.005, DrawingPalette::warm);
        store.finish(0.01 * i + 0.01);
    }
    store.begin({0.1, 0.02}, 1, DrawingPalette::cool);
    store.extend({0.3, 0.02}, 1, DrawingPalette::cool);
    const auto request = [&](double fadeTime) {
        LayerRequest r;
        r.finishedCount = store.strokes().size();
        r.currentRevision = store.currentRevision();
        r.area = area;
        r.panel = panel;
        for (const VisibleStroke& v : store.visibleStrokes(fadeTime))
            r.visible.push_back({std::make_shared<const DrawingStroke>(*v.stroke), v.opacity, v.index});
        return r;
    };
    StrokeLayerWorker worker([] {});
    const QImage before = composed(worker, request(2.5));

    // The tick fades every stroke; the move extends the stroke in progress, with the tick's fade.
    const LayerRequest tick = request(3.2);
    store.extend({0.6, 0.02}, 3.2, DrawingPalette::cool);
    const LayerRequest move = request(3.2);
    int slabs = 0;
    worker.setSlabHook([&] {
        if (slabs++ == 0) worker.request(move);
    });
    worker.request(tick);
    worker.waitShown();
    const QImage shownFirst = worker.take().layer;
    worker.waitIdle();
    worker.setSlabHook({});
    const QImage last = worker.take().layer;

    const QPoint newPart(160, 13), bottomStroke(160, int(640 * (0.08 + 0.075 * 11)));
    ASSERT_EQ(qAlpha(before.pixel(newPart)), 0);
    ASSERT_NE(before.pixel(bottomStroke), last.pixel(bottomStroke));  // the fade changed it
    EXPECT_GT(qAlpha(shownFirst.pixel(newPart)), 0);
    EXPECT_EQ(shownFirst.pixel(bottomStroke), before.pixel(bottomStroke));
    EXPECT_GT(slabs, 2);
    std::vector<VisibleStroke> visible;
    for (const LayerRequest::Entry& e : move.visible) visible.push_back({e.stroke.get(), e.opacity, e.index});
    EXPECT_EQ(largestDifference(last, layerDrawnWhole(visible, store, area, panel, 1)), 0);
}

TEST(StrokeLayer, TheStrokeInProgressShowsInFullWhileTheFinishedOnesFade) {
    DrawingStore store;
    store.begin({0.1, 0.2}, 0, DrawingPalette::warm);
    store.extend({0.9, 0.2}, 0.1, DrawingPalette::warm);
    store.finish(0.2);
    store.begin({0.1, 0.8}, 2, DrawingPalette::cool);
    store.extend({0.9, 0.8}, 2.1, DrawingPalette::cool);
    const auto layer = [&](bool withFinished) {
        LayerRequest r;
        r.finishedCount = store.strokes().size();
        r.area = QRectF(0, 0, 320, 240);
        r.panel = QRect(0, 0, 320, 240);
        for (const VisibleStroke& v : store.visibleStrokes(2.1))
            if (withFinished || v.index >= r.finishedCount)
                r.visible.push_back({std::make_shared<const DrawingStroke>(*v.stroke), v.opacity, v.index});
        StrokeLayerWorker worker([] {});
        return composed(worker, std::move(r));
    };
    ASSERT_LT(store.visibleStrokes(2.1).front().opacity, 0.5);
    // The lower half holds only the stroke in progress: the same with the fading one above or without.
    const QRect lower(0, 130, 320, 110);
    const QImage both = layer(true), alone = layer(false);
    EXPECT_GT(qAlpha(both.pixel(160, 48)), 0);
    EXPECT_EQ(largestDifference(both.copy(lower), alone.copy(lower)), 0);
}

}  // namespace
}  // namespace zelvo::overlays
