#pragma once
// Caption segments written out by hand for the transcription tests. Thread: any.

#include <string>
#include <vector>

#include "model/TranscriptionSegment.h"

namespace zelvo::testing {

TranscriptionSegment::WordTiming word(std::string text, double start, double duration);
// The words as one segment: its text, start and length follow them.
TranscriptionSegment segment(std::vector<TranscriptionSegment::WordTiming> words);

}  // namespace zelvo::testing
