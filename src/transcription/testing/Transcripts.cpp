#include "transcription/testing/Transcripts.h"

namespace zelvo::testing {

TranscriptionSegment::WordTiming word(std::string text, double start, double duration) {
    TranscriptionSegment::WordTiming w;
    w.word = std::move(text);
    w.startTime = start;
    w.duration = duration;
    return w;
}

TranscriptionSegment segment(std::vector<TranscriptionSegment::WordTiming> words) {
    TranscriptionSegment s;
    s.words = std::move(words);
    if (!s.words.empty()) {
        s.startTime = s.words.front().startTime;
        s.duration = s.words.back().startTime + s.words.back().duration - s.startTime;
    }
    for (const auto& w : s.words) s.text += (s.text.empty() ? "" : " ") + w.word;
    return s;
}

}  // namespace zelvo::testing
