#pragma once
// One caption: a run of words with its times and look. Plain value; the editor changes the list on
// the main thread, the compositor reads its own copy on any thread.

#include <string>
#include <vector>

#include "model/TranscriptionStyle.h"
#include "platform/core/Uuid.h"

namespace zelvo {

struct TranscriptionSegment {
    struct WordTiming {
        Uuid id = Uuid::random();
        std::string word;
        double startTime = 0;  // timeline seconds, not relative to the segment
        double duration = 0;

        bool operator==(const WordTiming&) const = default;
    };

    Uuid id = Uuid::random();
    std::string text;
    double startTime = 0;  // the first word's start
    double duration = 0;   // end of the last word minus `startTime`
    std::vector<WordTiming> words;
    TranscriptionStyle style;

    bool operator==(const TranscriptionSegment&) const = default;
};

// Both strict: every key is required.
void encode(Json& out, const TranscriptionSegment::WordTiming& value);
void decode(const Json& in, TranscriptionSegment::WordTiming& value);
void encode(Json& out, const TranscriptionSegment& value);
void decode(const Json& in, TranscriptionSegment& value);

}  // namespace zelvo
