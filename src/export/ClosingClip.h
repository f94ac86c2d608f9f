#pragma once
// When the closing clip starts over the end of the export and where the export then ends.

#include "platform/core/MediaTime.h"

namespace zelvo {

struct ClosingTiming {
    MediaTime overlap;
    MediaTime insertionTime;
    MediaTime closingEnd;
};

// The clip overlaps the last half of the export, at most 2 s and never more than its own length, so
// the export never ends before its own content.
ClosingTiming closingTiming(const MediaTime& totalDuration, const MediaTime& closingDuration);

}  // namespace zelvo
