#pragma once
// Levels of a composition's audio tracks over time: per track, volume ramps (a linear change from one
// gain to another over a range). Before the first ramp a track plays at 1; after a ramp its end
// volume holds until the next one. Plain values, built on one thread and copied into a reader.

#include "platform/core/MediaTime.h"

#include <cstdint>
#include <vector>

namespace zelvo {

struct VolumeRamp {
    float startVolume = 1;
    float endVolume = 1;
    MediaTimeRange timeRange;
};

class AudioMixInputParameters {
public:
    explicit AudioMixInputParameters(std::int32_t trackID = 0) : trackID_(trackID) {}

    std::int32_t trackID() const { return trackID_; }
    void setTrackID(std::int32_t trackID) { trackID_ = trackID; }

    void setVolumeRamp(float startVolume, float endVolume, const MediaTimeRange& timeRange);
    // The volume from `time` on (a ramp of no length).
    void setVolume(float volume, const MediaTime& time);
    // In order of start time; ramps with the same start keep the order they were set in.
    const std::vector<VolumeRamp>& volumeRamps() const { return ramps_; }

    // The gain at composition time `seconds`.
    float volumeAt(double seconds) const;

private:
    std::int32_t trackID_;
    std::vector<VolumeRamp> ramps_;
};

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;

    // The parameters of a track, or null (the track plays at 1).
    const AudioMixInputParameters* parametersFor(std::int32_t trackID) const;
};

}  // namespace zelvo
