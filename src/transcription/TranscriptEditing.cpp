#include "transcription/TranscriptEditing.h"

#include "transcription/FillerWordRemover.h"

namespace zelvo {
namespace {

std::string joinedWords(const TranscriptionSegment& segment) {
    std::string text;
    for (const auto& word : segment.words) {
        if (!text.empty()) text += ' ';
        text += word.word;
    }
    return text;
}

}  // namespace

WordCuts smoothedWordCuts(const std::vector<TranscriptionSegment>& segments, const std::set<Uuid>& deletedIDs) {
    WordCuts out{TimeCuts(FillerWordRemover::smoothedCutRanges(deletedIDs, segments)), {}};
    out.segments = rippleSegments(segments, out.cuts);
    for (auto& segment : out.segments) {
        std::erase_if(segment.words, [&](const auto& word) { return deletedIDs.contains(word.id); });
        segment.text = joinedWords(segment);
    }
    std::erase_if(out.segments, [](const TranscriptionSegment& s) { return s.words.empty(); });
    return out;
}

bool rewriteWord(std::vector<TranscriptionSegment>& segments, const Uuid& wordID, const std::string& newText) {
    for (auto& segment : segments)
        for (auto& word : segment.words)
            if (word.id == wordID) {
                word.word = newText;
                segment.text = joinedWords(segment);
                return true;
            }
    return false;
}

}  // namespace zelvo
