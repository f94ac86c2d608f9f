#pragma once
// The seam between the mixer and a sound device. The device's clock counts sample frames from the
// first frame the output asked the mixer for: frame n plays at device time n / kOutputRate.

#include <cstdint>

namespace zelvo {

inline constexpr int kOutputRate = 48000;
inline constexpr int kOutputChannels = 2;

// What an output calls for sound: the next `frames` frames, interleaved stereo float. Called from
// one thread at a time; never blocks on the main thread.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    virtual void render(float* interleaved, std::int64_t frames) = 0;
    // Tops up the decoded sound of every player. An output that renders on the thread of whoever
    // pulls its frames calls this before each render; otherwise a thread of the engine does.
    virtual void feed() = 0;
};

// Thread: start, stop and the destructor on the owner's thread; deviceTime on any thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    enum class Feeding { Background, OnRender };
    virtual Feeding feeding() const { return Feeding::Background; }

    // Begins asking `renderer` for frames. Throws zelvo::Error when the device cannot be opened.
    virtual void start(AudioRenderer& renderer) = 0;
    // Returns once `renderer` is called no more.
    virtual void stop() = 0;
    // Seconds: the frame being heard now, on the clock described above.
    virtual double deviceTime() const = 0;
};

}  // namespace zelvo
