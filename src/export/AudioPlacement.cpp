#include "export/AudioPlacement.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

constexpr double kJoinTolerance = 0.02;
constexpr double kJoinTail = 0.05;  // extra source the earlier clip plays while it fades out
constexpr double kJoinFadeIn = 0.012;
constexpr double kEndFade = 1.5;

bool meets(const Clip& earlier, const Clip& later) {
    return std::abs(later.startTime - (earlier.startTime + earlier.duration)) <= kJoinTolerance;
}

}  // namespace

AudioPlacement audioPlacement(const Track& track, const MediaTimeRange& sourceRange,
                              const MediaTime& totalDuration) {
    AudioPlacement placement;
    if (track.clips.empty()) {
        if (auto span = placeClip(MediaTime::zero(), totalDuration.seconds(), 1.0, sourceRange.duration,
                                  MediaTime::zero())) {
            placement.clips.push_back({*span, false, {}});
        }
        return placement;
    }
    const std::vector<Clip> clips = inStartTimeOrder(activeClips(track.clips));
    if (clips.empty()) {
        placement.fullyMuted = true;
        return placement;
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Clip& clip = clips[i];
        if (!hasPlayableSpeed(clip)) continue;
        const bool joinsPrevious = i > 0 && meets(clips[i - 1], clip);
        const bool joinsNext = i + 1 < clips.size() && meets(clip, clips[i + 1]);
        const double wanted = clip.duration * clip.speed + (joinsNext ? clip.speed * kJoinTail : 0);
        auto placed = placeClip(MediaTime::fromSeconds(clip.trimIn), wanted, clip.speed, sourceRange.end(),
                                MediaTime::fromSeconds(clip.startTime));
        if (!placed) continue;
        AudioClipPlan plan{*placed, i > 0, {}};
        if (joinsPrevious) plan.ramps.push_back({clip.startTime, clip.startTime + kJoinFadeIn, 0.0F, 1.0F});
        if (joinsNext) {
            const double end = clip.startTime + clip.duration;
            plan.ramps.push_back({end, end + kJoinTail, 1.0F, 0.0F});
        }
        placement.clips.push_back(std::move(plan));
    }
    return placement;
}

float trackVolume(const Track& track) { return track.isMuted ? 0.0F : static_cast<float>(track.volume); }

MediaTime fadeStart(const MediaTime& mixEnd, bool fadeToBlack) {
    const double start = mixEnd.seconds() - (fadeToBlack ? kEndFade : 0);
    return MediaTime::fromSeconds(start > 0 ? start : 0);
}

AudioMix buildAudioMix(const std::vector<std::int32_t>& trackList, const VolumeTable& volumes,
                       const RampTable& ramps, const MediaTime& fadeStartTime, const MediaTime& mixEnd) {
    AudioMix mix;
    for (const std::int32_t trackID : trackList) {
        AudioMixInputParameters parameters(trackID);
        float volume = 1;
        const auto entry = std::find_if(volumes.begin(), volumes.end(),
                                        [trackID](const auto& pair) { return pair.first == trackID; });
        if (entry != volumes.end()) volume = entry->second;

        std::vector<JoinRamp> joins;
        if (const auto found = ramps.find(trackID); found != ramps.end()) joins = found->second;
        std::stable_sort(joins.begin(), joins.end(),
                         [](const JoinRamp& a, const JoinRamp& b) { return a.start < b.start; });

        MediaTime cursor = MediaTime::zero();
        for (const JoinRamp& ramp : joins) {
            const MediaTime start = MediaTime::fromSeconds(ramp.start);
            const MediaTime end = MediaTime::fromSeconds(std::min(fadeStartTime.seconds(), ramp.end));
            if (!(start < fadeStartTime) || !(end > start) || start < cursor) continue;
            if (cursor < start)
                parameters.setVolumeRamp(volume, volume, MediaTimeRange::fromStartEnd(cursor, start));
            parameters.setVolumeRamp(volume * ramp.from, volume * ramp.to,
                                     MediaTimeRange::fromStartEnd(start, end));
            cursor = end;
        }
        if (cursor < fadeStartTime) {
            parameters.setVolumeRamp(volume, volume, MediaTimeRange::fromStartEnd(cursor, fadeStartTime));
        }
        parameters.setVolumeRamp(volume, 0, MediaTimeRange::fromStartEnd(fadeStartTime, mixEnd));
        mix.inputParameters.push_back(std::move(parameters));
    }
    return mix;
}

void applyMusicLevel(AudioMix& mix, std::int32_t musicTrackID, float volume, const MediaTime& fadeStartTime,
                     const MediaTime& mixEnd) {
    for (AudioMixInputParameters& parameters : mix.inputParameters) {
        if (parameters.trackID() != musicTrackID) continue;
        AudioMixInputParameters music(musicTrackID);
        music.setVolumeRamp(volume, volume, {MediaTime::zero(), fadeStartTime});
        music.setVolumeRamp(volume, 0, MediaTimeRange::fromStartEnd(fadeStartTime, mixEnd));
        parameters = std::move(music);
    }
}

}  // namespace zelvo
