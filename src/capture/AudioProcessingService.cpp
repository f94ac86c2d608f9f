#include "capture/AudioProcessingService.h"

#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/Uuid.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/MovieWriter.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr int kBlockFrames = 4096;

struct ErrorCase {
    AudioProcessingErrorCode code;
    const char* text;
};
constexpr ErrorCase kErrorCases[] = {
    {AudioProcessingErrorCode::renderFailed, "Audio rendering failed"},
    {AudioProcessingErrorCode::fileNotFound, "Audio file not found"},
};

std::string fileName(const std::filesystem::path& path) { return path.filename().string(); }

}  // namespace

Error audioProcessingError(AudioProcessingErrorCode code, std::shared_ptr<const Error> underlying) {
    for (const ErrorCase& entry : kErrorCases) {
        if (entry.code == code)
            return Error(kAudioProcessingErrorDomain, static_cast<int>(code), entry.text,
                         std::move(underlying));
    }
    return Error(kAudioProcessingErrorDomain, static_cast<int>(code), "Audio processing failed",
                 std::move(underlying));
}

PlanarSound readPlanarSound(const std::filesystem::path& path) {
    const AssetRef asset = Asset::open(path);
    const std::vector<AssetTrack> tracks = asset->tracks(MediaType::Audio);
    AudioFileReaderOptions options;
    if (!tracks.empty()) {
        options.sampleRate = tracks.front().sampleRate;
        options.channels = tracks.front().channelCount;
    }
    const AudioSamples samples = AudioFileReader::readAll(path, options);
    PlanarSound sound;
    sound.sampleRate = samples.sampleRate;
    sound.channels.resize(static_cast<std::size_t>(samples.channels));
    for (int c = 0; c < samples.channels; ++c)
        sound.channels[static_cast<std::size_t>(c)] = samples.channel(c);
    return sound;
}

void writeAacFile(const std::filesystem::path& destination, const PlanarAudio& channels, int sampleRate,
                  std::int64_t bitRate) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::M4a;
    AudioSettings audio;
    audio.sampleRate = sampleRate;
    audio.channelCount = static_cast<int>(channels.size());
    audio.bitRate = bitRate;
    settings.audio = audio;
    MovieWriter writer(destination, settings);
    if (!writer.startWriting()) throw *writer.error();
    writer.startSession(MediaTime::zero());

    const std::size_t frames = channels.empty() ? 0 : channels.front().size();
    std::vector<float> block;
    for (std::size_t start = 0; start < frames; start += kBlockFrames) {
        const std::size_t count = std::min<std::size_t>(kBlockFrames, frames - start);
        block.resize(count * channels.size());
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t c = 0; c < channels.size(); ++c)
                block[i * channels.size() + c] = channels[c][start + i];
        }
        const MediaTime time(static_cast<std::int64_t>(start), sampleRate);
        if (!writer.waitUntilReady(MediaKind::Audio) ||
            !writer.appendAudio(block.data(), static_cast<int>(count), time)) {
            writer.cancelWriting();
            writer.waitUntilDone();
            throw writer.error().value_or(audioProcessingError(AudioProcessingErrorCode::renderFailed));
        }
    }
    writer.markAsFinished(MediaKind::Audio);
    writer.finishWriting();
    if (writer.waitUntilDone() != MovieWriter::Status::Completed)
        throw writer.error().value_or(audioProcessingError(AudioProcessingErrorCode::renderFailed));
}

AudioProcessingService::AudioProcessingService(std::filesystem::path temporaryFolder)
    : temporaryFolder_(std::move(temporaryFolder)) {}

std::filesystem::path AudioProcessingService::outputLocation(const char* prefix) const {
    const std::filesystem::path folder = ensurePrivateFolder(temporaryFolder_);
    return folder / (std::string(prefix) + Uuid::random().toString() + ".m4a");
}

std::filesystem::path AudioProcessingService::improveAudioSync(const std::filesystem::path& inputURL) const {
    const std::filesystem::path output = outputLocation("improved_");
    PlanarSound sound = readPlanarSound(inputURL);
    applyNoiseReduction(sound.channels, sound.sampleRate);
    applyVoiceEqualizer(sound.channels, sound.sampleRate);
    applyDynamics(sound.channels, sound.sampleRate);
    writeAacFile(output, sound.channels, sound.sampleRate, sound.channels.size() == 1 ? 96000 : 192000);
    log("[AudioProcessing] Improved audio: ", fileName(inputURL), " → ", fileName(output));
    return output;
}

std::filesystem::path AudioProcessingService::applyStereoWideningSync(
    const std::filesystem::path& inputURL) const {
    const std::filesystem::path output = outputLocation("stereo_");
    const PlanarSound sound = readPlanarSound(inputURL);
    const PlanarAudio stereo = widenToStereo(
        sound.channels.empty() ? std::vector<float>{} : sound.channels.front(), sound.sampleRate);
    writeAacFile(output, stereo, sound.sampleRate, 192000);
    log("[AudioProcessing] Stereo widened: ", fileName(inputURL), " → ", fileName(output));
    return output;
}

QCoro::Task<std::filesystem::path> AudioProcessingService::improveAudio(
    std::filesystem::path inputURL) const {
    // Named locals: GCC 12 destroys temporaries of a co_await expression twice.
    const AudioProcessingService self = *this;
    auto work = runOnWorker([self, inputURL] { return self.improveAudioSync(inputURL); });
    std::filesystem::path output = co_await work;
    co_return output;
}

QCoro::Task<std::filesystem::path> AudioProcessingService::applyStereoWidening(
    std::filesystem::path inputURL) const {
    const AudioProcessingService self = *this;
    auto work = runOnWorker([self, inputURL] { return self.applyStereoWideningSync(inputURL); });
    std::filesystem::path output = co_await work;
    co_return output;
}

std::vector<VoiceLevel> AudioProcessingService::analyzeVoiceLevels(const std::filesystem::path& inputURL,
                                                                   double thresholdDB) const {
    const PlanarSound sound = readPlanarSound(inputURL);
    if (sound.channels.empty()) return {};
    const std::vector<float>& x = sound.channels.front();
    return voiceLevels(x.data(), static_cast<std::int64_t>(x.size()), sound.sampleRate, thresholdDB);
}

}  // namespace zelvo
