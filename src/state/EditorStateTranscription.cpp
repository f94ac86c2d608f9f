// Background transcription of the recording into the captions.

#include <filesystem>
#include <system_error>

#include <QLocale>

#include "accounts/AnalyticsService.h"
#include "state/EditorState.h"
#include "state/StateLog.h"
#include "transcription/TranscriptionService.h"

namespace zelvo {
namespace {

using state_detail::logf;

const Track* firstVoiceTrack(const Timeline& timeline) {
    for (const auto& track : timeline.tracks())
        if (track.type == Track::TrackType::voiceAudio) return &track;
    return nullptr;
}

}  // namespace

// ---- background transcription ------------------------------------------------------------------

void EditorState::startBackgroundTranscription() {
    std::optional<std::filesystem::path> path;
    if (const Track* voice = firstVoiceTrack(*timeline_)) path = voice->sourceURL;
    if (!path)
        for (const auto& layer : document_.layers)
            if (layer.source.fileURL) {
                path = layer.source.fileURL;
                break;
            }
    if (!path) return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error) || error) return;
    const auto size = std::filesystem::file_size(*path, error);
    if (error || size == 0 || !services_.transcription) return;

    auto service = services_.transcription->makeTranscriptionService();
    if (!service) return;
    setBackgroundTranscriptionService(service);
    setShowCaptions(false);
    if (services_.analytics) services_.analytics->track(AnalyticsEvent::autoTranscriptionStarted);
    runBackgroundTranscription(std::move(service), *path, ++transcriptionGeneration_);
}

QCoro::Task<void> EditorState::runBackgroundTranscription(std::shared_ptr<TranscriptionService> service,
                                                          std::filesystem::path file,
                                                          std::uint64_t generation) {
    QPointer<EditorState> self(this);
    std::optional<std::string> failure;
    try {
        co_await service->requestPermission();
    } catch (const std::exception&) {
        // The outcome of the question is the recogniser's to judge.
    }
    try {
        co_await service->transcribe(file, QLocale::system().name().toStdString());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    // A later run owns the captions: an older one finishing last must not overwrite them.
    const bool current = generation == transcriptionGeneration_;
    if (failure) {
        logf("[EditorState] Background transcription failed: %s", failure->c_str());
    } else if (current) {
        setTranscriptionSegments(service->segments());
        setShowCaptions(false);
        logf("[EditorState] Background transcription completed: %d segments",
             static_cast<int>(service->segments().size()));
    }
    if (current || backgroundTranscriptionService_ == service) setBackgroundTranscriptionService(nullptr);
}

}  // namespace zelvo
