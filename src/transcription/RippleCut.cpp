#include "transcription/RippleCut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvo {
namespace {

constexpr double kMinimumDuration = 0.1;

template <class Event, class Time>
std::vector<Event> rippleEvents(const std::vector<Event>& events, const TimeCuts& cuts, Time time) {
    std::vector<Event> out;
    out.reserve(events.size());
    for (const auto& event : events) {
        const double t = time(event);
        if (cuts.removes(t)) continue;
        out.push_back(event);
        time(out.back()) = cuts.map(t);
    }
    return out;
}

}  // namespace

TimeCuts::TimeCuts(std::vector<TimeCut> cuts) {
    std::erase_if(cuts, [](const TimeCut& c) { return !(c.duration > 0); });
    std::sort(cuts.begin(), cuts.end(), [](const TimeCut& a, const TimeCut& b) { return a.start < b.start; });
    for (const TimeCut& cut : cuts) {
        if (!cuts_.empty() && cut.start <= cuts_.back().end()) {
            const double end = std::max(cuts_.back().end(), cut.end());
            cuts_.back().duration = end - cuts_.back().start;
        } else {
            cuts_.push_back(cut);
        }
    }
    double removed = 0;
    removedBefore_.reserve(cuts_.size());
    for (const TimeCut& cut : cuts_) {
        removedBefore_.push_back(removed);
        removed += cut.duration;
    }
}

std::size_t TimeCuts::firstEndingAfter(double time) const {
    return static_cast<std::size_t>(
        std::upper_bound(cuts_.begin(), cuts_.end(), time,
                         [](double t, const TimeCut& cut) { return t < cut.end(); }) -
        cuts_.begin());
}

double TimeCuts::map(double time) const {
    const std::size_t i = firstEndingAfter(time);
    if (i == cuts_.size()) return cuts_.empty() ? time : time - removedBefore_.back() - cuts_.back().duration;
    const TimeCut& cut = cuts_[i];
    if (time >= cut.start) return cut.start - removedBefore_[i];
    return time - removedBefore_[i];
}

bool TimeCuts::removes(double time) const {
    const std::size_t i = firstEndingAfter(time);
    return i < cuts_.size() && time >= cuts_[i].start;
}

std::vector<Clip> rippleClips(const std::vector<Clip>& clips, const TimeCuts& cuts) {
    std::vector<Clip> out;
    out.reserve(clips.size());
    const auto& list = cuts.cuts();
    for (const Clip& clip : clips) {
        const double c0 = clip.startTime, c1 = clip.endTime();
        // The first cut that ends after the clip's start.
        auto it = std::upper_bound(list.begin(), list.end(), c0,
                                   [](double t, const TimeCut& cut) { return t < cut.end(); });
        if (it == list.end() || it->start >= c1) {
            out.push_back(clip);
            out.back().startTime = cuts.map(c0);
            continue;
        }
        bool first = true;
        double pieceStart = c0;
        auto addPiece = [&](double from, double to) {
            if (!(to > from)) return;
            Clip piece = clip;
            if (!first) piece.id = Uuid::random();
            first = false;
            piece.startTime = cuts.map(from);
            piece.duration = to - from;
            piece.trimIn = clip.trimIn + (from - c0) * clip.speed;
            out.push_back(std::move(piece));
        };
        for (; it != list.end() && it->start < c1; ++it) {
            addPiece(pieceStart, std::min(it->start, c1));
            pieceStart = std::max(pieceStart, it->end());
        }
        if (pieceStart < c1) addPiece(pieceStart, c1);
    }
    return out;
}

std::vector<TranscriptionSegment> rippleSegments(const std::vector<TranscriptionSegment>& segments,
                                                 const TimeCuts& cuts) {
    std::vector<TranscriptionSegment> out = segments;
    if (cuts.empty()) return out;
    for (auto& segment : out) {
        // A segment that begins inside a cut begins where the cut closed, so what remains of it
        // stays under the speech it shows.
        const double start = cuts.map(segment.startTime);
        const double end = cuts.map(segment.startTime + segment.duration);
        segment.startTime = start;
        segment.duration = std::max(0.0, end - start);
        for (auto& word : segment.words) word.startTime = cuts.map(word.startTime);
    }
    return out;
}

std::vector<CursorEvent> rippleCursorEvents(const std::vector<CursorEvent>& events, const TimeCuts& cuts) {
    return rippleEvents(events, cuts, [](auto& e) -> auto& { return e.timestamp; });
}

std::vector<KeyEvent> rippleKeyEvents(const std::vector<KeyEvent>& events, const TimeCuts& cuts) {
    return rippleEvents(events, cuts, [](auto& e) -> auto& { return e.timestamp; });
}

void rippleCut(RippleContent& content, const TimeCuts& cuts) {
    if (cuts.empty()) return;
    for (auto& track : content.tracks) track.clips = rippleClips(track.clips, cuts);
    content.segments = rippleSegments(content.segments, cuts);
    content.cursorEvents = rippleCursorEvents(content.cursorEvents, cuts);
    content.keyEvents = rippleKeyEvents(content.keyEvents, cuts);
    content.viewKeyframes = rippleViewKeyframes(content.viewKeyframes, cuts);
    std::vector<TouchGesture> gestures;
    gestures.reserve(content.touchGestures.size());
    for (const auto& gesture : content.touchGestures) {
        // A gesture that began before a cut keeps its length, reaching over what moved; one that
        // begins inside a cut goes, unless it has no length at the cut's start.
        if (cuts.removes(gesture.startTime)) {
            const bool atCutStart =
                !cuts.removes(std::nextafter(gesture.startTime, -std::numeric_limits<double>::infinity()));
            if (!(atCutStart && gesture.duration <= 0)) continue;
        }
        gestures.push_back(gesture);
        gestures.back().startTime = cuts.map(gesture.startTime);
    }
    content.touchGestures = std::move(gestures);
}

double contentDuration(const std::vector<Track>& tracks) {
    double duration = 0;
    for (const auto& track : tracks)
        if (track.type != Track::TrackType::overlays)
            for (const auto& clip : track.clips) duration = std::max(duration, clip.endTime());
    return std::max(duration, kMinimumDuration);
}

void rippleCutTimeline(Timeline& timeline, const TimeCuts& cuts) {
    if (cuts.empty()) return;
    RippleContent content{
        .tracks = timeline.tracks(),
        .segments = {},
        .cursorEvents = {},
        .keyEvents = {},
        .touchGestures = timeline.touchGestures(),
        .viewKeyframes = {},
    };
    // The event lists are shared: they are read in place and written once, into the new list.
    rippleCut(content, cuts);
    timeline.setTracks(std::move(content.tracks));
    timeline.setCursorEvents(rippleCursorEvents(timeline.cursorEvents(), cuts));
    timeline.setKeyEvents(rippleKeyEvents(timeline.keyEvents(), cuts));
    timeline.setTouchGestures(std::move(content.touchGestures));
}

std::vector<ViewKeyframe> rippleViewKeyframes(const std::vector<ViewKeyframe>& keyframes, const TimeCuts& cuts) {
    return rippleEvents(keyframes, cuts, [](auto& k) -> auto& { return k.time; });
}

void fitToContent(Timeline& timeline) {
    timeline.setDuration(contentDuration(timeline.tracks()));
    timeline.setOutPoint(timeline.duration());
}

}  // namespace zelvo
