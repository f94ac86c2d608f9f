#include "capture/RecordingSession.h"

namespace zelvo {

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr double kReferenceDate = 978'307'200;

constexpr auto kSessionKeys = [](auto& io, auto& s) {
    io("id", s.id);
    io("capturedSources", s.capturedSources);
    io("duration", s.duration);
    io("recordedAt", s.recordedAt);
    io("cursorEvents", s.cursorEvents);
    io("keyEvents", s.keyEvents);
    io.url("temporaryDirectory", s.temporaryDirectory);
    io.url("microphoneAudioURL", s.microphoneAudioURL);
    io.url("systemAudioURL", s.systemAudioURL);
    io("micAudioLatency", s.micAudioLatency);
    io("liveTranscriptionSegments", s.liveTranscriptionSegments);
    io.url("instantCompositeURL", s.instantCompositeURL);
    io("instantCompositeWarning", s.instantCompositeWarning);
    io("sourceStartOffsets", s.sourceStartOffsets);
    io("microphoneStartOffset", s.microphoneStartOffset);
    io("systemAudioStartOffset", s.systemAudioStartOffset);
};

}  // namespace

double RecordingSession::referenceSeconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count() - kReferenceDate;
}

std::chrono::system_clock::time_point RecordingSession::dateFromReferenceSeconds(double seconds) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds + kReferenceDate)));
}

double RecordingSession::startOffset(const Uuid& sourceID) const {
    if (!sourceStartOffsets) return 0;
    const auto it = sourceStartOffsets->find(sourceID);
    return it == sourceStartOffsets->end() ? 0 : it->second;
}

double RecordingSession::microphoneOffset() const {
    // Not a number counts as none.
    const double latency = micAudioLatency == micAudioLatency ? micAudioLatency : 0;
    return microphoneStartOffset.value_or(latency);
}

void encode(Json& out, const RecordingSession& s) { encodeRecord(out, s, kSessionKeys); }
void decode(const Json& in, RecordingSession& s) { decodeRecord(in, s, DecoderKind::strict, kSessionKeys); }

}  // namespace zelvo
