#pragma once
// The sound of an outside file as interleaved float samples at a chosen rate and channel count, the
// whole file or a range, in pieces or all at once (waveforms, audio processing, transcription).
// Owned by one thread at a time.

#include "platform/core/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace zelvo {

struct AudioFileReaderOptions {
    int sampleRate = 48000;
    int channels = 2;
    // Invalid reads the whole track.
    MediaTimeRange range = MediaTimeRange::invalid();
    // 0 reads the first audio track.
    std::int32_t trackID = 0;
};

struct AudioSamples {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved

    std::int64_t frameCount() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
    std::vector<float> channel(int index) const;
};

class AudioFileReader {
public:
    // The most a whole read returns (a gigabyte of floats); longer reads go in pieces.
    static constexpr std::int64_t kMaxSamples = std::int64_t{1} << 28;

    // Opens through the safe open of outside media. Throws zelvo::Error (no audio track, bad format).
    explicit AudioFileReader(const std::filesystem::path& path, AudioFileReaderOptions options = {});
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int sampleRate() const;
    int channels() const;
    // Sample frames the read spans (the range, or the track's length), as far as the file says.
    std::int64_t expectedFrames() const;

    // Appends up to `maxFrames` sample frames; returns how many, 0 at the end. Throws zelvo::Error.
    std::int64_t read(std::vector<float>& interleaved, std::int64_t maxFrames);

    // All of it at once; throws zelvo::Error (FileTooLarge beyond kMaxSamples).
    static AudioSamples readAll(const std::filesystem::path& path, AudioFileReaderOptions options = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
