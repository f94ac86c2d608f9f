// Loading a finished recording into EditorState: layers per source, the Instant look, the layout
// of several screens, a new timeline with its tracks, and the recording's events.

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/EditorState.h"
#include "state/Playback.h"
#include "capture/RecordingSession.h"

namespace zelvo {
namespace {

constexpr double kDefaultCanvasAspect = 16.0 / 9.0;
constexpr double kInstantCameraHeight = 0.25;
constexpr double kClickMergeGap = 3;
constexpr double kZoomSpanExtension = 1.5;
// The stop button's click comes at the very end; an earlier last click is the user's own.
constexpr double kStopClickWindow = 1.0;

struct MaskAspect {
    MaskShape::Kind kind;
    double aspect;
};
constexpr MaskAspect kCameraAspects[] = {
    {MaskShape::Kind::rectangle, 0.72},
    {MaskShape::Kind::triangle, 1.1},
    {MaskShape::Kind::parallelogram, 1.4},
};

double cameraAspect(const MaskShape& mask) {
    for (const auto& entry : kCameraAspects)
        if (entry.kind == mask.kind) return entry.aspect;
    return 1.0;
}

ShadowSettings layerShadow(double radius) {
    ShadowSettings shadow;
    shadow.isEnabled = true;
    shadow.color = CodableColor{0, 0, 0, 1};
    shadow.opacity = 0.7;
    shadow.radius = radius;
    shadow.offsetX = 0;
    shadow.offsetY = 4;
    return shadow;
}

// A recorded file's clip placed where the file starts on the take's time line: a file that began
// late starts late and ends with the take; one that began early loses its head.
void placeClip(Clip& clip, double offset, double takeDuration) {
    if (!std::isfinite(offset) || offset == 0) return;
    if (offset > 0) {
        clip.startTime += std::min(offset, takeDuration);
        clip.duration = std::max(0.0, clip.duration - offset);
    } else {
        clip.trimIn += -offset;
    }
}

Track audioTrack(std::string name, Track::TrackType type, std::filesystem::path file, double duration,
                 double offset) {
    Track track;
    track.name = std::move(name);
    track.type = type;
    track.volume = 1;
    track.height = 48;
    track.sourceURL = std::move(file);
    Clip clip;
    clip.layerID = Uuid::random();
    clip.duration = duration;
    placeClip(clip, offset, duration);
    track.clips.push_back(clip);
    return track;
}

}  // namespace

void EditorState::loadSession(const RecordingSession& session) {
    ++documentGeneration_;
    setOpeningSlideFontPreview(std::nullopt);
    suppressPreferencePersistence_ = true;
    const bool instant = session.instantCompositeURL.has_value();
    if (instant) {
        CursorSettings cursor = document_.cursorSettings;
        cursor.isVisible = false;
        setCursorSettings(std::move(cursor));
    }

    std::vector<const CapturedSource*> screens;
    for (const auto& source : session.capturedSources)
        if (!source.isCamera()) screens.push_back(&source);

    const MaskShape cameraMask = preferences_.loadPreferredCameraMask();
    const double cameraCorner = preferences_.loadPreferredCameraCornerRadius().value_or(0.45);
    const double storedPadding = preferences_.loadPreferredCameraPadding();
    std::vector<VideoLayer> layers;
    layers.reserve(session.capturedSources.size());
    for (const auto& source : session.capturedSources) {
        VideoLayer layer;
        layer.name = source.displayName;
        layer.source = source;
        if (source.isCamera()) {
            layer.position = {0.155, 0.845};
            layer.size = {0.14, 0.3};
            layer.anchorPoint = {0, 1};
            layer.cornerRadius = cameraCorner;
            layer.padding = storedPadding >= 0 ? storedPadding : 0;
            layer.mask = cameraMask;
            layer.shadow = layerShadow(28);
        } else {
            layer.shadow = layerShadow(45);
        }
        layers.push_back(std::move(layer));
    }
    setLayers(layers);

    // An Instant take has the Instant layout's look; any other the editor's, whatever the last
    // take had.
    setBackground(instant ? preferences_.loadInstantBackground() : preferences_.loadPreferredBackground());
    if (instant) {
        const bool containerShadow = preferences_.loadInstantContainerShadow();
        const bool cameraShadow = preferences_.loadInstantCameraShadow();
        const auto layout = preferences_.loadInstantCameraLayout();
        double canvasAspect = kDefaultCanvasAspect;
        if (!screens.empty() && screens.front()->nativeSize.width > 0 &&
            screens.front()->nativeSize.height > 0)
            canvasAspect = screens.front()->nativeSize.width / screens.front()->nativeSize.height;
        for (auto& layer : layers) {
            if (layer.isCameraLayer()) {
                const double h =
                    std::max(std::min(layout ? layout->second.height : kInstantCameraHeight, 0.9), 0.08);
                const double w = std::max(std::min(cameraAspect(layer.mask) * h / canvasAspect, 0.9), 0.05);
                layer.position = layout ? layout->first : Point{0.155, 0.845};
                layer.size = {w, h};
                layer.shadow.isEnabled = cameraShadow;
                layer.shadow.opacity = 0.85;
                layer.shadow.radius = 28;
                layer.shadow.offsetY = 5;
            } else {
                layer.shadow.isEnabled = containerShadow;
                layer.shadow.opacity = 0.85;
                layer.shadow.radius =
                    document_.background.contentShadowRadius > 0 ? document_.background.contentShadowRadius : 45;
                layer.shadow.offsetY = 6;
            }
        }
        setLayers(layers);
    }

    if (screens.size() >= 2) {
        BackgroundSettings background = document_.background;
        background.contentPadding = 0.015;
        background.contentCornerRadius = 8;
        setBackground(std::move(background));
        double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
        for (const auto* source : screens) {
            const Point origin = source->screenOrigin.value_or(Point{0, 0});
            minX = std::min(minX, origin.x);
            minY = std::min(minY, origin.y);
            maxX = std::max(maxX, origin.x + source->nativeSize.width);
            maxY = std::max(maxY, origin.y + source->nativeSize.height);
        }
        const double w = maxX - minX, h = maxY - minY;
        // Screens without a size keep the full-canvas placement; the timeline is built all the same,
        // so that its clips always name the layers just made.
        if (w > 0 && h > 0) {
            for (const auto* source : screens) {
                auto it = std::find_if(layers.begin(), layers.end(),
                                       [&](const VideoLayer& l) { return l.source.id == source->id; });
                if (it == layers.end()) continue;
                const Point origin = source->screenOrigin.value_or(Point{0, 0});
                it->position = {(origin.x - minX + source->nativeSize.width / 2) / w,
                                (origin.y - minY + source->nativeSize.height / 2) / h};
                it->size = {source->nativeSize.width / w, source->nativeSize.height / h};
            }
            setLayers(layers);
        }
    }

    auto timeline = std::make_unique<Timeline>(session.duration);
    for (const auto& layer : document_.layers) timeline->addTrack(layer);
    std::vector<Track> tracks = timeline->tracks();
    for (Track& track : tracks) {
        for (Clip& clip : track.clips) {
            const auto layer = std::find_if(document_.layers.begin(), document_.layers.end(),
                                            [&](const VideoLayer& l) { return l.id == clip.layerID; });
            if (layer != document_.layers.end())
                placeClip(clip, session.startOffset(layer->source.id), session.duration);
        }
    }
    if (session.microphoneAudioURL)
        tracks.push_back(audioTrack("Microphone", Track::TrackType::voiceAudio, *session.microphoneAudioURL,
                                    session.duration, session.microphoneOffset()));
    if (session.systemAudioURL)
        tracks.push_back(audioTrack("System Audio", Track::TrackType::systemAudio, *session.systemAudioURL,
                                    session.duration, session.systemAudioOffset()));
    timeline->setTracks(std::move(tracks));

    std::vector<CursorEvent> events = session.cursorEvents;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (!it->type.isClick()) continue;
        // Only the click on the stop control goes; a recording stopped from the keyboard or the
        // menu keeps its last real click.
        if (it->timestamp >= session.duration - kStopClickWindow) events.erase(std::next(it).base());
        break;
    }
    timeline->setCursorEvents(mergeRapidClickEvents(std::move(events)));
    timeline->setKeyEvents(session.keyEvents);
    setTimeline(std::move(timeline));

    // Processing and voice analysis of a previous recording do not carry over.
    playback_->startRecording();
    syncOverlaysTrack();
    suppressPreferencePersistence_ = false;
}

std::vector<CursorEvent> EditorState::mergeRapidClickEvents(std::vector<CursorEvent> events) {
    const auto clickCount =
        std::count_if(events.begin(), events.end(), [](const CursorEvent& e) { return e.type.isClick(); });
    if (clickCount < 2) return events;
    std::vector<CursorEvent> clicks, rest;
    clicks.reserve(static_cast<std::size_t>(clickCount));
    rest.reserve(events.size() - clicks.capacity());
    for (auto& event : events) (event.type.isClick() ? clicks : rest).push_back(std::move(event));
    std::stable_sort(clicks.begin(), clicks.end(),
                     [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; });
    std::vector<CursorEvent> kept;
    std::size_t runStart = 0;
    auto closeRun = [&](std::size_t runEnd) {  // clicks [runStart, runEnd)
        CursorEvent first = clicks[runStart];
        const double last = clicks[runEnd - 1].timestamp;
        if (last > first.timestamp)
            first.zoomDurationOverride = (last - first.timestamp) + kZoomSpanExtension;
        kept.push_back(std::move(first));
    };
    for (std::size_t i = 1; i < clicks.size(); ++i) {
        if (clicks[i].timestamp - clicks[i - 1].timestamp <= kClickMergeGap) continue;
        closeRun(i);
        runStart = i;
    }
    closeRun(clicks.size());
    std::vector<CursorEvent> out;
    out.reserve(rest.size() + kept.size());
    std::merge(rest.begin(), rest.end(), kept.begin(), kept.end(), std::back_inserter(out),
               [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; });
    return out;
}

}  // namespace zelvo
