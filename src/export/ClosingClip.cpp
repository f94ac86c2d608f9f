#include "export/ClosingClip.h"

#include <algorithm>

namespace zelvo {

namespace {

constexpr double kLongestOverlap = 2.0;

}  // namespace

ClosingTiming closingTiming(const MediaTime& totalDuration, const MediaTime& closingDuration) {
    ClosingTiming timing;
    const MediaTime overlap =
        MediaTime::fromSeconds(std::min(totalDuration.seconds() * 0.5, kLongestOverlap));
    timing.overlap = max(MediaTime::zero(), min(overlap, closingDuration));
    timing.insertionTime = totalDuration - timing.overlap;
    timing.closingEnd = timing.insertionTime + closingDuration;
    return timing;
}

}  // namespace zelvo
