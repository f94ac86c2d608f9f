#pragma once
// The result of one recording as the coordinator hands it over: the recorded sources, the length,
// the pointer and key events, the sound files, live captions and the Instant movie. Plain value,
// usable on any thread.

#include <optional>
#include <string>
#include <vector>

#include "model/CapturedSource.h"
#include "model/CursorEvent.h"
#include "model/TranscriptionSegment.h"

namespace zelvo {

struct RecordingSession {
    std::vector<CapturedSource> capturedSources;  // in capture order
    double duration = 0;                          // seconds, pauses left out
    std::vector<CursorEvent> cursorEvents;        // in time order
    std::vector<KeyEvent> keyEvents;
    std::optional<std::string> microphoneAudioURL;  // file URLs
    std::optional<std::string> systemAudioURL;
    std::vector<TranscriptionSegment> liveTranscriptionSegments;
    std::optional<std::string> instantCompositeURL;
    std::optional<std::string> instantCompositeWarning;
};

}  // namespace zelvo
