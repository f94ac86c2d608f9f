#pragma once
// Edit decisions from a transcript: which words are fillers at an aggressiveness from 0 to 1, and
// which stretches of time to cut so deleted words leave without clipped syllables or jumps. Pure
// computation over the words' ids and times; segment times and texts play no part. Thread: any.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/TranscriptionSegment.h"

namespace zelvo {

// A stretch of timeline to remove, in seconds.
struct TimeCut {
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
    bool operator==(const TimeCut&) const = default;
};

namespace FillerWordRemover {

// A lower-case word or two-word phrase and the least aggressiveness at which it is a filler, in the
// table's order.
struct FillerWord {
    std::string_view text;
    double minimumAggressiveness;
};
const std::vector<FillerWord>& fillerWords();
// The minimum of a table entry; negative when the text is not in the table.
double minimumAggressiveness(std::string_view text);

// Lower case, Unicode punctuation stripped from both ends ("Um," is "um", "you're" stays).
std::string normalized(std::string_view word);

// The ids of the filler words; a matching two-word phrase wins over its first word alone, and a
// phrase may span two segments (the words are taken in time order).
std::set<Uuid> wordsToDelete(const std::vector<TranscriptionSegment>& segments, double aggressiveness);

// Sorted, disjoint ranges more than 0.08 s apart that remove the deleted words with a short lead-in
// and tail, never closer than 0.04 s to a kept word. Unknown ids are ignored.
std::vector<TimeCut> smoothedCutRanges(const std::set<Uuid>& deleting,
                                       const std::vector<TranscriptionSegment>& allSegments);

// The aggressiveness slider's band: "Low", "Medium", "High" or "Maximum".
std::string_view levelName(double aggressiveness);

}  // namespace FillerWordRemover
}  // namespace zelvo
