#include "app/CaptureAdapters.h"

#include "capture/WorkerTask.h"
#include "platform/core/Error.h"

namespace zelvo {

QCoro::Task<std::filesystem::path> CaptureAudioProcessing::improveAudio(std::filesystem::path input) {
    // Named locals: GCC 12 destroys temporaries of a co_await expression twice.
    auto work = service_.improveAudio(std::move(input));
    std::filesystem::path output = co_await work;
    co_return output;
}

QCoro::Task<std::filesystem::path> CaptureAudioProcessing::applyStereoWidening(std::filesystem::path input) {
    auto work = service_.applyStereoWidening(std::move(input));
    std::filesystem::path output = co_await work;
    co_return output;
}

QCoro::Task<std::vector<VoiceActivityWindow>> CaptureAudioProcessing::analyzeVoiceLevels(
    std::filesystem::path input, double thresholdDb) {
    auto work = runOnWorker([service = service_, input, thresholdDb] {
        const std::vector<VoiceLevel> levels = service.analyzeVoiceLevels(input, thresholdDb);
        std::vector<VoiceActivityWindow> windows;
        windows.reserve(levels.size());
        for (const VoiceLevel& level : levels) windows.push_back({level.time, level.isVoice});
        return windows;
    });
    std::vector<VoiceActivityWindow> windows = co_await work;
    co_return windows;
}

QCoro::Task<WaveformData> CaptureWaveformSource::extract(std::filesystem::path file, int targetSamples,
                                                         double startTime,
                                                         std::optional<double> clipDuration) {
    auto work = WaveformExtractor::extract(std::move(file), targetSamples, startTime, clipDuration);
    WaveformData data = co_await work;
    co_return data;
}

std::unique_ptr<AudioPlayer> DeferredAudioPlayers::makeAudioPlayer(const std::filesystem::path& file) {
    // Tried once: an engine that failed to start is not asked for again.
    if (!engine_ && makeEngine_) engine_ = std::exchange(makeEngine_, {})();
    if (!engine_) throw Error("Zelvo.AudioEngine", 1, "No audio output.");
    return engine_->makeAudioPlayer(file);
}

}  // namespace zelvo
