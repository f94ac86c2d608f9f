#pragma once
// Removing stretches of time from a whole project and closing the gaps: clips are shortened, split,
// moved or dropped, captions and their words move or shrink, recorded cursor and key events, view
// keyframes and touch gestures inside a cut go and those after it move earlier. Many cuts are made
// in one pass, with the same result as cutting them one by one from the latest to the earliest.
// Thread: any (a Timeline is edited on the thread that owns it).

#include <memory>
#include <vector>

#include "model/Timeline.h"
#include "model/TranscriptionSegment.h"
#include "model/ViewKeyframe.h"
#include "transcription/FillerWordRemover.h"

namespace zelvo {

// Cuts as half-open ranges [start, end), sorted, overlapping and touching ones joined, empty ones
// left out.
class TimeCuts {
public:
    TimeCuts() = default;
    explicit TimeCuts(std::vector<TimeCut> cuts);

    const std::vector<TimeCut>& cuts() const { return cuts_; }
    bool empty() const { return cuts_.empty(); }
    // Where a time lands once the cuts are made; a time inside a cut lands where the cut began.
    double map(double time) const;
    // The time lies inside a cut.
    bool removes(double time) const;

private:
    // The first cut that ends after `time`.
    std::size_t firstEndingAfter(double time) const;

    std::vector<TimeCut> cuts_;
    std::vector<double> removedBefore_;  // seconds cut before each cut's start
};

// The parts of a project a ripple cut changes.
struct RippleContent {
    std::vector<Track> tracks;
    std::vector<TranscriptionSegment> segments;
    std::vector<CursorEvent> cursorEvents;
    std::vector<KeyEvent> keyEvents;
    std::vector<TouchGesture> touchGestures;
    std::vector<ViewKeyframe> viewKeyframes;
};

// The clips of one track with the cuts made; the first piece of a split clip keeps its id.
std::vector<Clip> rippleClips(const std::vector<Clip>& clips, const TimeCuts& cuts);
// Segments and their words moved; words and texts are not removed here.
std::vector<TranscriptionSegment> rippleSegments(const std::vector<TranscriptionSegment>& segments,
                                                 const TimeCuts& cuts);
std::vector<CursorEvent> rippleCursorEvents(const std::vector<CursorEvent>& events, const TimeCuts& cuts);
std::vector<KeyEvent> rippleKeyEvents(const std::vector<KeyEvent>& events, const TimeCuts& cuts);
void rippleCut(RippleContent& content, const TimeCuts& cuts);
// The project's length after a cut: the latest clip end outside the overlays track, at least 0.1 s.
double contentDuration(const std::vector<Track>& tracks);

// The cuts made in the timeline's tracks, recorded cursor and key events and touch gestures, each
// list set once; its length is left to fitToContent.
void rippleCutTimeline(Timeline& timeline, const TimeCuts& cuts);
std::vector<ViewKeyframe> rippleViewKeyframes(const std::vector<ViewKeyframe>& keyframes, const TimeCuts& cuts);
// The timeline's length and out point become its content's length.
void fitToContent(Timeline& timeline);

}  // namespace zelvo
