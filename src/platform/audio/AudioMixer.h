#pragma once
// Sums the playing voices into the output, each with its gain ramp, from the device frame it was
// scheduled at. Control arrives as commands: the main thread appends them under one small mutex,
// and the mixing thread takes them only when it gets that mutex without waiting (otherwise at its
// next block), so the mixing thread never waits on the main thread.
// Thread: submit() and renderedFrames() on any thread (the main thread in practice); render() on
// the output's thread.

#include "platform/audio/AudioVoice.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace zelvo {

struct MixerCommand {
    enum class Kind { Add, Remove, Play, Pause, Seek, Volume };
    // A Play frame meaning the next frame rendered.
    static constexpr std::int64_t kNow = std::numeric_limits<std::int64_t>::min();

    Kind kind = Kind::Add;
    AudioVoice* voice = nullptr;
    std::int64_t frame = 0;       // Play: the device frame of the first sample
    std::uint64_t serial = 0;     // Play: which play; Seek: the request's generation
    double position = 0;          // Seek: seconds into the file
    float volume = 0;             // Volume: the gain to reach
    std::int64_t fadeFrames = 0;  // Volume: over how many frames played
};

class AudioMixer {
public:
    AudioMixer();

    void submit(const MixerCommand& command);
    void render(float* interleaved, std::int64_t frames);
    // Device frames rendered so far: the frame the next render begins with.
    std::int64_t renderedFrames() const { return rendered_.load(std::memory_order_acquire); }

private:
    struct Voice {
        AudioVoice* voice = nullptr;
        bool playing = false;
        bool drained = false;  // the generation's last block is mixed
        std::int64_t startFrame = 0;
        std::uint64_t serial = 0;
        std::uint64_t generation = 0;
        float gain = 1;
        float target = 1;
        float step = 0;
        std::int64_t rampLeft = 0;
        std::int64_t skip = 0;  // frames owed: sound that should have played but was not decoded yet
        int offset = 0;         // frames of the front block already mixed
    };

    void apply(const MixerCommand& command, std::int64_t renderHead);
    Voice* find(const AudioVoice* voice);
    void discardStale(Voice& voice);
    void mix(Voice& voice, float* out, std::int64_t frames);
    void finish(Voice& voice);

    std::mutex mutex_;
    std::vector<MixerCommand> submitted_;

    // Mixing thread only.
    std::vector<MixerCommand> taken_;
    std::vector<Voice> voices_;
    std::atomic<std::int64_t> rendered_{0};
};

}  // namespace zelvo
