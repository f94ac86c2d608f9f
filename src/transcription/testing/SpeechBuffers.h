#pragma once
// Speech as the microphone hands it over: 16 kHz mono 16-bit buffers, for the tests and the
// benchmark of the transcribers. Thread: any.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/capture/AudioCapture.h"

namespace zelvo::testing {

// One buffer of the samples; its duration is left invalid when `seconds` is negative.
AudioBuffer speechBuffer(std::span<const std::int16_t> samples, double seconds = -1,
                         MediaTime presentationTime = {});
// The sound in 20 ms buffers with their durations, the first presented at `startSeconds`.
std::vector<AudioBuffer> speechBuffers(std::span<const std::int16_t> sound, double startSeconds = 0);

}  // namespace zelvo::testing
