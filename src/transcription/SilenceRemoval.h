#pragma once
// "Remove silence": the pauses of the voice track's recording, found in its 20 ms loudness windows,
// become ripple cuts that keep 0.05 s of quiet on each side. The editor state's action
// (state/TranscriptActions.h) runs the analysis and makes the cuts. Thread: any.

#include <vector>

#include "model/Timeline.h"
#include "model/VoiceActivityWindow.h"
#include "transcription/FillerWordRemover.h"

namespace zelvo {

inline constexpr double kSilenceThresholdDb = -40;

// Every quiet run of at least 0.4 s as (run start + 0.05, length − 0.1), in file seconds; a run still
// open at the last window ends at that window's time.
std::vector<TimeCut> silenceGaps(const std::vector<VoiceActivityWindow>& windows);

// The gaps, given in the track's source file, where they lie on the timeline through its clips
// (timeline = clip start + (file − trim-in) / speed); parts outside every clip are left alone.
std::vector<TimeCut> gapsOnTimeline(const std::vector<TimeCut>& fileGaps, const Track& voiceTrack);

// What one "Remove silence" did.
struct SilenceRemoval {
    enum class Outcome { noVoiceTrack, analysisFailed, noSilence, removed };
    Outcome outcome = Outcome::noVoiceTrack;
    int gaps = 0;
};

}  // namespace zelvo
