#include <gtest/gtest.h>

#include "state/testing/AppFixture.h"

namespace zelvo {
namespace {

using Kind = CursorEvent::EventType::Kind;
using testing::AppFixture;
using testing::cursorEvent;
using testing::source;

std::vector<double> times(const std::vector<CursorEvent>& events) {
    std::vector<double> out;
    for (const auto& e : events) out.push_back(e.timestamp);
    return out;
}

TEST(LoadSession, OneLayerPerSourceAndTracksInSourceOrder) {
    AppFixture f;
    RecordingSession s = f.screenSession(12);
    s.capturedSources.push_back(source(CapturedSourceType::camera, 1280, 720, std::nullopt, "Integrated Camera"));
    s.systemAudioURL = f.fileURL("system.m4a");
    f.editor().loadSession(s);

    const auto& layers = f.editor().layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].name, "Display");
    EXPECT_EQ(layers[0].position, (Point{0.5, 0.5}));
    EXPECT_EQ(layers[0].shadow.radius, 45);
    EXPECT_TRUE(layers[0].shadow.isEnabled);
    EXPECT_EQ(layers[1].name, "Integrated Camera");
    EXPECT_EQ(layers[1].position, (Point{0.155, 0.845}));
    EXPECT_EQ(layers[1].size, (Size{0.14, 0.3}));
    EXPECT_EQ(layers[1].anchorPoint, (Point{0, 1}));
    EXPECT_DOUBLE_EQ(layers[1].cornerRadius, 0.45);
    EXPECT_EQ(layers[1].shadow.radius, 28);

    const auto& tracks = f.editor().timeline().tracks();
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_EQ(tracks[0].type, Track::TrackType::screenVideo);
    EXPECT_EQ(tracks[0].clips.at(0).layerID, layers[0].id);
    EXPECT_EQ(tracks[1].type, Track::TrackType::cameraVideo);
    EXPECT_EQ(tracks[2].name, "Microphone");
    EXPECT_EQ(tracks[2].type, Track::TrackType::voiceAudio);
    EXPECT_EQ(tracks[2].height, 48);
    EXPECT_EQ(tracks[2].clips.at(0).duration, 12);
    EXPECT_EQ(tracks[3].name, "System Audio");
    EXPECT_EQ(f.editor().timeline().duration(), 12);
    // Players for both sound files.
    EXPECT_EQ(f.editor().playback().audioPlayers().size(), 2u);
}

TEST(LoadSession, EachClipStartsWhereItsFileStartsOnTheTake) {
    AppFixture f;
    RecordingSession s = f.screenSession(12);
    s.capturedSources.push_back(source(CapturedSourceType::camera, 1280, 720, std::nullopt, "Camera"));
    s.systemAudioURL = f.fileURL("system.m4a");
    s.sourceStartOffsets = std::unordered_map<Uuid, double>{{s.capturedSources[1].id, 0.25}};
    s.microphoneStartOffset = 0.5;
    s.systemAudioStartOffset = -0.1;  // began before the take: its head is left out
    s.micAudioLatency = 0.3;
    f.editor().loadSession(s);
    struct Expected {
        double start, duration, trimIn;
    };
    const Expected expected[] = {{0, 12, 0}, {0.25, 11.75, 0}, {0.5, 11.5, 0}, {0, 12, 0.1}};
    const auto& tracks = f.editor().timeline().tracks();
    ASSERT_EQ(tracks.size(), 4u);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(tracks[i].name);
        const Clip& clip = tracks[i].clips.at(0);
        EXPECT_DOUBLE_EQ(clip.startTime, expected[i].start);
        EXPECT_DOUBLE_EQ(clip.duration, expected[i].duration);
        EXPECT_DOUBLE_EQ(clip.trimIn, expected[i].trimIn);
    }
    EXPECT_EQ(f.editor().timeline().duration(), 12);

    // An older take: its microphone starts by the latency measured at the stop.
    s.sourceStartOffsets.reset();
    s.microphoneStartOffset.reset();
    s.systemAudioStartOffset.reset();
    f.editor().loadSession(s);
    EXPECT_DOUBLE_EQ(f.editor().timeline().tracks()[2].clips.at(0).startTime, 0.3);
    EXPECT_DOUBLE_EQ(f.editor().timeline().tracks()[1].clips.at(0).startTime, 0);
}

TEST(LoadSession, WithoutSoundFilesOnlyVideoTracks) {
    AppFixture f;
    RecordingSession s;
    s.capturedSources = {source(CapturedSourceType::screen, 1920, 1080)};
    s.duration = 3;
    f.editor().loadSession(s);
    ASSERT_EQ(f.editor().timeline().tracks().size(), 1u);
    EXPECT_TRUE(f.editor().timeline().tracks()[0].isVideo());
}

TEST(LoadSession, RapidClicksMerge) {
    struct Case {
        std::vector<double> clicks;
        std::vector<double> kept;
        std::vector<std::optional<double>> overrides;
    };
    const std::vector<Case> cases{
        {{1.0, 2.5, 4.0, 10.0}, {1.0, 10.0}, {4.5, std::nullopt}},
        {{1.0, 4.0}, {1.0}, {4.5}},
        {{1.0, 4.01}, {1.0, 4.01}, {std::nullopt, std::nullopt}},
        {{5.0}, {5.0}, {std::nullopt}},
    };
    for (const auto& c : cases) {
        std::vector<CursorEvent> events;
        for (double t : c.clicks) {
            events.push_back(cursorEvent(t, Kind::leftClick));
            events.push_back(cursorEvent(t + 0.1, Kind::leftRelease));
        }
        const auto merged = EditorState::mergeRapidClickEvents(events);
        std::vector<double> kept;
        std::vector<std::optional<double>> overrides;
        int releases = 0;
        for (const auto& e : merged) {
            if (e.type.isClick()) {
                kept.push_back(e.timestamp);
                overrides.push_back(e.zoomDurationOverride);
            } else {
                ++releases;
            }
        }
        EXPECT_EQ(kept, c.kept);
        ASSERT_EQ(overrides.size(), c.overrides.size());
        for (std::size_t i = 0; i < overrides.size(); ++i) {
            EXPECT_EQ(overrides[i].has_value(), c.overrides[i].has_value());
            if (overrides[i] && c.overrides[i]) {
                EXPECT_NEAR(*overrides[i], *c.overrides[i], 1e-9);
            }
        }
        EXPECT_EQ(releases, static_cast<int>(c.clicks.size()));
        EXPECT_TRUE(std::is_sorted(merged.begin(), merged.end(),
                                   [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; }));
    }
}

TEST(LoadSession, TheStopClickAtTheEndGoesButAnEarlierLastClickStays) {
    AppFixture f;
    RecordingSession s;
    s.capturedSources = {source(CapturedSourceType::screen, 1920, 1080)};
    s.duration = 20;
    s.cursorEvents = {cursorEvent(1, Kind::leftClick), cursorEvent(2), cursorEvent(19.5, Kind::leftClick),
                      cursorEvent(19.8)};
    f.editor().loadSession(s);
    EXPECT_EQ(times(f.editor().timeline().cursorEvents()), (std::vector<double>{1, 2, 19.8}));
    const auto revision = f.editor().timeline().cursorEventsRevision();

    // Stopped from the keyboard: the last click, long before the end, is the user's.
    s.cursorEvents = {cursorEvent(1, Kind::leftClick), cursorEvent(2), cursorEvent(12, Kind::rightClick),
                      cursorEvent(19.8)};
    f.editor().loadSession(s);
    EXPECT_EQ(times(f.editor().timeline().cursorEvents()), (std::vector<double>{1, 2, 12, 19.8}));
    EXPECT_EQ(f.editor().timeline().cursorEventsRevision(), revision);  // a new timeline, counted afresh
}

TEST(LoadSession, SideBySideDisplaysKeepTheirArrangement) {
    AppFixture f;
    RecordingSession s;
    s.capturedSources = {source(CapturedSourceType::screen, 1920, 1080, Point{0, 0}),
                         source(CapturedSourceType::screen, 1920, 1080, Point{1920, 0})};
    s.duration = 5;
    f.editor().loadSession(s);
    const auto& layers = f.editor().layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].position, (Point{0.25, 0.5}));
    EXPECT_EQ(layers[1].position, (Point{0.75, 0.5}));
    EXPECT_EQ(layers[0].size, (Size{0.5, 1.0}));
    EXPECT_DOUBLE_EQ(f.editor().background().contentPadding, 0.015);
    EXPECT_DOUBLE_EQ(f.editor().background().contentCornerRadius, 8);
}

TEST(LoadSession, ScreensWithoutASizeStillGetATimelineForTheirLayers) {
    AppFixture f;
    RecordingSession s;
    s.capturedSources = {source(CapturedSourceType::screen, 0, 0), source(CapturedSourceType::screen, 0, 0)};
    s.duration = 5;
    f.editor().loadSession(s);
    const auto& tracks = f.editor().timeline().tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].clips[0].layerID, f.editor().layers()[0].id);
    EXPECT_EQ(f.editor().layers()[0].position, (Point{0.5, 0.5}));
    EXPECT_EQ(f.editor().timeline().duration(), 5);
}

TEST(LoadSession, InstantLookPlacesTheCameraByItsMaskAndHidesTheCursor) {
    AppFixture f;
    f.preferences().persistCameraMask(MaskShape(MaskShape::Kind::circle));
    RecordingSession s;
    s.capturedSources = {source(CapturedSourceType::screen, 1920, 1080),
                         source(CapturedSourceType::camera, 1280, 720)};
    s.duration = 5;
    s.instantCompositeURL = "/private/instant.mp4";
    f.editor().loadSession(s);
    const auto& camera = f.editor().layers()[1];
    EXPECT_DOUBLE_EQ(camera.size.height, 0.25);
    EXPECT_DOUBLE_EQ(camera.size.width, 0.140625);
    EXPECT_EQ(camera.position, (Point{0.155, 0.845}));
    EXPECT_DOUBLE_EQ(camera.shadow.opacity, 0.85);
    EXPECT_EQ(camera.shadow.offsetY, 5);
    const auto& screen = f.editor().layers()[0];
    EXPECT_EQ(screen.shadow.offsetY, 6);
    EXPECT_EQ(screen.shadow.radius, 45);
    EXPECT_FALSE(f.editor().cursorSettings().isVisible);
}

TEST(LoadSession, CameraCornerRadiusComesFromTheStoredPercentage) {
    struct Case {
        std::optional<double> stored;
        double expected;
    };
    for (const Case& c : {Case{30, 0.3}, Case{std::nullopt, 0.45}, Case{0, 0}}) {
        AppFixture f;
        if (c.stored) f.store->setDouble(PreferenceKey::cameraCornerRadius, *c.stored);
        f.makeApp();
        RecordingSession s;
        s.capturedSources = {source(CapturedSourceType::camera, 1280, 720)};
        s.duration = 5;
        f.editor().loadSession(s);
        EXPECT_DOUBLE_EQ(f.editor().layers()[0].cornerRadius, c.expected);
    }
}

TEST(LoadSession, WritesNoPreferenceAndLeavesPersistenceOnAfterwards) {
    AppFixture f;
    f.editor().setCursorSettings(f.editor().cursorSettings());  // the store now holds a cursor
    const std::string before = f.storeText();
    RecordingSession s = f.screenSession();
    s.capturedSources.push_back(source(CapturedSourceType::screen, 1920, 1080, Point{1920, 0}));
    s.instantCompositeURL = "/private/instant.mp4";
    f.editor().loadSession(s);
    EXPECT_EQ(f.storeText(), before);
    EXPECT_FALSE(f.editor().suppressPreferencePersistence());
}

TEST(LoadSession, AnEnabledCloserAppearsOnTheNewTimeline) {
    AppFixture f;
    CloserSettings closer = f.editor().closerSettings();
    closer.isEnabled = true;
    f.editor().setCloserSettings(closer);
    f.editor().loadSession(f.screenSession(10));
    const auto& tracks = f.editor().timeline().tracks();
    ASSERT_FALSE(tracks.empty());
    EXPECT_EQ(tracks.back().type, Track::TrackType::overlays);
    EXPECT_EQ(tracks.back().clips.at(0).startTime, 8);
}

}  // namespace
}  // namespace zelvo
