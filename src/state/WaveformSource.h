#pragma once
// What the editor needs of the waveform extractor: peak values of an audio file for drawing. The
// capture subsystem's extractor does the reading on its own thread and finishes on the thread that
// awaited it. Thread: main thread.

#include "capture/WaveformExtractor.h"

#include <filesystem>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zelvo {

class WaveformSource {
public:
    virtual ~WaveformSource() = default;
    // `targetSamples` buckets over the span from `startTime` (to the end without a clip duration);
    // empty when the file cannot be read. Never throws.
    virtual QCoro::Task<WaveformData> extract(std::filesystem::path file, int targetSamples, double startTime,
                                              std::optional<double> clipDuration) = 0;
};

}  // namespace zelvo
