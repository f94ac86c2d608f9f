#pragma once
// The editor's ports to offline audio work, served by the capture subsystem: audio processing by
// AudioProcessingService (the voice analysis moved to a worker), waveforms by WaveformExtractor.
// Also the editor's audio players, whose engine (and its sound-server stream) is made on the
// first player asked for. Thread: main thread.

#include "capture/AudioProcessingService.h"
#include "platform/audio/AudioPlayer.h"
#include "state/AudioProcessing.h"
#include "state/WaveformSource.h"

#include <functional>
#include <memory>

namespace zelvo {

class CaptureAudioProcessing final : public AudioProcessing {
public:
    explicit CaptureAudioProcessing(AudioProcessingService service)
        : service_(service) {}

    QCoro::Task<std::filesystem::path> improveAudio(std::filesystem::path input) override;
    QCoro::Task<std::filesystem::path> applyStereoWidening(std::filesystem::path input) override;
    QCoro::Task<std::vector<VoiceActivityWindow>> analyzeVoiceLevels(std::filesystem::path input,
                                                                     double thresholdDb) override;

private:
    AudioProcessingService service_;
};

class CaptureWaveformSource final : public WaveformSource {
public:
    QCoro::Task<WaveformData> extract(std::filesystem::path file, int targetSamples, double startTime,
                                      std::optional<double> clipDuration) override;
};

class DeferredAudioPlayers final : public AudioPlayerFactory {
public:
    using EngineMaker = std::function<std::unique_ptr<AudioPlayerFactory>()>;
    // `makeEngine` runs once, at the first player. Without an engine (none made, or its making
    // threw) every player fails with zelvo::Error, as a file that cannot be played does.
    explicit DeferredAudioPlayers(EngineMaker makeEngine) : makeEngine_(std::move(makeEngine)) {}

    std::unique_ptr<AudioPlayer> makeAudioPlayer(const std::filesystem::path& file) override;

private:
    EngineMaker makeEngine_;
    std::unique_ptr<AudioPlayerFactory> engine_;
};

}  // namespace zelvo
