#pragma once
// Peak values of an audio file for drawing. The capture subsystem provides the real extractor,
// which reads on its own thread and finishes on the thread that awaited it. Thread: main thread.

#include <filesystem>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zelvo {

struct WaveformData {
    std::vector<float> samples;  // one peak per bucket
    double duration = 0;
    int sampleCount = 0;
};

class WaveformExtractor {
public:
    virtual ~WaveformExtractor() = default;
    // `targetSamples` buckets over the span from `startTime` (to the end without a clip duration);
    // empty when the file cannot be read. Never throws.
    virtual QCoro::Task<WaveformData> extract(std::filesystem::path file, int targetSamples, double startTime,
                                              std::optional<double> clipDuration) = 0;
};

}  // namespace zelvo
