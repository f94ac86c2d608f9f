#pragma once
// Operations on one microphone buffer: its peak level and the reduction of surplus channels.
// Pure functions; usable on any thread.

#include "platform/capture/AudioCapture.h"

#include <optional>

namespace zelvo {

// Linear peak, 0 to 1, over every sample of the buffer; 0 for a buffer without samples.
float peakLevel(const AudioBuffer& buffer);

// The first `toChannels` channels of every frame (nothing is mixed), with the buffer's timing; none
// when the counts do not fit the buffer.
std::optional<AudioBuffer> downmixBuffer(const AudioBuffer& buffer, int fromChannels, int toChannels);

}  // namespace zelvo
