#pragma once
// Offline voice tools for the editor: a cleaned copy of a recorded voice (noise reduction, equaliser,
// dynamics), a widened stereo copy, voice-level windows. Each writes a new AAC file into the private
// temporary folder and never changes its input.
// Thread: no state; the synchronous forms run on the calling thread, the coroutines hand the work to
// a worker and resume on the caller's thread.

#include "capture/AudioProcessingStages.h"
#include "platform/core/Error.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <vector>

namespace zelvo {

inline constexpr const char* kAudioProcessingErrorDomain = "Zelvo.AudioProcessingError";

enum class AudioProcessingErrorCode : int {
    renderFailed = 1,  // "Audio rendering failed"
    fileNotFound = 2,  // "Audio file not found"
};

Error audioProcessingError(AudioProcessingErrorCode code, std::shared_ptr<const Error> underlying = nullptr);

class AudioProcessingService {
public:
    // Output files go into `temporaryFolder`, a private folder made when missing.
    explicit AudioProcessingService(std::filesystem::path temporaryFolder);

    // "improved_<UUID>.m4a": the input's rate and channels, 96 kbit/s mono, 192 kbit/s otherwise.
    QCoro::Task<std::filesystem::path> improveAudio(std::filesystem::path inputURL) const;
    // "stereo_<UUID>.m4a": channel 0 left, delayed and lowered on the right, 192 kbit/s.
    QCoro::Task<std::filesystem::path> applyStereoWidening(std::filesystem::path inputURL) const;
    // One entry per 20 ms window of channel 0. Throws the reader's error.
    std::vector<VoiceLevel> analyzeVoiceLevels(const std::filesystem::path& inputURL,
                                               double thresholdDB) const;

    std::filesystem::path improveAudioSync(const std::filesystem::path& inputURL) const;
    std::filesystem::path applyStereoWideningSync(const std::filesystem::path& inputURL) const;

private:
    std::filesystem::path outputLocation(const char* prefix) const;

    std::filesystem::path temporaryFolder_;
};

// The whole sound of a file at its own rate and channel count, one vector per channel. Throws the
// media layer's error.
struct PlanarSound {
    int sampleRate = 0;
    PlanarAudio channels;
};
PlanarSound readPlanarSound(const std::filesystem::path& path);

// Writes planar float channels as AAC into an M4A file; throws the writer's error.
void writeAacFile(const std::filesystem::path& destination, const PlanarAudio& channels, int sampleRate,
                  std::int64_t bitRate);

}  // namespace zelvo
