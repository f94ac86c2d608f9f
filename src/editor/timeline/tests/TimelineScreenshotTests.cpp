// The timeline with several tracks, waveforms and every lane, painted under Xvfb and written into the
// test's working folder for people to look at after a run.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include "Screenshots.h"
#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelineView.h"
#include "editor/timeline/tests/TimelineFixture.h"

namespace zelvo::editor {
namespace {

using namespace zelvo::testing;
using TT = Track::TrackType;

// Speech-like peaks: bursts with pauses.
class ShapedWaveforms final : public WaveformSource {
public:
    QCoro::Task<WaveformData> extract(std::filesystem::path file, int targetSamples, double startTime,
                                      std::optional<double> clipDuration) override {
        WaveformData data;
        const double length = clipDuration.value_or(10);
        const bool music = file.filename() == "music.m4a";
        for (int i = 0; i < targetSamples; ++i) {
            const double t = startTime + length * i / targetSamples;
            const double envelope = music ? 0.55 + 0.25 * std::sin(t * 1.3) : std::max(0.0, std::sin(t * 2.1)) * 0.9;
            data.samples.push_back(static_cast<float>(envelope * (0.6 + 0.4 * std::abs(std::sin(t * 37.0)))));
        }
        data.sampleCount = targetSamples;
        co_return data;
    }
};

TEST(TimelineScreenshot, SeveralTracksAWaveformAndEveryLane) {
    TimelineFixture f;
    ShapedWaveforms waveforms;
    VideoLayer screen;
    f.editor->setLayers({screen});
    Clip fast = clipAt(12, 6, 12, 2);
    Clip hidden = clipAt(12, 6);
    hidden.isDisabled = true;
    Track mic = trackOf(TT::voiceAudio, {clipAt(0, 12), clipAt(12, 6, 12, 2)}, "Microphone");
    mic.sourceURL = "/media/mic.m4a";
    Track music = trackOf(TT::backgroundAudio, {clipAt(0, 24)}, "Music");
    music.sourceURL = "/media/music.m4a";
    music.height = 40;
    f.setTracks({trackOf(TT::screenVideo, {clipAt(0, 12), fast, clipAt(18, 6)}, "Display 1"),
                 trackOf(TT::cameraVideo, {clipAt(0, 12), hidden, clipAt(18, 6)}, "Camera"), mic, music,
                 trackOf(TT::transcription, {clipAt(1, 4), clipAt(6, 5), clipAt(13, 7)}, "Captions")},
                24);
    std::vector<CursorEvent> events;
    for (double t : {2.0, 6.5, 14.0, 19.5}) events.push_back(clickAt(t));
    events.push_back(clickAt(9, CursorEvent::EventType::Kind::rightClick));
    CursorEvent longer = clickAt(16.5, CursorEvent::EventType::Kind::doubleClick);
    longer.zoomDurationOverride = 1.5;
    events.push_back(longer);
    std::sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.timestamp < b.timestamp; });
    f.timeline().setCursorEvents(events);
    f.editor->setViewKeyframes({keyframe(0, "Full"), keyframe(7, "Zoom"), keyframe(15, "Side")});
    f.editor->setPlayhead(8.2);
    TimelineView view(*f.editor, TimelineViewDeps{&waveforms});
    view.resize(1280, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    f.editor->setPlayhead(8.2);
    addTouchGesture(*f.editor, TouchGestureKind::tap);
    f.editor->setPlayhead(17);
    addTouchGesture(*f.editor, TouchGestureKind::pinch);
    // Two gestures that meet in time, which the lane puts on two tiers.
    auto gestures = f.timeline().touchGestures();
    for (auto [kind, start, duration] : {std::tuple{TouchGestureKind::doubleTap, 2.0, 2.5},
                                         std::tuple{TouchGestureKind::longPress, 3.5, 3.0}}) {
        TouchGesture g;
        g.id = Uuid::random();
        g.kind = kind;
        g.startTime = start;
        g.duration = duration;
        gestures.push_back(g);
    }
    f.timeline().setTouchGestures(gestures);
    f.editor->setPlayhead(8.2);
    f.editor->selectClip(f.clip(0, 0).id);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const QImage picture = view.grab().toImage();
    ASSERT_TRUE(test::saveScreenshot(picture, "timeline-editor.png"));
    // The playhead line in the accent colour crosses the rows.
    const QPoint line = view.canvas()->mapTo(&view, QPoint(static_cast<int>(std::floor(view.canvas()->xForTime(8.2))), 60));
    bool found = false;
    for (int dx = -2; dx <= 2; ++dx)
        found = found || picture.pixelColor(line + QPoint(dx, 0)) == view.palette().color(QPalette::Highlight);
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zelvo::editor
