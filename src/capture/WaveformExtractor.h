#pragma once
// Peaks of a stretch of an audio or movie file, for drawing waveforms of music and audio clips.
// Thread: no state; extractSync runs on the calling thread, extract on a worker, resuming the caller.

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace zelvo {

struct WaveformData {
    // One peak per bucket: the largest absolute sample over all channels, as stored (1.0 = full scale).
    std::vector<float> samples;
    double duration = 0;  // seconds actually read
    int sampleCount = 0;

    // The value every failure returns.
    static const WaveformData& empty();
    bool operator==(const WaveformData&) const = default;
};

class WaveformExtractor {
public:
    // `targetSamples` > 0 buckets over [startTime, startTime + clipDuration), or to the end of the
    // file without a duration. Never throws: a missing or unreadable file gives the empty value.
    static QCoro::Task<WaveformData> extract(std::filesystem::path url, int targetSamples, double startTime,
                                             std::optional<double> clipDuration);
    static WaveformData extractSync(const std::filesystem::path& url, int targetSamples, double startTime,
                                    std::optional<double> clipDuration);
};

}  // namespace zelvo
