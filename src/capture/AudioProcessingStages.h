#pragma once
// The offline sound stages of the voice tools, on planar float channels: spectral noise reduction,
// the three-band equaliser, the dynamics processor, stereo widening and voice-level windows.
// Pure functions and small filters; usable on any thread.

#include <cstdint>
#include <vector>

namespace zelvo {

using PlanarAudio = std::vector<std::vector<float>>;

// Spectral subtraction over half-overlapping 2048-sample Hann frames with a noise profile from the
// first half second. Leaves channels shorter than one frame unchanged.
void applyNoiseReduction(PlanarAudio& channels, double sampleRate);

// A second-order section (RBJ cookbook), run in place over one channel.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    static Biquad highPass(double frequency, double sampleRate);
    static Biquad lowPass(double frequency, double sampleRate);
    static Biquad peaking(double frequency, double bandwidthOctaves, double gainDB, double sampleRate);
    void process(std::vector<float>& samples) const;
};

// High-pass 80 Hz, +2 dB over 1.5 octaves at 3 kHz, low-pass 12 kHz. A band at or above the
// Nyquist frequency is left out.
void applyVoiceEqualizer(PlanarAudio& channels, double sampleRate);

struct DynamicsParameters {
    double thresholdDB = -15;
    double headRoomDB = 5;  // the range above the threshold the loudest input is squeezed into
    double attackSeconds = 0.01;
    double releaseSeconds = 0.1;
    double overallGainDB = 3;
    double expansionRatio = 10;
    double expansionThresholdDB = -100;
};

// Feed-forward compressor and downward expander on the loudest channel's envelope, the same gain
// for every channel, then the overall gain.
void applyDynamics(PlanarAudio& channels, double sampleRate, const DynamicsParameters& parameters = {});

// Left: `mono`; right: `mono` delayed by 8 ms and lowered to 0.92.
PlanarAudio widenToStereo(const std::vector<float>& mono, double sampleRate);

struct VoiceLevel {
    double time = 0;  // seconds from the start of the file to the window's first sample
    bool isVoice = false;

    bool operator==(const VoiceLevel&) const = default;
};

// One entry per 20 ms window (at least one sample): voice when its peak is above the threshold.
std::vector<VoiceLevel> voiceLevels(const float* samples, std::int64_t count, double sampleRate,
                                    double thresholdDB);

}  // namespace zelvo
