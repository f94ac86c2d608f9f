#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QtGui/QFontMetricsF>

#include <QtCore/QCoreApplication>
#include <QtGui/QEnterEvent>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelineView.h"
#include "editor/timeline/TransportBar.h"
#include "editor/timeline/WaveformCache.h"
#include "editor/timeline/tests/TimelineFixture.h"

namespace zelvo::editor {
namespace {

using namespace zelvo::testing;
using TT = Track::TrackType;
using HK = TimelineCanvas::Hit::Kind;

void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, QPoint at) {
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void doubleClick(QWidget* widget, QPoint at) {
    click(widget, at);
    mouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Collects the rectangles the canvas is asked to paint.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

struct ViewFixture : TimelineFixture {
    std::unique_ptr<TimelineView> view;
    ViewFixture() {
        VideoLayer screen;
        screen.source.type = CapturedSourceType::screen;
        editor->setLayers({screen});
        Track voice = trackOf(TT::voiceAudio, {clipAt(0, 10)}, "Mic");
        voice.sourceURL = "/media/mic.m4a";
        setTracks({trackOf(TT::screenVideo, {clipAt(0, 10), clipAt(10, 10)}, "Display"),
                   trackOf(TT::cameraVideo, {clipAt(0, 10)}, "Camera"), voice,
                   trackOf(TT::backgroundAudio, {clipAt(2, 6)}, "Music")},
                  20);
        CursorEvent a = clickAt(2), b = clickAt(12, CursorEvent::EventType::Kind::doubleClick);
        timeline().setCursorEvents(std::vector<CursorEvent>{a, b});
        TouchGesture g;
        g.startTime = 5;
        g.duration = 1;
        g.fingers = TouchGesture::makeFingers(TouchGestureKind::tap, {0.5, 0.5}, 1, TouchDirection::up, 1);
        timeline().setTouchGestures({g});
        editor->setViewKeyframes({keyframe(4, "Intro"), keyframe(14, "Wide")});
        view = std::make_unique<TimelineView>(*editor);
        view->resize(1200, 400);
        view->show();
        settle();
        view->setPixelsPerSecond(40);
        settle();
    }
    TimelineCanvas& canvas() { return *view->canvas(); }
    double y(TimelineCanvas::Row::Kind kind, std::size_t track = 0) {
        const auto r = canvas().row(kind, track);
        return r->top + r->height / 2;
    }
    QPoint at(double time, double rowY) { return QPoint(static_cast<int>(std::lround(canvas().xForTime(time))), static_cast<int>(rowY)); }
    void drag(QPoint from, QPoint to) {
        mouse(&canvas(), QEvent::MouseButtonPress, from, Qt::LeftButton);
        const QPoint step = (to - from) / 4;
        for (int i = 1; i < 4; ++i) mouse(&canvas(), QEvent::MouseMove, from + step * i, Qt::LeftButton);
        mouse(&canvas(), QEvent::MouseMove, to, Qt::LeftButton);
        mouse(&canvas(), QEvent::MouseButtonRelease, to, Qt::NoButton);
        settle();
    }
};

using RK = TimelineCanvas::Row::Kind;

TEST(TimelineView, LayoutShowsEveryTrackAndLaneWithTheirHeights) {
    ViewFixture f;
    const auto rows = f.canvas().rows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].top, 24);
    EXPECT_EQ(rows[4].kind, RK::views);
    EXPECT_EQ(rows[4].height, 36);
    EXPECT_EQ(rows[5].kind, RK::cursor);
    EXPECT_EQ(rows[6].kind, RK::touch);
    EXPECT_EQ(rows[6].height, 44);
    EXPECT_EQ(f.view->preferredHeight(), 88 + 4 * 49 + 74 + 45 + 10 > 400 ? 400 : 88 + 4 * 49 + 74 + 45 + 10);
    // Without touch gestures the Touch lane shows only while the touch panel is open.
    f.timeline().setTouchGestures({});
    EXPECT_FALSE(f.canvas().row(RK::touch));
    f.editor->setRightPanelMode(RightPanelMode::touch);
    EXPECT_TRUE(f.canvas().row(RK::touch));
}

TEST(TimelineView, HitTestsFindClipsHandlesHeadersAndLaneItems) {
    ViewFixture f;
    struct Case {
        QPointF point;
        HK kind;
        bool razor = false;
    };
    const double screen = f.y(RK::track, 0), voice = f.y(RK::track, 2);
    const double clip0 = f.canvas().xForTime(0), clip1 = f.canvas().xForTime(10);
    const Case cases[] = {
        {{clip0 + 2, screen}, HK::clipLeftHandle},
        {{clip0 + 100, voice}, HK::clip},
        {{clip1 - 2, screen}, HK::clipRightHandle},
        {{clip1 - 2, screen}, HK::clip, true},  // no handles with the razor
        {{f.canvas().xForTime(21), screen}, HK::trackRow},
        {{f.canvas().xForTime(5), 10}, HK::ruler},
        {{30, screen}, HK::trackLabel},
        {{140 - 8 - 11, screen}, HK::trackMute},
        {{140 - 8 - 11, f.y(RK::views)}, HK::viewsAdd},
        {{30, f.y(RK::cursor)}, HK::cursorHeader},
        {{140 - 8 - 11, f.y(RK::cursor)}, HK::cursorZoomSwitch},
        {{140 - 8 - 11, f.y(RK::touch)}, HK::touchAdd},
        {{f.canvas().xForTime(4), f.y(RK::views)}, HK::keyframe},
        {{f.canvas().xForTime(8), f.y(RK::views)}, HK::keyframeLane},
        {{f.canvas().xForTime(2) + 40, f.y(RK::cursor)}, HK::zoomRegion},
        {{f.canvas().xForTime(2) + 120 + 2, f.y(RK::cursor)}, HK::zoomEndHandle},
        {{f.canvas().xForTime(8), f.y(RK::cursor)}, HK::clickLane},
        {{f.canvas().xForTime(5.8), f.y(RK::touch)}, HK::gesture},
        {{f.canvas().xForTime(5) + 10, f.y(RK::touch)}, HK::gestureKindMenu},
        {{f.canvas().xForTime(9), f.y(RK::touch)}, HK::touchLane},
    };
    for (const auto& c : cases) {
        if (f.view->razorMode() != c.razor) f.view->toggleTool(TimelineView::Tool::razor);
        EXPECT_EQ(f.canvas().hitTest(c.point).kind, c.kind) << c.point.x() << "," << c.point.y();
    }
}

TEST(TimelineView, ClicksOnClipsFollowTheActiveTool) {
    ViewFixture f;
    const double screen = f.y(RK::track, 0), music = f.y(RK::track, 3);
    // Razor: 1.25 s into the clip at 10 s cuts every track there, at any zoom.
    for (double zoom : {40.0, 130.0}) {
        ViewFixture g;
        g.view->setPixelsPerSecond(zoom);
        g.view->setScrollX(10 * zoom - 100);
        g.view->toggleTool(TimelineView::Tool::razor);
        const QPoint at(static_cast<int>(std::lround(g.canvas().xForTime(10) + 1.25 * zoom)), static_cast<int>(screen));
        click(&g.canvas(), at);
        ASSERT_EQ(g.timeline().tracks()[0].clips.size(), 3u) << zoom;
        EXPECT_NEAR(g.timeline().tracks()[0].clips[2].startTime, 11.25, 1 / zoom);
    }
    // Mute tool on a screen clip, hide tool on a music clip: nothing.
    f.view->toggleTool(TimelineView::Tool::mute);
    click(&f.canvas(), f.at(3, screen));
    EXPECT_FALSE(f.clip(0, 0).isDisabled);
    click(&f.canvas(), f.at(5, music));
    EXPECT_TRUE(f.clip(3, 0).isDisabled);
    f.view->toggleTool(TimelineView::Tool::hide);
    click(&f.canvas(), f.at(5, music));
    EXPECT_TRUE(f.clip(3, 0).isDisabled);
    click(&f.canvas(), f.at(3, screen));
    EXPECT_TRUE(f.clip(0, 0).isDisabled);
    EXPECT_EQ(f.events("Clip Hide Toggled").size(), 1u);
    // No tool: select, seek, open the layer; a second click deselects.
    f.view->toggleTool(TimelineView::Tool::hide);
    click(&f.canvas(), f.at(3, screen));
    EXPECT_EQ(f.editor->selectedClipID(), f.clip(0, 0).id);
    EXPECT_NEAR(f.editor->playhead(), 3, 0.05);
    EXPECT_EQ(f.editor->rightPanelMode(), RightPanelMode::layer);
    EXPECT_EQ(f.editor->selectedLayerID(), f.editor->layers()[0].id);
    click(&f.canvas(), f.at(5, music));
    EXPECT_EQ(f.editor->rightPanelMode(), RightPanelMode::audio);
    EXPECT_FALSE(f.editor->selectedLayerID());
    EXPECT_EQ(f.events("Track Clicked").size(), 2u);
}

TEST(TimelineView, DraggingTheRulerSeeksAndClampsToTheTimeline) {
    ViewFixture f;
    f.drag(QPoint(static_cast<int>(f.canvas().xForTime(3)), 10), QPoint(f.canvas().width() - 2, 10));
    EXPECT_DOUBLE_EQ(f.editor->playhead(), 20);
    f.drag(QPoint(static_cast<int>(f.canvas().xForTime(3)), 10), QPoint(150, 10));
    EXPECT_NEAR(f.editor->playhead(), (150 - kContentLeft) / 40, 1e-9);
    EXPECT_EQ(f.events("Playhead Seeked").size(), 2u);
}

TEST(TimelineView, AnEdgeDragTrimsTheClipWithOneUndoAndHoldsItsWaveform) {
    ViewFixture f;
    settle();
    const std::size_t extractedBefore = f.waveforms.requests.size();
    ASSERT_GE(extractedBefore, 1u);  // the voice clip asked once
    EXPECT_EQ(f.waveforms.requests[0].startTime, 0);
    EXPECT_EQ(f.waveforms.requests[0].clipDuration, 10.0);
    EXPECT_GE(f.waveforms.requests[0].targetSamples, 400);
    const double voice = f.y(RK::track, 2);
    const QPoint handle(static_cast<int>(f.canvas().xForTime(10)) - 3, static_cast<int>(voice));
    mouse(&f.canvas(), QEvent::MouseButtonPress, handle, Qt::LeftButton);
    for (int dx = 10; dx <= 80; dx += 10) {
        mouse(&f.canvas(), QEvent::MouseMove, handle - QPoint(dx, 0), Qt::LeftButton);
        f.canvas().repaint();
        EXPECT_EQ(f.waveforms.requests.size(), extractedBefore);  // never during the drag
    }
    mouse(&f.canvas(), QEvent::MouseButtonRelease, handle - QPoint(80, 0), Qt::NoButton);
    settle();
    f.canvas().repaint();
    EXPECT_DOUBLE_EQ(f.clip(2, 0).duration, 8);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    EXPECT_EQ(f.waveforms.requests.size(), extractedBefore + 1);  // the new range, once
    f.view->setPixelsPerSecond(100);
    f.canvas().repaint();
    EXPECT_EQ(f.waveforms.requests.size(), extractedBefore + 1);  // a zoom stretches, never reloads
    f.editor->undo();
    EXPECT_DOUBLE_EQ(f.clip(2, 0).duration, 10);
}

TEST(TimelineView, OnlyANewLengthRefitsTheZoomTheUserChose) {
    struct Case {
        const char* what;
        void (*change)(ViewFixture&);
        bool refits;
    };
    const Case cases[] = {
        {"the same length assigned again", [](ViewFixture& f) { f.timeline().setDuration(20); }, false},
        {"a trim undone",
         [](ViewFixture& f) {
             f.editor->pushUndo();
             f.timeline().setTracks({trackOf(TT::screenVideo, {clipAt(0, 5)})});
             f.editor->undo();
         },
         false},
        {"a new length", [](ViewFixture& f) { f.timeline().setDuration(100); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewFixture f;  // 20 s, zoomed by the user to 40 points a second
        c.change(f);
        settle();
        const double width = f.view->width() - kLabelColumnWidth;
        EXPECT_DOUBLE_EQ(f.view->pixelsPerSecond(), c.refits ? *zoomToFit(100, width) : 40);
    }
}

TEST(TimelineView, TheClickLaneAddsResizesAndDragSelects) {
    ViewFixture f;
    const double lane = f.y(RK::cursor);
    // A tap on an empty spot adds exactly one click there.
    mouse(&f.canvas(), QEvent::MouseMove, f.at(8, lane), Qt::NoButton);
    click(&f.canvas(), f.at(8, lane));
    ASSERT_EQ(f.timeline().cursorEvents().size(), 3u);
    EXPECT_NEAR(f.timeline().cursorEvents()[1].timestamp, 8, 0.03);
    EXPECT_EQ(f.editor->selectedZoomEventID(), f.timeline().cursorEvents()[1].id);
    // A tap inside a span adds nothing and selects the region.
    click(&f.canvas(), f.at(3, lane));
    EXPECT_EQ(f.timeline().cursorEvents().size(), 3u);
    EXPECT_EQ(f.editor->selectedZoomEventID(), f.timeline().cursorEvents()[0].id);
    EXPECT_EQ(f.editor->rightPanelMode(), RightPanelMode::cursor);
    // The end handle of the click at 12 (default 3 s) pulled 1 s out.
    const QPoint end(static_cast<int>(f.canvas().xForTime(15)) + 2, static_cast<int>(lane));
    f.drag(end, end + QPoint(40, 0));
    const auto& resized = f.timeline().cursorEvents()[2];
    ASSERT_TRUE(resized.zoomDurationOverride);
    EXPECT_NEAR(*resized.zoomDurationOverride, 4, 1e-9);
    EXPECT_EQ(f.events("Cursor Zoom Duration Resized").size(), 1u);
    // A drag over empty lane selects by time; Delete removes the selection.
    f.drag(f.at(1, lane + 12), f.at(9, lane + 12));
    EXPECT_EQ(f.canvas().selectedEventIDs().size(), 2u);
    f.view->deleteAction()->trigger();
    EXPECT_EQ(f.timeline().cursorEvents().size(), 1u);
}

TEST(TimelineView, TheTouchLaneMovesAndTrimsTheSelectedGesture) {
    ViewFixture f;
    const double lane = f.y(RK::touch);
    f.drag(f.at(5.5, lane), f.at(7.5, lane));
    const TouchGesture& moved = f.timeline().touchGestures()[0];
    EXPECT_NEAR(moved.startTime, 7, 1e-9);
    EXPECT_EQ(f.editor->selectedTouchGestureID(), moved.id);
    EXPECT_EQ(f.editor->undoDepth(), 1u);
    // Selected now, it has handles: its right edge pulled 1 s out.
    const QPoint right(static_cast<int>(f.canvas().xForTime(8)) + 2, static_cast<int>(lane));
    f.drag(right, right + QPoint(40, 0));
    EXPECT_NEAR(f.timeline().touchGestures()[0].duration, 2, 1e-9);
    EXPECT_EQ(f.editor->undoDepth(), 2u);
    // A click on an empty part clears the gesture selection and keeps the panel.
    f.editor->setRightPanelMode(RightPanelMode::touch);
    click(&f.canvas(), f.at(15, lane));
    EXPECT_FALSE(f.editor->selectedTouchGestureID());
    EXPECT_EQ(f.editor->rightPanelMode(), RightPanelMode::touch);
}

TEST(TimelineView, TheKeyframeLaneDragsOnReleaseAndAddsOnDoubleClick) {
    ViewFixture f;
    const double lane = f.y(RK::views);
    f.drag(f.at(4, lane), f.at(16, lane));
    ASSERT_EQ(f.editor->viewKeyframes().size(), 2u);
    EXPECT_EQ(f.editor->viewKeyframes()[1].name, "Intro");  // passed its neighbour, list re-sorted
    EXPECT_NEAR(f.editor->viewKeyframes()[1].time, 16, 1e-9);
    click(&f.canvas(), f.at(16, lane));
    EXPECT_EQ(f.editor->selectedKeyframeID(), f.editor->viewKeyframes()[1].id);
    f.editor->setPlayhead(9);
    doubleClick(&f.canvas(), f.at(9, lane));
    ASSERT_EQ(f.editor->viewKeyframes().size(), 3u);
    EXPECT_EQ(f.editor->viewKeyframes()[0].name, "View");
    const auto depth = f.editor->undoDepth();
    f.editor->undo();
    EXPECT_EQ(f.editor->viewKeyframes().size(), 2u);
    EXPECT_EQ(f.editor->undoDepth(), depth - 1);
}

TEST(TimelineView, ContextMenusOfferTheItemsCommands) {
    ViewFixture f;
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (!a->text().isEmpty()) out << a->text();
        return out;
    };
    auto clipMenu = f.canvas().contextMenuAt(f.at(5, f.y(RK::track, 0)));
    ASSERT_TRUE(clipMenu);
    EXPECT_EQ(texts(clipMenu.get()), (QStringList{"Speed", "0.5x", "0.8x", "Normal", "1.5x", "1.7x", "2.0x", "3.0x",
                                                  "Mute Audio in Clip", "Delete Clip"}));
    clipMenu->actions()[6]->trigger();  // 2.0x
    EXPECT_DOUBLE_EQ(f.clip(0, 0).duration, 5);
    auto regionMenu = f.canvas().contextMenuAt(f.at(3, f.y(RK::cursor)));
    EXPECT_EQ(texts(regionMenu.get()), QStringList{"Delete Zoom Event"});
    auto keyframeMenu = f.canvas().contextMenuAt(f.at(4, f.y(RK::views)));
    EXPECT_EQ(texts(keyframeMenu.get()),
              (QStringList{"Transition Easing", "Linear", "Ease In", "Ease Out", "Ease In/Out", "Spring", "Delete Keyframe"}));
    auto gestureMenu = f.canvas().contextMenuAt(f.at(5.5, f.y(RK::touch)));
    EXPECT_EQ(texts(gestureMenu.get()), (QStringList{"Change type", "Delete Gesture"}));
}

TEST(TimelineView, ShortcutsSwitchToolsAndPlaybackButNeverReachPastText) {
    ViewFixture f;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    f.view->setParent(&window);
    layout->addWidget(f.view.get());
    window.resize(1200, 500);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    f.canvas().setFocus();
    QTest::keyClick(&window, Qt::Key_S);
    EXPECT_TRUE(f.view->razorMode());
    QTest::keyClick(&window, Qt::Key_M);
    EXPECT_TRUE(f.view->muteMode());
    EXPECT_FALSE(f.view->razorMode());
    EXPECT_EQ(f.events("Mute Tool Toggled").size(), 1u);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);  // a modifier passes on
    EXPECT_TRUE(f.view->muteMode());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(f.view->tool(), TimelineView::Tool::none);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(f.editor->playback().isPlaying());
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(f.editor->playback().isPlaying());
    f.editor->selectKeyframe(f.editor->viewKeyframes()[0].id);
    QTest::keyClick(&window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(f.editor->viewKeyframes().size(), 1u);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_S);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->text(), "s ");
    EXPECT_EQ(f.view->tool(), TimelineView::Tool::none);
    EXPECT_FALSE(f.editor->playback().isPlaying());
    f.view->setParent(nullptr);
}

TEST(TimelineView, ATimeRangeSelectedWhilePausedSeeksAndScrollsThePlayheadToFortyPercent) {
    ViewFixture f;
    f.view->setPixelsPerSecond(200);
    f.editor->setSelectedTimeRange(TimeSpan{15, 16});
    EXPECT_EQ(f.editor->playhead(), 15);
    const double visible = f.canvas().width() - kContentLeft;
    EXPECT_DOUBLE_EQ(f.view->lastAutoScrollTarget(), std::min(20 * 200 - visible, 15 * 200 - 0.4 * visible));
    EXPECT_TRUE(f.view->isAutoScrollRequested());
    settle();
    EXPECT_FALSE(f.view->isAutoScrollRequested());  // a one-shot request
    // Paused, moving the playhead by hand does not scroll.
    const double before = f.view->lastAutoScrollTarget();
    f.editor->setPlayhead(2);
    EXPECT_EQ(f.view->lastAutoScrollTarget(), before);
}

TEST(TimelineView, APlayheadTickRepaintsOnlyThePlayheadStrip) {
    ViewFixture f;
    settle();
    PaintLog log(&f.canvas());
    f.editor->setPlayhead(7);
    settle();
    ASSERT_FALSE(log.region.isEmpty());
    EXPECT_LE(log.region.boundingRect().width(), 13 + static_cast<int>(7 * 40) + 13);
    int area = 0;
    for (const QRect& r : log.region) area += r.width() * r.height();
    EXPECT_LE(area, 2 * 13 * f.canvas().height());
}

TEST(TimelineView, TheBarShowsTimesZoomAndToolsAndItsButtonsAct) {
    ViewFixture f;
    TransportBar& bar = *f.view->transportBar();
    f.view->setPixelsPerSecond(80);
    EXPECT_EQ(bar.zoomText(), "1×");
    bar.zoomSlider()->setValue(bar.zoomSlider()->maximum());
    EXPECT_EQ(f.view->pixelsPerSecond(), 400);
    bar.zoomSlider()->setValue(bar.zoomSlider()->minimum());
    EXPECT_NEAR(f.view->pixelsPerSecond(), 2, 0.01);
    QTest::mouseClick(bar.razorButton(), Qt::LeftButton);
    EXPECT_TRUE(f.view->razorMode());
    EXPECT_EQ(bar.razorButton()->tooltipText(), "Razor Mode active — click a clip to cut (Esc to exit)");
    QTest::mouseClick(bar.muteButton(), Qt::LeftButton);
    EXPECT_TRUE(f.view->muteMode());
    QTest::mouseClick(bar.muteButton(), Qt::LeftButton);
    EXPECT_EQ(f.view->tool(), TimelineView::Tool::none);
    const auto muted = f.events("Mute Tool Toggled");
    ASSERT_EQ(muted.size(), 2u);
    EXPECT_EQ(muted[1].properties.at("enabled"), AnalyticsValue(false));
    EXPECT_FALSE(bar.deleteButton()->isEnabled());
    f.editor->playback().play();
    QTest::mouseClick(bar.skipEndButton(), Qt::LeftButton);
    EXPECT_FALSE(f.editor->playback().isPlaying());
    EXPECT_EQ(f.editor->playhead(), 20);
}

TEST(TimelineView, EveryButtonOfTheBarShowsTheBarsOwnTooltipWithItsKey) {
    ViewFixture f;
    TransportBar& bar = *f.view->transportBar();
    QWidget* window = f.view->window();
    const auto shownTip = [&](QWidget* button) {
        QEnterEvent enter(QPointF(2, 2), button->mapTo(window, QPointF(2, 2)), button->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(button, &enter);
        QString text;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->testAttribute(Qt::WA_TransparentForMouseEvents)) text = label->text();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        return text;
    };
    struct Case {
        QWidget* button;
        QString tip;
    };
    const Case cases[] = {{bar.playButton(), "Play / Pause (Space)"},
                          {bar.skipStartButton(), "Skip to Start"},
                          {bar.razorButton(), "Split clip (S)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip.toStdString());
        EXPECT_EQ(shownTip(c.button), c.tip);
        // Not also the platform's tooltip, which looks different.
        EXPECT_TRUE(c.button->toolTip().isEmpty());
    }
}

TEST(TimelineView, HeadersMuteTracksOpenPanelsAndAddItems) {
    ViewFixture f;
    click(&f.canvas(), QPoint(140 - 8 - 11, static_cast<int>(f.y(RK::track, 1))));
    EXPECT_TRUE(f.timeline().tracks()[1].isMuted);
    EXPECT_EQ(f.editor->undoDepth(), 0u);
    click(&f.canvas(), QPoint(30, static_cast<int>(f.y(RK::track, 1))));
    EXPECT_EQ(f.editor->rightPanelMode(), RightPanelMode::camera);
    click(&f.canvas(), QPoint(140 - 8 - 11, static_cast<int>(f.y(RK::cursor))));
    EXPECT_FALSE(f.editor->cursorSettings().clickZoomEnabled);
    f.editor->setPlayhead(3);
    click(&f.canvas(), QPoint(140 - 8 - 11, static_cast<int>(f.y(RK::views))));
    EXPECT_EQ(f.editor->viewKeyframes().size(), 3u);
    EXPECT_EQ(f.events("View Keyframe Added").size(), 1u);
    click(&f.canvas(), QPoint(140 - 8 - 11, static_cast<int>(f.y(RK::touch))));
    EXPECT_EQ(f.timeline().touchGestures().size(), 2u);
    EXPECT_EQ(f.editor->rightPanelMode(), RightPanelMode::touch);
}

// Every text a lane writes: at a readable size, wide enough for its text, clear of the others.
void expectReadable(const std::vector<TimelineCanvas::Label>& labels, const std::string& where) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto& a = labels[i];
        EXPECT_GE(a.font.pixelSize(), 9) << where << ": " << a.text.toStdString();
        EXPECT_LE(QFontMetricsF(a.font).horizontalAdvance(a.text), a.rect.width() + 0.5)
            << where << ": " << a.text.toStdString() << " is cut";
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(a.rect.intersects(labels[j].rect))
                << where << ": " << a.text.toStdString() << " overlaps " << labels[j].text.toStdString();
    }
}

std::vector<std::string> texts(const std::vector<TimelineCanvas::Label>& labels) {
    std::vector<std::string> out;
    for (const auto& label : labels) out.push_back(label.text.toStdString());
    return out;
}

TEST(TimelineView, TheRulerLabelsEveryMajorTickAndTheEndWithoutOverprintingIt) {
    ViewFixture f;
    const struct {
        double pps, duration;
        std::vector<std::string> labels;  // left to right, the end label last
    } cases[] = {
        {20, 120, {"0s", "50s", "1:40", "2:00"}},          // ticks of 10 s, a label every 50 s
        {46, 24, {"0s", "24s"}},                           // ticks of 5 s: the next major lies past the end
        {50, 25.4, {"0s", "25s"}},                         // the 25 s label would stand on the end label
        {100, 10.1, {"0s", "5s", "10s"}},                  // ticks of 1 s; "10s" is the end label alone
        {100, 12, {"0s", "5s", "10s", "12s"}},
        {210, 4, {"0s", "2s", "4s"}},                      // ticks of 0.5 s, a label every 2.5 s
        {400, 3, {"0s", "2s", "3s"}},
    };
    for (const auto& c : cases) {
        f.timeline().setDuration(c.duration);
        f.view->setPixelsPerSecond(c.pps);
        settle();
        const QRectF whole(f.canvas().xForTime(0), 0, f.view->contentWidth(), kRulerHeight);
        const std::string where = std::to_string(c.pps) + " pt/s over " + std::to_string(c.duration) + " s";
        const auto labels = f.canvas().rulerLabels(whole);
        EXPECT_EQ(texts(labels), c.labels) << where;
        expectReadable(labels, where);
    }
}

TEST(TimelineView, KeyframeNamesAndEasingsAreReadableAndNeverOverprintEachOther) {
    ViewFixture f;
    f.editor->setViewKeyframes({keyframe(0, "Full screen"), keyframe(0.4, "Camera close-up"), keyframe(0.8, "Side"),
                                keyframe(6, "A rather long name for a view"), keyframe(19.9, "Outro")});
    const std::vector<std::string> crowded{"Full screen", "Camera close-up", "Side"};
    for (double pps : {20.0, 80.0, 400.0}) {
        f.view->setPixelsPerSecond(pps);
        settle();
        const auto row = *f.canvas().row(RK::views);
        const auto labels = f.canvas().keyframeLabels(row, QRectF(0, row.top, 1e7, row.height).translated(-1e6, 0));
        const std::string where = std::to_string(pps) + " pt/s";
        expectReadable(labels, where);
        const QRectF lane(f.canvas().xForTime(0), row.top, f.view->contentWidth(), row.height);
        for (const auto& label : labels) EXPECT_TRUE(lane.contains(label.rect)) << where << ": " << label.text.toStdString();
        const auto shown = texts(labels);
        const auto has = [&](const std::string& t) { return std::find(shown.begin(), shown.end(), t) != shown.end(); };
        // Far apart from the rest, the last keyframe's name always shows; the long one, once clear of the
        // crowd, shows cut short.
        EXPECT_TRUE(has("Outro")) << where;
        if (pps >= 80) {
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) { return t.rfind("A rather", 0) == 0; }))
                << where;
        }
        if (pps == 400) {
            for (const auto& name : crowded) EXPECT_TRUE(has(name)) << where << ": " << name;
        }
    }
    // The selected keyframe's texts show even in a crowd.
    f.view->setPixelsPerSecond(20);
    settle();
    f.editor->selectKeyframe(f.editor->cachedSortedKeyframes()[1].id);
    const auto row = *f.canvas().row(RK::views);
    const auto labels = f.canvas().keyframeLabels(row, QRectF(-1e6, row.top, 1e7, row.height));
    const auto shown = texts(labels);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Camera close-up"), shown.end());
    expectReadable(labels, "selected");
}

TEST(TimelineView, TouchBlocksThatMeetInTimeTakeTiersAndShowOnlyWholeNames) {
    ViewFixture f;
    const auto gesture = [](TouchGestureKind kind, double start, double duration) {
        TouchGesture g;
        g.id = Uuid::random();
        g.kind = kind;
        g.startTime = start;
        g.duration = duration;
        return g;
    };
    using TK = TouchGestureKind;
    const struct {
        const char* name;
        std::vector<TouchGesture> gestures;
        double pps;
        int tiers;
    } cases[] = {
        {"apart", {gesture(TK::doubleTap, 1, 2), gesture(TK::longPress, 4, 2)}, 80, 1},
        {"two meeting", {gesture(TK::doubleTap, 1, 1.5), gesture(TK::longPress, 2, 2)}, 80, 2},
        {"three meeting", {gesture(TK::doubleTap, 1, 3), gesture(TK::longPress, 2, 3), gesture(TK::tap, 2.5, 0.2)}, 80, 3},
        {"short ones close by", {gesture(TK::tap, 1, 0.2), gesture(TK::tap, 1.2, 0.2), gesture(TK::tap, 1.4, 0.2)}, 80, 2},
        {"the same, zoomed in", {gesture(TK::tap, 1, 0.2), gesture(TK::tap, 1.2, 0.2), gesture(TK::tap, 1.4, 0.2)}, 400, 1},
    };
    for (const auto& c : cases) {
        f.timeline().setTouchGestures(c.gestures);
        f.view->setPixelsPerSecond(c.pps);
        settle();
        const auto row = *f.canvas().row(RK::touch);
        std::vector<TimelineCanvas::GestureBlock> blocks;
        std::vector<TimelineCanvas::Label> labels;
        for (std::size_t i = 0; i < c.gestures.size(); ++i) {
            blocks.push_back(f.canvas().gestureBlock(row, i));
            if (blocks.back().label) labels.push_back(*blocks.back().label);
        }
        std::set<double> tops;
        for (const auto& b : blocks) tops.insert(b.rect.top());
        EXPECT_EQ(static_cast<int>(tops.size()), c.tiers) << c.name;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_TRUE(QRectF(0, row.top, 1e7, row.height).contains(blocks[i].rect)) << c.name;
            if (blocks[i].label) {
                EXPECT_TRUE(blocks[i].rect.contains(blocks[i].label->rect)) << c.name;
            }
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(blocks[i].rect.intersects(blocks[j].rect)) << c.name << ": blocks " << i << " and " << j;
        }
        expectReadable(labels, c.name);
        // A click on each block selects that gesture.
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const QPointF inside(blocks[i].rect.right() - 3, blocks[i].rect.center().y());
            const auto hit = f.canvas().hitTest(inside);
            EXPECT_EQ(hit.id, c.gestures[i].id) << c.name << ": block " << i;
        }
    }
    // Apart and long enough, both names show whole.
    f.timeline().setTouchGestures(cases[0].gestures);
    f.view->setPixelsPerSecond(80);
    settle();
    const auto row = *f.canvas().row(RK::touch);
    EXPECT_EQ(f.canvas().gestureBlock(row, 0).label->text, "Double tap");
    EXPECT_EQ(f.canvas().gestureBlock(row, 1).label->text, "Press & hold");
}

}  // namespace
}  // namespace zelvo::editor
