#pragma once
// The audio players of the program and what they share: one output, one mixer running on the
// output's thread, and one feeding thread decoding every player's file ahead of the mixer.
// Thread: main thread (the engine and every player it makes). Players may outlive the engine
// object; the output stops once both are gone.

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayer.h"

#include <memory>
#include <string>

namespace zelvo {

class AudioEngine final : public AudioPlayerFactory {
public:
    // Starts `output` at once. Throws zelvo::Error when it cannot start.
    explicit AudioEngine(std::unique_ptr<AudioOutput> output);
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the file and decodes its first block, so that a damaged file fails here.
    std::unique_ptr<AudioPlayer> makeAudioPlayer(const std::filesystem::path& file) override;

    double deviceCurrentTime() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

enum class AudioOutputChoice { Automatic, Pulse, Null };

// The PulseAudio output (`server` as PULSE_SERVER, empty for the environment's default); with
// Automatic, the null output when the sound server cannot be reached.
std::unique_ptr<AudioEngine> makeAudioEngine(AudioOutputChoice choice = AudioOutputChoice::Automatic,
                                             const std::string& server = {});

}  // namespace zelvo
