#pragma once
// Offline processing of the microphone recording that the editor asks for: improvement (noise
// reduction, equaliser, dynamics), stereo widening and the voice analysis that ducking follows.
// The capture subsystem's audio processing service does the work on its own threads and
// finishes each task on the thread that awaited it. Thread: main thread.

#include <filesystem>
#include <vector>

#include <qcoro/qcorotask.h>

#include "model/VoiceActivityWindow.h"

namespace zelvo {

class AudioProcessing {
public:
    virtual ~AudioProcessing() = default;

    // Each returns the location of a new audio file in the private temporary folder; throws
    // zelvo::Error when the input cannot be opened or read, or the render fails.
    virtual QCoro::Task<std::filesystem::path> improveAudio(std::filesystem::path input) = 0;
    virtual QCoro::Task<std::filesystem::path> applyStereoWidening(std::filesystem::path input) = 0;
    // One window per 20 ms of channel 0, in time order: voice when its peak is above
    // 10^(thresholdDb / 20). Throws zelvo::Error when the file cannot be opened or read.
    virtual QCoro::Task<std::vector<VoiceActivityWindow>> analyzeVoiceLevels(std::filesystem::path input,
                                                                             double thresholdDb) = 0;
};

}  // namespace zelvo
