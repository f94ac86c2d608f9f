#pragma once
// Reads a composition's audio tracks as one interleaved stereo float stream at 48 kHz: each track is
// decoded, resampled, changed in speed with its pitch kept where a segment is scaled, given its volume
// ramps, and summed with the others. Pulled in chunks on the caller's thread.
// Owned by one thread; cancelReading() may be called from any thread.

#include "platform/core/Error.h"
#include "platform/core/MediaTime.h"
#include "platform/media/AudioMix.h"
#include "platform/media/Composition.h"
#include "platform/media/ReaderStatus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

struct AudioChunk {
    MediaTime presentationTime;  // at timescale 48000
    std::int64_t frameCount = 0;
    std::vector<float> samples;  // interleaved left, right
};

struct AudioMixReaderOptions {
    int framesPerChunk = 4096;
    // The span of composition time to read; invalid reads from zero to the composition's duration.
    MediaTimeRange timeRange = MediaTimeRange::invalid();
};

class AudioMixReader {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    AudioMixReader(Composition composition, std::vector<std::int32_t> audioTrackIDs, AudioMix mix,
                   AudioMixReaderOptions options = {});
    ~AudioMixReader();
    AudioMixReader(const AudioMixReader&) = delete;
    AudioMixReader& operator=(const AudioMixReader&) = delete;

    // False, with status() Failed and error() set, when a listed track is not an audio track.
    bool startReading();
    // The next chunk; nullopt at the end (Completed), after a failure (Failed) or a cancel (Cancelled).
    std::optional<AudioChunk> copyNextChunk();
    void cancelReading();

    ReaderStatus status() const;
    std::optional<Error> error() const;
    std::int64_t totalFrames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
