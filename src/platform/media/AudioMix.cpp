#include "platform/media/AudioMix.h"

#include <algorithm>

namespace zelvo {

void AudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume,
                                            const MediaTimeRange& timeRange) {
    if (!timeRange.start.isNumeric() || !timeRange.duration.isNumeric()) return;
    VolumeRamp ramp{startVolume, endVolume, timeRange};
    const auto at = std::upper_bound(
        ramps_.begin(), ramps_.end(), ramp,
        [](const VolumeRamp& a, const VolumeRamp& b) { return a.timeRange.start < b.timeRange.start; });
    ramps_.insert(at, ramp);
}

void AudioMixInputParameters::setVolume(float volume, const MediaTime& time) {
    setVolumeRamp(volume, volume, {time, MediaTime::zero()});
}

float AudioMixInputParameters::volumeAt(double seconds) const {
    float volume = 1;
    for (const VolumeRamp& ramp : ramps_) {
        const double start = ramp.timeRange.start.seconds();
        if (seconds < start) break;
        const double length = ramp.timeRange.duration.seconds();
        if (length > 0 && seconds < start + length) {
            const double f = (seconds - start) / length;
            return static_cast<float>(ramp.startVolume + (ramp.endVolume - ramp.startVolume) * f);
        }
        volume = ramp.endVolume;
    }
    return volume;
}

const AudioMixInputParameters* AudioMix::parametersFor(std::int32_t trackID) const {
    for (const AudioMixInputParameters& p : inputParameters)
        if (p.trackID() == trackID) return &p;
    return nullptr;
}

}  // namespace zelvo
