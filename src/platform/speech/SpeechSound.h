#pragma once
// Sound in the form the recognisers hear: 16 kHz, one channel, 16-bit samples.
// Thread: a SpeechResampler is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zelvo {

// Float samples in -1...1 to 16-bit ones, clipped.
void appendSpeechSamples(std::span<const float> mono, std::vector<std::int16_t>& out);

class SpeechResampler {
public:
    SpeechResampler();
    ~SpeechResampler();
    SpeechResampler(const SpeechResampler&) = delete;
    SpeechResampler& operator=(const SpeechResampler&) = delete;

    // Appends `frames` interleaved frames of the given rate and channels, converted, to `out`;
    // a change of format starts the conversion afresh. Throws zelvo::Error for a format beyond reason.
    void convert(const float* interleaved, int frames, int sampleRate, int channels,
                 std::vector<std::int16_t>& out);
    void convert(const std::int16_t* interleaved, int frames, int sampleRate, int channels,
                 std::vector<std::int16_t>& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
