#pragma once
// Operations on one recorded sound buffer: its peak level, the reduction of surplus channels and
// the parts of it a take keeps; and the hold that keeps buffers stamped ahead of the clock until
// the take's marks can no longer change them.
// Pure functions usable on any thread; a SoundHold belongs to the one queue that feeds it.

#include "platform/capture/AudioCapture.h"

#include <deque>
#include <optional>
#include <vector>

namespace zelvo {

class AtomicPauseFlag;

// Linear peak, 0 to 1, over every sample of the buffer; 0 for a buffer without samples.
float peakLevel(const AudioBuffer& buffer);

// The first `toChannels` channels of every frame (nothing is mixed), with the buffer's timing; none
// when the counts do not fit the buffer.
std::optional<AudioBuffer> downmixBuffer(const AudioBuffer& buffer, int fromChannels, int toChannels);

// The parts of the buffer the take keeps, cut at the sample, each stamped with its place in the
// files; the whole buffer once no mark touches it.
std::vector<AudioBuffer> keptParts(const AudioBuffer& buffer, const AtomicPauseFlag& flag);

// Silent buffers in the format of `next` from `from` up to its stamp, at most a second each; none
// when it does not come later (by more than a sample).
std::vector<AudioBuffer> silenceBetween(const MediaTime& from, const AudioBuffer& next);

class SoundHold {
public:
    // The kept parts of every held buffer (this one included) whose end the clock has passed, in
    // order; a buffer ending later waits, since a pause or the stop may still fall inside it.
    std::vector<AudioBuffer> take(const AudioBuffer& buffer, const AtomicPauseFlag& flag, const MediaTime& now);
    // Once nothing more comes: the kept parts of everything held.
    std::vector<AudioBuffer> drain(const AtomicPauseFlag& flag);

private:
    std::deque<AudioBuffer> held_;
};

}  // namespace zelvo
