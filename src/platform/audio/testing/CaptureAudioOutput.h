#pragma once
// An output for tests: nothing plays until the test pulls frames, and what the mixer produced is
// handed back, so starts, fades and loops can be checked sample by sample without a sound device
// or waiting. Decoding runs inside each pull, so every pull sees what the players asked for.
// Thread: the test's thread (pull, and the engine's players).

#include "platform/audio/AudioOutput.h"

#include <cstdint>
#include <vector>

namespace zelvo::testing {

class CaptureAudioOutput final : public AudioOutput {
public:
    Feeding feeding() const override { return Feeding::OnRender; }
    void start(AudioRenderer& renderer) override { renderer_ = &renderer; }
    void stop() override { renderer_ = nullptr; }
    // Pulled frames are heard at once: the device time is the count of frames pulled.
    double deviceTime() const override { return static_cast<double>(pulled_) / kOutputRate; }
    std::int64_t pulledFrames() const { return pulled_; }

    // The next `frames` frames (interleaved stereo), asked for in pieces of `pieceFrames` as a
    // device would.
    std::vector<float> pull(std::int64_t frames, std::int64_t pieceFrames = 480);

private:
    AudioRenderer* renderer_ = nullptr;
    std::int64_t pulled_ = 0;
};

}  // namespace zelvo::testing
