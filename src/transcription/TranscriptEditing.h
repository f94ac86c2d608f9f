#pragma once
// Editing the captions through their words: the cuts of deleted words with smoothed edges, and a
// word retyped. The editor state's transcript actions (state/TranscriptActions.h) apply them to the
// project. Thread: any.

#include <set>
#include <string>
#include <vector>

#include "model/TranscriptionSegment.h"
#include "platform/core/Uuid.h"
#include "transcription/RippleCut.h"

namespace zelvo {

// Deleting words: the smoothed ranges of the words (computed before any cut), and the captions once
// cut, with the words gone, every segment's text rebuilt from its words and segments left without
// words dropped.
struct WordCuts {
    TimeCuts cuts;
    std::vector<TranscriptionSegment> segments;
};
WordCuts smoothedWordCuts(const std::vector<TranscriptionSegment>& segments, const std::set<Uuid>& deletedIDs);

// The first word with the id gets the text as given and its segment's text is rebuilt; timings stay.
// False when no word has the id.
bool rewriteWord(std::vector<TranscriptionSegment>& segments, const Uuid& wordID, const std::string& newText);

}  // namespace zelvo
