#include "transcription/TranscriptEditing.h"

#include "state/EditorState.h"
#include "transcription/FillerWordRemover.h"
#include "transcription/RippleCut.h"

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

void cutTimeRange(EditorState& editor, double start, double duration) {
    applyRippleCuts(editor, TimeCuts({{start, duration}}));
}

void applySmoothedWordCuts(EditorState& editor, const std::set<Uuid>& deletedIDs) {
    if (deletedIDs.empty()) return;
    const TimeCuts cuts(FillerWordRemover::smoothedCutRanges(deletedIDs, editor.transcriptionSegments()));
    std::vector<TranscriptionSegment> segments = rippleSegments(editor.transcriptionSegments(), cuts);
    for (auto& segment : segments) {
        std::erase_if(segment.words, [&](const auto& word) { return deletedIDs.contains(word.id); });
        segment.text = joinedWords(segment);
    }
    std::erase_if(segments, [](const TranscriptionSegment& s) { return s.words.empty(); });
    applyRippleCuts(editor, cuts, std::move(segments));
}

void deleteWordsByID(EditorState& editor, const std::set<Uuid>& ids) {
    if (ids.empty()) return;
    editor.pushUndo();
    applySmoothedWordCuts(editor, ids);
    editor.buildAudioPlayers();
}

std::size_t removeFillerWords(EditorState& editor, double aggressiveness) {
    editor.pushUndo();
    const std::set<Uuid> fillers = FillerWordRemover::wordsToDelete(editor.transcriptionSegments(), aggressiveness);
    applySmoothedWordCuts(editor, fillers);
    editor.buildAudioPlayers();
    return fillers.size();
}

bool editWordText(EditorState& editor, const Uuid& wordID, const std::string& newText) {
    std::vector<TranscriptionSegment> segments = editor.transcriptionSegments();
    for (auto& segment : segments)
        for (auto& word : segment.words)
            if (word.id == wordID) {
                word.word = newText;
                segment.text = joinedWords(segment);
                editor.setTranscriptionSegments(std::move(segments));
                return true;
            }
    return false;
}

}  // namespace zelvo
