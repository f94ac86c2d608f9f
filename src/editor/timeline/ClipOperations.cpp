#include "editor/timeline/ClipOperations.h"

#include <algorithm>
#include <cmath>

#include "accounts/AnalyticsService.h"
#include "state/EditorState.h"

namespace zelvo::editor {
namespace {

void send(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties = {}) {
    if (auto* analytics = editor.services().analytics) analytics->track(event, properties);
}

// A piece of `clip` from timeline time `from` to `to`, its content and its trims following the cut.
Clip piece(const Clip& clip, double from, double to, bool keepID) {
    Clip out = clip;
    if (!keepID) out.id = Uuid::random();
    out.startTime = from;
    out.duration = to - from;
    out.trimIn = clip.trimIn + (from - clip.startTime) * clip.speed;
    // The source after the piece's end: what followed the clip plus the part of it cut away.
    out.trimOut = clip.trimOut + (clip.endTime() - to) * clip.speed;
    return out;
}

}  // namespace

std::string_view trackTypeName(Track::TrackType type) { return enumTable(type).rawValue(type); }

bool isAudioKind(Track::TrackType type) {
    return type == Track::TrackType::backgroundAudio || type == Track::TrackType::voiceAudio ||
           type == Track::TrackType::systemAudio;
}

bool isVideoKind(Track::TrackType type) {
    return type == Track::TrackType::screenVideo || type == Track::TrackType::cameraVideo;
}

bool isMediaKind(Track::TrackType type) { return isAudioKind(type) || isVideoKind(type); }

std::optional<ClipRef> findClip(const std::vector<Track>& tracks, const Uuid& trackID, const Uuid& clipID) {
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (tracks[t].id != trackID) continue;
        const auto& clips = tracks[t].clips;
        for (std::size_t c = 0; c < clips.size(); ++c)
            if (clips[c].id == clipID) return ClipRef{t, c};
        return std::nullopt;
    }
    return std::nullopt;
}

void splitClipsAtTime(EditorState& editor, double time) {
    editor.pushUndo();
    std::vector<Track> tracks = editor.timeline().tracks();
    bool changed = false;
    for (auto& track : tracks) {
        for (std::size_t i = track.clips.size(); i-- > 0;) {
            const Clip clip = track.clips[i];
            if (!(time > clip.startTime + kSplitMargin && time < clip.endTime() - kSplitMargin)) continue;
            track.clips[i] = piece(clip, clip.startTime, time, true);
            track.clips.insert(track.clips.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                               piece(clip, time, clip.endTime(), false));
            changed = true;
        }
    }
    if (changed) editor.timeline().setTracks(std::move(tracks));
}

bool toggleClipMute(EditorState& editor, const Uuid& clipID, const Uuid& trackID) {
    std::vector<Track> tracks = editor.timeline().tracks();
    const auto ref = findClip(tracks, trackID, clipID);
    if (!ref) return false;
    editor.pushUndo();
    Clip& clip = tracks[ref->track].clips[ref->clip];
    clip.isDisabled = !clip.isDisabled;
    const bool disabled = clip.isDisabled;
    const Track::TrackType type = tracks[ref->track].type;
    editor.timeline().setTracks(std::move(tracks));
    if (isVideoKind(type))
        send(editor, AnalyticsEvent::clipHideToggled,
              {{"hidden", disabled}, {"track", std::string(trackTypeName(type))}});
    else
        send(editor, AnalyticsEvent::clipMuteToggled, {{"muted", disabled}});
    return true;
}

double contentLength(const std::vector<Track>& tracks) {
    double length = 0;
    for (const auto& track : tracks)
        if (track.type != Track::TrackType::overlays)
            for (const auto& clip : track.clips) length = std::max(length, clip.endTime());
    return std::max(length, kMinClipDuration);
}

void writeTracksWithLength(EditorState& editor, std::vector<Track> tracks) {
    const double length = contentLength(tracks);
    Timeline& timeline = editor.timeline();
    timeline.setTracks(std::move(tracks));
    timeline.setDuration(length);
    timeline.setOutPoint(length);
    editor.syncOverlaysTrack();
}

bool setClipSpeed(EditorState& editor, const Uuid& trackID, const Uuid& clipID, double speed) {
    if (!(speed > 0) || !std::isfinite(speed)) return false;
    std::vector<Track> tracks = editor.timeline().tracks();
    const auto ref = findClip(tracks, trackID, clipID);
    if (!ref) return false;
    editor.pushUndo();
    send(editor, AnalyticsEvent::clipSpeedChanged, {{"speed", speed}});

    const double s0 = tracks[ref->track].clips[ref->clip].startTime;
    const double d0 = tracks[ref->track].clips[ref->clip].duration;
    std::vector<std::pair<std::size_t, std::size_t>> linked;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (!isMediaKind(tracks[t].type)) continue;
        for (std::size_t c = 0; c < tracks[t].clips.size(); ++c) {
            const Clip& clip = tracks[t].clips[c];
            if (std::abs(clip.startTime - s0) < kLinkTolerance && std::abs(clip.duration - d0) < kLinkTolerance)
                linked.emplace_back(t, c);
        }
    }
    double ownDuration = d0;
    for (auto [t, c] : linked) {
        Clip& clip = tracks[t].clips[c];
        clip.duration = clip.speed / speed * clip.duration;
        clip.speed = speed;
        if (t == ref->track && c == ref->clip) ownDuration = clip.duration;
    }
    const double delta = ownDuration - d0;
    if (delta == 0) {
        editor.timeline().setTracks(std::move(tracks));
        return true;
    }
    const double oldEnd = s0 + d0;
    for (std::size_t t = 0; t < tracks.size(); ++t)
        for (std::size_t c = 0; c < tracks[t].clips.size(); ++c) {
            Clip& clip = tracks[t].clips[c];
            const bool isLinked = std::find(linked.begin(), linked.end(), std::pair{t, c}) != linked.end();
            if (!isLinked && clip.startTime >= oldEnd) clip.startTime += delta;
        }
    writeTracksWithLength(editor, std::move(tracks));
    return true;
}

bool muteClipAudio(EditorState& editor, const Uuid& trackID, const Uuid& clipID) {
    std::vector<Track> tracks = editor.timeline().tracks();
    const auto ref = findClip(tracks, trackID, clipID);
    if (!ref) return false;
    editor.pushUndo();
    send(editor, AnalyticsEvent::clipAudioMuted);
    const double s = tracks[ref->track].clips[ref->clip].startTime;
    const double v = tracks[ref->track].clips[ref->clip].endTime();
    for (auto& track : tracks) {
        if (!isAudioKind(track.type)) continue;
        std::vector<Clip> rebuilt;
        rebuilt.reserve(track.clips.size() + 2);
        for (const auto& clip : track.clips) {
            const double q = clip.startTime, r = clip.endTime();
            auto disabled = [](Clip c) {
                c.isDisabled = true;
                return c;
            };
            if (r <= s || v <= q) {
                rebuilt.push_back(clip);
            } else if (q < s && r > v) {
                rebuilt.push_back(piece(clip, q, s, true));
                rebuilt.push_back(disabled(piece(clip, s, v, false)));
                rebuilt.push_back(piece(clip, v, r, false));
            } else if (s <= q && r <= v) {
                rebuilt.push_back(disabled(clip));
            } else if (q < s) {
                rebuilt.push_back(piece(clip, q, s, true));
                rebuilt.push_back(disabled(piece(clip, s, r, false)));
            } else {
                rebuilt.push_back(disabled(piece(clip, q, v, true)));
                rebuilt.push_back(piece(clip, v, r, false));
            }
        }
        track.clips = std::move(rebuilt);
    }
    editor.timeline().setTracks(std::move(tracks));
    return true;
}

bool deleteClip(EditorState& editor, const Uuid& trackID, const Uuid& clipID) {
    const auto ref = findClip(editor.timeline().tracks(), trackID, clipID);
    if (!ref) return false;
    const double length = editor.timeline().tracks()[ref->track].clips[ref->clip].duration;
    if (!editor.deleteClip(clipID)) return false;
    send(editor, AnalyticsEvent::clipDeleted, {{"ripple", true}, {"duration", length}});
    return true;
}

bool EdgeTrim::change(EditorState& editor, double translation, double pixelsPerSecond) {
    std::vector<Track> tracks = editor.timeline().tracks();
    const auto ref = findClip(tracks, trackID_, clipID_);
    if (!ref) return false;
    Clip& clip = tracks[ref->track].clips[ref->clip];
    if (!snapshot_) {
        editor.pushUndo();
        snapshot_ = Snapshot{clip.startTime, clip.duration, clip.trimIn, clip.trimOut};
    }
    const auto [s0, d0, i0, o0] = *snapshot_;
    const double v = clip.speed;
    double d = translation / pixelsPerSecond;
    if (edge_ == Edge::right) {
        d = std::max(d, kMinClipDuration - d0);
        clip.duration = d0 + d;
        clip.trimOut = o0 - d * v;
    } else {
        d = std::max(d, -i0 / v);
        d = std::min(d, d0 - kMinClipDuration);
        clip.startTime = s0 + d;
        clip.duration = d0 - d;
        clip.trimIn = i0 + d * v;
    }
    editor.timeline().setTracks(std::move(tracks));
    return true;
}

void EdgeTrim::end(EditorState& editor) {
    if (!snapshot_) return;
    snapshot_.reset();
    // A clip stretched past the end would otherwise be cut off by the export.
    const std::vector<Track>& tracks = editor.timeline().tracks();
    const auto ref = findClip(tracks, trackID_, clipID_);
    if (ref && tracks[ref->track].clips[ref->clip].endTime() > editor.timeline().duration())
        writeTracksWithLength(editor, tracks);
}

}  // namespace zelvo::editor
