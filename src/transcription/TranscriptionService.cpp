#include "transcription/TranscriptionService.h"

namespace zelvo {
namespace {

constexpr double kSegmentGap = 0.5;

}  // namespace

TranscriptionService::~TranscriptionService() = default;

void TranscriptionService::setSegments(std::vector<TranscriptionSegment> segments) {
    emit changed();
    segments_ = std::move(segments);
    emit segmentsChanged();
}

void TranscriptionService::setIsTranscribing(bool transcribing) {
    emit changed();
    isTranscribing_ = transcribing;
    emit isTranscribingChanged();
}

void TranscriptionService::setProgress(double progress) {
    emit changed();
    progress_ = progress;
    emit progressChanged();
}

void TranscriptionService::setAuthorizationStatus(AuthorizationStatus status) {
    emit changed();
    authorizationStatus_ = status;
    emit authorizationStatusChanged();
}

std::vector<TranscriptionSegment> TranscriptionService::groupedSegments(
    const std::vector<RecognizedWord>& words, double offset) {
    std::vector<TranscriptionSegment> segments;
    double previousEnd = 0;
    auto finish = [](TranscriptionSegment& segment) {
        const auto& last = segment.words.back();
        segment.duration = last.startTime + last.duration - segment.startTime;
    };
    for (const auto& word : words) {
        TranscriptionSegment::WordTiming timing;
        timing.word = word.text;
        timing.startTime = offset + word.startTime;
        timing.duration = word.duration;
        if (segments.empty() || timing.startTime - previousEnd > kSegmentGap) {
            if (!segments.empty()) finish(segments.back());
            TranscriptionSegment segment;
            segment.startTime = timing.startTime;
            segment.text = word.text;
            segments.push_back(std::move(segment));
        } else {
            segments.back().text += " " + word.text;
        }
        previousEnd = timing.startTime + timing.duration;
        segments.back().words.push_back(std::move(timing));
    }
    if (!segments.empty()) finish(segments.back());
    return segments;
}

}  // namespace zelvo
