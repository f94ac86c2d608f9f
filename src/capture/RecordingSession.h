#pragma once
// The whole result of one recording, assembled by the coordinator at the stop and handed to the
// editor in memory (no file stores it). Plain value, usable on any thread.

#include "model/CapturedSource.h"
#include "model/Coding.h"
#include "model/CursorEvent.h"
#include "model/TranscriptionSegment.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvo {

struct RecordingSession {
    Uuid id = Uuid::random();
    std::vector<CapturedSource> capturedSources;  // in the order the coordinator added them
    double duration = 0;                          // seconds
    // When the recording started, in seconds since 2001-01-01 00:00:00 UTC (the date form the
    // session's JSON carries).
    double recordedAt = 0;
    std::vector<CursorEvent> cursorEvents;
    std::vector<KeyEvent> keyEvents;
    std::filesystem::path temporaryDirectory;  // the session folder
    std::optional<std::filesystem::path> microphoneAudioURL;
    std::optional<std::filesystem::path> systemAudioURL;
    double micAudioLatency = 0;  // seconds
    std::vector<TranscriptionSegment> liveTranscriptionSegments;
    std::optional<std::filesystem::path> instantCompositeURL;
    std::optional<std::string> instantCompositeWarning;
    // Seconds from the take's start to the first picture or sample of each file. A file without an
    // entry, as in takes recorded before these were kept, starts with the take.
    std::optional<std::unordered_map<Uuid, double>> sourceStartOffsets;  // by captured source id
    std::optional<double> microphoneStartOffset;
    std::optional<double> systemAudioStartOffset;

    // Where a file starts on the take's time line, in seconds. The microphone of an older take
    // starts by its measured latency.
    double startOffset(const Uuid& sourceID) const;
    double microphoneOffset() const;
    double systemAudioOffset() const { return systemAudioStartOffset.value_or(0); }

    static double referenceSeconds(std::chrono::system_clock::time_point time);
    static std::chrono::system_clock::time_point dateFromReferenceSeconds(double seconds);

    bool operator==(const RecordingSession&) const = default;
};

void encode(Json& out, const RecordingSession& value);
void decode(const Json& in, RecordingSession& value);

}  // namespace zelvo
