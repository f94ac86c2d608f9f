#pragma once
// An editor state over a manual clock, fake waveforms and a recording analytics client, with helpers
// that build small timelines, for the timeline tests. Thread: the test's thread.

#include <memory>

#include "state/testing/AppFixture.h"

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

// An editor state alone: no players, transcription or audio processing behind it, and its
// preferences kept out of the store.
struct TimelineFixture : AppFixture {
    std::unique_ptr<EditorState> editor;

    TimelineFixture() : AppFixture({.makeApp = false}) {
        EditorServices services = editorServices();
        services.audioPlayers = nullptr;
        services.transcription = nullptr;
        services.audioProcessing = nullptr;
        editor = std::make_unique<EditorState>(preferences(), services);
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
