#pragma once
// An editor state over a manual clock, fake waveforms and a recording analytics client, with helpers
// that build small timelines, for the timeline tests.

#include <memory>

#include "accounts/AnalyticsService.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "state/testing/FakeAudioProcessing.h"
#include "state/testing/RecordingAnalyticsClient.h"
#include "state/tests/StateFixture.h"

namespace zelvo::testing {

inline Clip clipAt(double start, double duration, double trimIn = 0, double speed = 1) {
    Clip clip;
    clip.startTime = start;
    clip.duration = duration;
    clip.trimIn = trimIn;
    clip.speed = speed;
    return clip;
}

inline Track trackOf(Track::TrackType type, std::vector<Clip> clips, std::string name = "") {
    Track track;
    track.type = type;
    track.name = name.empty() ? std::string(enumTable(type).rawValue(type)) : std::move(name);
    track.clips = std::move(clips);
    return track;
}

inline CursorEvent clickAt(double t, CursorEvent::EventType::Kind kind = CursorEvent::EventType::Kind::leftClick) {
    CursorEvent e;
    e.id = Uuid::random();
    e.timestamp = t;
    e.type.kind = kind;
    return e;
}

struct TimelineFixture : StateFixture {
    ManualClock clock;
    ManualTimerSource timers{clock};
    FakeWaveformSource waveforms;
    RecordingAnalyticsClient analyticsClient;
    AnalyticsService analytics{analyticsClient, *store, timers, "token", "http://127.0.0.1:1"};
    std::unique_ptr<EditorState> editor;

    TimelineFixture() {
        editor = std::make_unique<EditorState>(
            preferences(), EditorServices{&clock, &timers, nullptr, nullptr, nullptr, &waveforms, &analytics});
        editor->setSuppressPreferencePersistence(true);
    }
    Timeline& timeline() { return editor->timeline(); }
    void setTracks(std::vector<Track> tracks, double duration) {
        timeline().setTracks(std::move(tracks));
        timeline().setDuration(duration);
        timeline().setOutPoint(duration);
    }
    const Clip& clip(std::size_t track, std::size_t index) { return timeline().tracks()[track].clips[index]; }
    std::vector<RecordingAnalyticsClient::Event> events(const std::string& name) const {
        return analyticsClient.named(name);
    }
};

}  // namespace zelvo::testing
