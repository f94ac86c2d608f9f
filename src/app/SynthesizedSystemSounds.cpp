#include "app/SynthesizedSystemSounds.h"

#include "platform/core/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace zelvo {
namespace {

struct Tone {
    double startHz;
    double endHz;  // glides from start to end
    double seconds;
    double decay;  // per second, of the exponential envelope
    double amplitude;
};

// Sounds as tables: name, then its tone.
const std::map<std::string_view, Tone>& toneTable() {
    static const std::map<std::string_view, Tone> table{
        {SystemSounds::tink, Tone{2637, 2637, 0.25, 18, 0.35}},
        {SystemSounds::pop, Tone{520, 180, 0.12, 30, 0.5}},
        {SynthesizedSystemSounds::glass, Tone{1568, 1568, 0.6, 7, 0.35}},
    };
    return table;
}

// Writes into a buffer of its final size, so that nothing grows while it is filled.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t size) : bytes_(size) {}
    void text(const char (&four)[5]) {
        for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<std::uint8_t>(four[i]);
    }
    void littleEndian(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

constexpr std::string_view kSoundPrefix = "sound_";
constexpr std::string_view kSoundSuffix = ".wav";

}  // namespace

bool isSystemSoundFileName(std::string_view name) {
    constexpr std::size_t kDigits = 12;
    if (name.size() != kSoundPrefix.size() + kDigits + kSoundSuffix.size() ||
        !name.starts_with(kSoundPrefix) || !name.ends_with(kSoundSuffix))
        return false;
    const std::string_view digits = name.substr(kSoundPrefix.size(), kDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::vector<float> systemSoundSamples(std::string_view name, int sampleRate) {
    const auto found = toneTable().find(name);
    if (found == toneTable().end() || sampleRate <= 0) return {};
    const Tone& tone = found->second;
    const auto count = static_cast<std::size_t>(tone.seconds * sampleRate);
    const double attack = 0.002 * sampleRate;  // no click at the start
    std::vector<float> samples(count);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        const double progress = double(i) / double(count);
        const double hz = tone.startHz + (tone.endHz - tone.startHz) * progress;
        phase += 2 * std::numbers::pi * hz / sampleRate;
        const double rise = std::min(1.0, double(i) / attack);
        const double fall = 1 - progress;  // reaches rest at the end
        samples[i] =
            static_cast<float>(tone.amplitude * rise * fall * std::exp(-tone.decay * t) * std::sin(phase));
    }
    return samples;
}

std::vector<std::uint8_t> wavFileBytes(const std::vector<float>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    ByteWriter out(44 + dataBytes);
    out.text("RIFF");
    out.littleEndian(36 + dataBytes, 4);
    out.text("WAVE");
    out.text("fmt ");
    out.littleEndian(16, 4);
    out.littleEndian(1, 2);  // PCM
    out.littleEndian(1, 2);  // mono
    out.littleEndian(rate, 4);
    out.littleEndian(rate * 2, 4);
    out.littleEndian(2, 2);
    out.littleEndian(16, 2);
    out.text("data");
    out.littleEndian(dataBytes, 4);
    for (const float sample : samples) {
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
        out.littleEndian(static_cast<std::uint16_t>(value), 2);
    }
    return out.take();
}

SynthesizedSystemSounds::SynthesizedSystemSounds(AudioPlayerFactory& players, const PrivateFolders& folders)
    : players_(players), folders_(folders) {}

SynthesizedSystemSounds::~SynthesizedSystemSounds() {
    for (auto& [name, sound] : sounds_) {
        sound.player.reset();
        std::error_code ignored;
        std::filesystem::remove(sound.file, ignored);
    }
}

void SynthesizedSystemSounds::play(std::string_view name) {
    if (silent_.contains(name)) return;
    auto found = sounds_.find(name);
    if (found == sounds_.end()) {
        const std::vector<float> samples = systemSoundSamples(name, kSampleRate);
        if (samples.empty()) {
            silent_.emplace(name);
            return;
        }
        Sound sound;
        try {
            PrivateFile file = folders_.createTemporaryFile(kSoundPrefix, kSoundSuffix);
            sound.file = file.path;
            sound.journal = WriteJournal::record(sound.file);
            const std::vector<std::uint8_t> bytes = wavFileBytes(samples, kSampleRate);
            if (::write(file.fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                throw std::runtime_error("the file could not be written");
            sound.player = players_.makeAudioPlayer(sound.file);
        } catch (const std::exception& error) {
            log("[SystemSounds] ", name, " stays silent: ", error.what());
            std::error_code ignored;
            if (!sound.file.empty()) std::filesystem::remove(sound.file, ignored);
            silent_.emplace(name);
            return;
        }
        found = sounds_.emplace(std::string(name), std::move(sound)).first;
    }
    AudioPlayer& player = *found->second.player;
    player.stop();
    player.setCurrentTime(0);
    player.play();
}

std::filesystem::path SynthesizedSystemSounds::soundFile(std::string_view name) const {
    const auto found = sounds_.find(name);
    return found == sounds_.end() ? std::filesystem::path() : found->second.file;
}

}  // namespace zelvo
