// Selection rules and the ripple delete of EditorState.

#include <algorithm>
#include <set>

#include "state/EditorState.h"
#include "state/Playback.h"

namespace zelvo {
namespace {

constexpr double kMinimumDuration = 0.1;

bool isVideoTrack(const Track& track) { return track.isVideo(); }

// Cuts [start, end) out of a clip list, and moves what follows `end` earlier by the range's length.
std::vector<Clip> rippleClips(const std::vector<Clip>& clips, const Uuid& deleted, double start, double end) {
    const double length = end - start;
    std::vector<Clip> out;
    out.reserve(clips.size() + 1);
    for (const auto& clip : clips) {
        if (clip.id == deleted) continue;
        const double clipStart = clip.startTime, clipEnd = clip.endTime();
        if (clipEnd <= start || clipStart >= end) {
            out.push_back(clip);
        } else if (start <= clipStart && clipEnd <= end) {
            continue;
        } else if (clipStart < start && end < clipEnd) {
            Clip head = clip;
            head.duration = start - clipStart;
            Clip tail = clip;
            tail.id = Uuid::random();
            tail.startTime = start;
            tail.trimIn = clip.trimIn + (end - clipStart) * clip.speed;
            tail.duration = clipEnd - end;
            out.push_back(head);
            out.push_back(tail);  // already at `start`, so the ripple below leaves it
        } else if (clipStart < start) {
            Clip head = clip;
            head.duration = start - clipStart;
            out.push_back(head);
        } else {
            Clip tail = clip;
            tail.trimIn = clip.trimIn + (end - clipStart) * clip.speed;
            tail.duration = clip.duration - (end - clipStart);
            tail.startTime = end;
            out.push_back(tail);
        }
    }
    for (auto& clip : out)
        if (clip.startTime >= end) clip.startTime -= length;
    return out;
}

// One pass over a time-ordered event list: events in [start, end) leave, later ones move earlier.
template <class Event, class Time>
std::vector<Event> rippleEvents(const std::vector<Event>& events, double start, double end, Time time) {
    const double length = end - start;
    std::vector<Event> out;
    out.reserve(events.size());
    for (const auto& event : events) {
        const double t = time(event);
        if (t >= start && t < end) continue;
        out.push_back(event);
        if (t >= end) time(out.back()) = t - length;
    }
    return out;
}

}  // namespace

std::optional<VideoLayer> EditorState::selectedLayer() const {
    if (!selectedLayerID_) return std::nullopt;
    for (const auto& layer : document_.layers)
        if (layer.id == *selectedLayerID_) return layer;
    return std::nullopt;
}

void EditorState::setSelectedLayer(const std::optional<VideoLayer>& layer) {
    if (!layer) return;
    auto it =
        std::find_if(document_.layers.begin(), document_.layers.end(), [&](const VideoLayer& l) { return l.id == layer->id; });
    if (it == document_.layers.end()) return;
    auto layers = document_.layers;
    layers[static_cast<std::size_t>(it - document_.layers.begin())] = *layer;
    setLayers(std::move(layers));
}

void EditorState::selectClip(std::optional<Uuid> id) {
    setSelectedClipID(id);
    if (!id) return;
    setSelectedKeyframeID(std::nullopt);
    setSelectedZoomEventID(std::nullopt);
}

void EditorState::selectKeyframe(std::optional<Uuid> id) {
    setSelectedKeyframeID(id);
    if (!id) return;
    setSelectedClipID(std::nullopt);
    setSelectedZoomEventID(std::nullopt);
}

void EditorState::selectZoomEvent(std::optional<Uuid> id) {
    setSelectedZoomEventID(id);
    if (!id) return;
    setSelectedClipID(std::nullopt);
    setSelectedKeyframeID(std::nullopt);
}

bool EditorState::hasSelectedItem() const {
    return selectedClipID_ || selectedKeyframeID_ || selectedZoomEventID_;
}

void EditorState::deleteSelectedItem() {
    if (selectedKeyframeID_) {
        const Uuid id = *selectedKeyframeID_;
        auto matches = [&](const ViewKeyframe& k) { return k.id == id; };
        if (std::any_of(document_.viewKeyframes.begin(), document_.viewKeyframes.end(), matches)) {
            pushUndo();
            auto keyframes = document_.viewKeyframes;
            std::erase_if(keyframes, matches);
            setViewKeyframes(std::move(keyframes));
        }
        setSelectedKeyframeID(std::nullopt);
    } else if (selectedZoomEventID_) {
        const Uuid id = *selectedZoomEventID_;
        auto matches = [&](const CursorEvent& e) { return e.id == id; };
        const auto& events = timeline_->cursorEvents();
        if (std::any_of(events.begin(), events.end(), matches)) {
            pushUndo();
            auto kept = events;
            std::erase_if(kept, matches);
            timeline_->setCursorEvents(std::move(kept));
        }
        setSelectedZoomEventID(std::nullopt);
    } else if (selectedClipID_) {
        deleteSelectedClip();
    }
}

void EditorState::deleteSelectedClip() {
    if (selectedClipID_) deleteClip(*selectedClipID_);
}

bool EditorState::deleteClip(const Uuid& clipID) {
    // The generated overlays clips are not content: deleting one would cut the project's start or end.
    const Clip* found = nullptr;
    for (const auto& track : timeline_->tracks()) {
        if (track.type == Track::TrackType::overlays) continue;
        for (const auto& clip : track.clips)
            if (!found && clip.id == clipID) found = &clip;
        if (found) break;
    }
    if (!found) return false;
    pushUndo();
    const Clip deleted = *found;
    const double start = deleted.startTime, end = deleted.endTime();
    if (selectedClipID_ == clipID) setSelectedClipID(std::nullopt);

    std::vector<Track> tracks;
    tracks.reserve(timeline_->tracks().size());
    std::vector<Uuid> layersOfEmptiedTracks;
    for (const auto& track : timeline_->tracks()) {
        if (track.type == Track::TrackType::overlays) {
            tracks.push_back(track);
            continue;
        }
        Track cut = track;
        cut.clips = rippleClips(track.clips, deleted.id, start, end);
        if (cut.clips.empty()) {
            if (isVideoTrack(track))
                for (const auto& clip : track.clips) layersOfEmptiedTracks.push_back(clip.layerID);
            continue;
        }
        tracks.push_back(std::move(cut));
    }
    // A layer goes with its track only when no other video track still shows it.
    std::set<Uuid> stillShown;
    for (const auto& track : tracks)
        if (isVideoTrack(track))
            for (const auto& clip : track.clips) stillShown.insert(clip.layerID);
    std::set<Uuid> removedLayers;
    for (const auto& id : layersOfEmptiedTracks)
        if (!stillShown.contains(id)) removedLayers.insert(id);

    double duration = 0;
    for (const auto& track : tracks)
        if (track.type != Track::TrackType::overlays)
            for (const auto& clip : track.clips) duration = std::max(duration, clip.endTime());
    duration = std::max(duration, kMinimumDuration);

    timeline_->setTracks(std::move(tracks));
    timeline_->setCursorEvents(rippleEvents(
        timeline_->cursorEvents(), start, end, [](auto& e) -> auto& { return e.timestamp; }));
    timeline_->setKeyEvents(rippleEvents(
        timeline_->keyEvents(), start, end, [](auto& e) -> auto& { return e.timestamp; }));
    setViewKeyframes(rippleEvents(
        document_.viewKeyframes, start, end, [](auto& k) -> auto& { return k.time; }));
    // Captions follow the voice they were made from, which the cut has just moved.
    // Drawing strokes stay: they are not part of the undo history, so moving them could not be undone.
    std::vector<TranscriptionSegment> segments;
    segments.reserve(document_.transcriptionSegments.size());
    for (const auto& segment : document_.transcriptionSegments) {
        if (segment.startTime >= start && segment.startTime < end) continue;
        segments.push_back(segment);
        if (segment.startTime < end) continue;
        segments.back().startTime -= end - start;
        for (auto& word : segments.back().words) word.startTime -= end - start;
    }
    setTranscriptionSegments(std::move(segments));

    if (!removedLayers.empty()) {
        auto layers = document_.layers;
        std::erase_if(layers, [&](const VideoLayer& l) { return removedLayers.contains(l.id); });
        setLayers(std::move(layers));
        if (selectedLayerID_ && removedLayers.contains(*selectedLayerID_)) setSelectedLayerID(std::nullopt);
    }

    timeline_->setDuration(duration);
    timeline_->setOutPoint(timeline_->duration());
    if (playhead_ > timeline_->duration()) setPlayhead(timeline_->duration());
    playback_->buildAudioPlayers();
    syncOverlaysTrack();
    return true;
}

bool EditorState::videoLayerHiddenByClip(const VideoLayer& layer, double time) const {
    bool coveredByDisabled = false;
    for (const auto& track : timeline_->tracks()) {
        if (!isVideoTrack(track)) continue;
        for (const auto& clip : track.clips) {
            if (clip.layerID != layer.id || !(clip.startTime <= time && time < clip.endTime())) continue;
            if (!clip.isDisabled) return false;
            coveredByDisabled = true;
        }
    }
    return coveredByDisabled;
}

}  // namespace zelvo
