#pragma once
// The PulseAudio output (PipeWire's PulseAudio server answers the same): one playback stream of
// float stereo at kOutputRate, filled by the mixer from libpulse's threaded main loop. The device
// clock comes from the stream's latency: the frames written minus those still queued before the
// speaker.

#include "platform/audio/AudioOutput.h"

#include <memory>
#include <string>

namespace zelvo {

class AudioOutputPulse final : public AudioOutput {
public:
    // `server` as PULSE_SERVER and `sink` as an output name; empty for the defaults.
    explicit AudioOutputPulse(std::string server = {}, std::string sink = {});
    ~AudioOutputPulse() override;

    void start(AudioRenderer& renderer) override;
    void stop() override;
    double deviceTime() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
