#include "state/testing/KnownDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvo::testing {
namespace {

VideoLayer layer(std::string name, CapturedSourceType type, const std::filesystem::path& file, Size nativeSize) {
    VideoLayer l;
    l.name = name;
    l.source.type = type;
    l.source.displayName = std::move(name);
    l.source.fileURL = file;
    l.source.nativeSize = nativeSize;
    return l;
}

Clip clip(double start, double duration, double trimIn = 0, Uuid layer = {}) {
    Clip c;
    c.layerID = layer;
    c.startTime = start;
    c.duration = duration;
    c.trimIn = trimIn;
    c.trimOut = trimIn + duration;
    return c;
}

Track track(std::string name, Track::TrackType type, std::vector<Clip> clips) {
    Track t;
    t.name = std::move(name);
    t.type = type;
    t.clips = std::move(clips);
    return t;
}

}  // namespace

ProjectDocument knownDocument(const std::filesystem::path& media) {
    using K = KnownDocument;
    constexpr double kHour = K::kDuration;
    ProjectDocument d;

    std::vector<VideoLayer> layers(K::layerCount);
    layers[K::screen] = layer("Display 1", CapturedSourceType::screen, media / "display-1.mov", {1920, 1080});
    layers[K::screen].shadow.isEnabled = true;
    layers[K::camera] = layer("Camera", CapturedSourceType::camera, media / "camera.mov", {1280, 720});
    layers[K::camera].position = {0.86, 0.8};
    layers[K::camera].size = {0.2, 0.36};
    layers[K::camera].mask = MaskShape(MaskShape::Kind::circle);
    layers[K::camera].border.isEnabled = true;
    layers[K::camera].border.width = 6;
    layers[K::window] = layer("Browser", CapturedSourceType::window, media / "browser.mov", {1280, 800});
    layers[K::region] = layer("Selection", CapturedSourceType::region, media / "selection.mov", {800, 600});
    layers[K::importedVideo] = layer("Intro", CapturedSourceType::importedVideo, media / "intro.mov", {1920, 1080});
    layers[K::importedVideo].isVisible = false;
    layers[K::secondScreen] = layer("Display 2", CapturedSourceType::screen, media / "display-2.mov", {2560, 1440});
    layers[K::secondScreen].position = {0.2, 0.2};
    layers[K::secondScreen].size = {0.3, 0.3};
    layers[K::secondScreen].opacity = 0.5;
    d.layers = layers;

    // The screen in three clips with a gap, the camera throughout, the voice in two, music under it all.
    const Uuid screen = layers[K::screen].id, camera = layers[K::camera].id;
    Track voice = track("Microphone", Track::TrackType::voiceAudio, {clip(0, 1800), clip(1860, 1740, 1860)});
    voice.sourceURL = media / "voice.m4a";
    Track music = track("Music", Track::TrackType::backgroundAudio, {clip(0, kHour)});
    music.sourceURL = media / "music.m4a";
    music.volume = 0.3;
    d.timeline.tracks = {
        track("Display 1", Track::TrackType::screenVideo,
              {clip(0, 1200, 0, screen), clip(1200, 600, 1500, screen), clip(1860, 1740, 1860, screen)}),
        track("Camera", Track::TrackType::cameraVideo, {clip(0, kHour, 0, camera)}),
        voice,
        music,
    };
    d.timeline.duration = kHour;
    d.timeline.outPoint = kHour;
    d.timeline.playhead = K::kPlayhead;
    auto cursor = std::make_shared<std::vector<CursorEvent>>();
    for (int second = 0; second < int(kHour); ++second) {
        CursorEvent e;
        e.id = Uuid::random();
        e.timestamp = second;
        e.position = {0.1 + 0.8 * (second % 120) / 120.0, 0.2 + 0.6 * (second % 45) / 45.0};
        if (second % 60 == 30) e.type.kind = CursorEvent::EventType::Kind::leftClick;
        cursor->push_back(e);
    }
    d.timeline.cursorEvents = cursor;

    d.background.type = BackgroundSettings::BackgroundType::gradient;
    d.background.gradientColors = {{0.36, 0.22, 0.62, 1}, {0.10, 0.35, 0.55, 1}};
    d.background.contentPadding = 0.08;
    d.background.contentCornerRadius = 14;

    d.cursorSettings.scale = 1.5;
    d.cursorSettings.hideIfNotMoving = true;
    d.cursorSettings.hideIfNotMovingTimeout = 2;
    d.cursorSettings.clickZoomEnabled = true;
    return d;
}

}  // namespace zelvo::testing
