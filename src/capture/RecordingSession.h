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

    static double referenceSeconds(std::chrono::system_clock::time_point time);
    static std::chrono::system_clock::time_point dateFromReferenceSeconds(double seconds);

    bool operator==(const RecordingSession&) const = default;
};

void encode(Json& out, const RecordingSession& value);
void decode(const Json& in, RecordingSession& value);

}  // namespace zelvo
