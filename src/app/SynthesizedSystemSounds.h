#pragma once
// The short notification sounds, made in code and played through the program's audio output:
// "Tink", a bright ping, and "Pop", a short low blip. Each sound is written once as a WAV file into
// the private temporary folder, recorded in the journal of writes, and removed again with this
// object. An unknown name, or a sound that
// cannot be played, stays silent. Thread: main thread.

#include "platform/audio/AudioPlayer.h"
#include "platform/core/LeftoverSweep.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/WriteJournal.h"
#include "state/SystemSounds.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo {

// A sound's file as this object names it ("sound_" + 12 hex digits + ".wav"); the journal of writes
// records each one, so the launch after a killed run removes what that run left.
bool isSystemSoundFileName(std::string_view name);
inline constexpr LeftoverPattern kSystemSoundLeftover{LeftoverKind::file, isSystemSoundFileName};

// The samples of a built-in sound, mono, within [-1, 1], starting and ending at rest; empty for an
// unknown name.
std::vector<float> systemSoundSamples(std::string_view name, int sampleRate);
// The samples as a 16-bit PCM WAV file.
std::vector<std::uint8_t> wavFileBytes(const std::vector<float>& samples, int sampleRate);

class SynthesizedSystemSounds final : public SystemSounds {
public:
    // The sound of a finished export: a bright, ringing two-tone chime.
    static constexpr std::string_view glass = "Glass";
    static constexpr int kSampleRate = 48000;

    SynthesizedSystemSounds(AudioPlayerFactory& players, const PrivateFolders& folders);
    ~SynthesizedSystemSounds() override;

    // Starts the sound from its beginning, also when it is still playing.
    void play(std::string_view name) override;

    // The file of a sound played so far; empty when it has none.
    std::filesystem::path soundFile(std::string_view name) const;

private:
    struct Sound {
        std::filesystem::path file;
        WriteJournal::Entry journal;  // held while the file lives
        std::unique_ptr<AudioPlayer> player;
    };

    AudioPlayerFactory& players_;
    const PrivateFolders& folders_;
    std::map<std::string, Sound, std::less<>> sounds_;
    std::set<std::string, std::less<>> silent_;
};

}  // namespace zelvo
