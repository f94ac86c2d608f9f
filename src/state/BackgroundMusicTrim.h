#pragma once
// The arithmetic of the background-music trim view: where its handles sit, what a drag of each
// stores, and how its times read. Pure; any thread.

#include <optional>
#include <string>

namespace zelvo {

struct BackgroundMusicTrim {
    // The least distance between the two handles, as a fraction of the track.
    static constexpr double kMinimumGap = 0.01;

    double trimStart = 0;  // seconds from the track's start
    double trimEnd = 0;    // seconds; 0 means the track's end
    double duration = 0;   // of the track, 0 without a player

    // E: `trimEnd` when above 0, else the duration.
    double effectiveEnd() const { return trimEnd > 0 ? trimEnd : duration; }
    // s and e: the handles' places as fractions of the width; 0 and 1 without a duration.
    double startFraction() const { return duration > 0 ? trimStart / duration : 0; }
    double endFraction() const { return duration > 0 ? effectiveEnd() / duration : 1; }

    // The `trimStart` a drag of the start handle to `x` stores, with the end fraction and the width
    // of the last layout: at most the end less the gap, at least 0. Nothing while the view has no
    // width or a value is not finite (it would store an infinite or undefined time).
    static std::optional<double> draggedStart(double x, double width, double endFraction, double duration);
    // The `trimEnd` a drag of the end handle stores: at most the whole track, at least the start
    // plus the gap. Dragging to the right edge stores the duration, not 0.
    static std::optional<double> draggedEnd(double x, double width, double startFraction, double duration);

    // "%d:%02d" of the whole seconds, truncated toward zero: 75.9 is "1:15", 3600 "60:00". A
    // negative time (a stored start after the end) reads "-0:05"; a value that is not finite "0:00".
    static std::string formatTime(double seconds);
};

}  // namespace zelvo
