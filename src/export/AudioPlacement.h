#pragma once
// How one timeline audio track's sound lands in composition audio tracks, with the short fades that
// hide the cut where two clips meet, and the audio mix's level envelope over the whole export.

#include "compositor/ClipPlacement.h"
#include "platform/media/AudioMix.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zelvo {

// A fade at a join, in timeline seconds; `from` and `to` are factors of the track's volume.
struct JoinRamp {
    double start = 0;
    double end = 0;
    float from = 1;
    float to = 1;
    bool operator==(const JoinRamp&) const = default;
};

struct AudioClipPlan {
    ClipInsertion insertion;
    bool ownTrack = false;  // every clip after the first gets a composition track of its own
    std::vector<JoinRamp> ramps;
};

struct AudioPlacement {
    bool fullyMuted = false;  // clips, but none active: the track takes no part
    std::vector<AudioClipPlan> clips;
};

// `sourceRange` is the source track's time range. A track without clips plays its file from 0 over
// the export length; otherwise each active clip plays at its own start time.
AudioPlacement audioPlacement(const Track& track, const MediaTimeRange& sourceRange,
                              const MediaTime& totalDuration);

// 0 for a muted track, else its volume.
float trackVolume(const Track& track);

// Where the end fade begins: 1.5 s before the mix end with the fade to black, never before zero.
MediaTime fadeStart(const MediaTime& mixEnd, bool fadeToBlack);

using VolumeTable = std::vector<std::pair<std::int32_t, float>>;
using RampTable = std::map<std::int32_t, std::vector<JoinRamp>>;

// One set of parameters per listed track: its volume with its join fades, down to 0 from `fadeStart`
// to `mixEnd`. Tracks without a volume entry play at 1.
AudioMix buildAudioMix(const std::vector<std::int32_t>& trackList, const VolumeTable& volumes,
                       const RampTable& ramps, const MediaTime& fadeStart, const MediaTime& mixEnd);

// The background music at its own level up to the fade start, then down to silence at the mix end.
void applyMusicLevel(AudioMix& mix, std::int32_t musicTrackID, float volume, const MediaTime& fadeStart,
                     const MediaTime& mixEnd);

}  // namespace zelvo
