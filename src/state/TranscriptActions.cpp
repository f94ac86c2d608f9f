#include "state/TranscriptActions.h"

#include <QPointer>

#include "state/EditorState.h"
#include "transcription/FillerWordRemover.h"
#include "transcription/TranscriptEditing.h"
#include "transcription/TranscriptionSource.h"

namespace zelvo {
namespace {

void applySmoothedWordCuts(EditorState& editor, const std::set<Uuid>& deletedIDs) {
    if (deletedIDs.empty()) return;
    WordCuts cut = smoothedWordCuts(editor.transcriptionSegments(), deletedIDs);
    applyRippleCuts(editor, cut.cuts, std::move(cut.segments));
}

}  // namespace

void applyRippleCuts(EditorState& editor, const TimeCuts& cuts,
                     std::optional<std::vector<TranscriptionSegment>> cutSegments) {
    Timeline& timeline = editor.timeline();
    std::vector<TranscriptionSegment> segments =
        cutSegments ? std::move(*cutSegments) : rippleSegments(editor.transcriptionSegments(), cuts);
    if (!cuts.empty()) {
        rippleCutTimeline(timeline, cuts);
        editor.setViewKeyframes(rippleViewKeyframes(editor.viewKeyframes(), cuts));
    }
    editor.setTranscriptionSegments(std::move(segments));
    fitToContent(timeline);
    editor.syncOverlaysTrack();
    if (editor.playhead() > timeline.duration()) editor.setPlayhead(timeline.duration());
}

void cutTimeRange(EditorState& editor, double start, double duration) {
    applyRippleCuts(editor, TimeCuts({{start, duration}}));
}

void deleteWordsByID(EditorState& editor, const std::set<Uuid>& ids) {
    if (ids.empty()) return;
    editor.pushUndo();
    applySmoothedWordCuts(editor, ids);
    editor.playback().buildAudioPlayers();
}

std::size_t removeFillerWords(EditorState& editor, double aggressiveness) {
    editor.pushUndo();
    const std::set<Uuid> fillers = FillerWordRemover::wordsToDelete(editor.transcriptionSegments(), aggressiveness);
    applySmoothedWordCuts(editor, fillers);
    editor.playback().buildAudioPlayers();
    return fillers.size();
}

bool editWordText(EditorState& editor, const Uuid& wordID, const std::string& newText) {
    std::vector<TranscriptionSegment> segments = editor.transcriptionSegments();
    if (!rewriteWord(segments, wordID, newText)) return false;
    editor.setTranscriptionSegments(std::move(segments));
    return true;
}

QCoro::Task<SilenceRemoval> removeSilence(EditorState& editor) {
    // The voice track copied: the editor may change while the analysis runs.
    const Track* found = firstVoiceTrack(editor.timeline().tracks());
    const std::optional<Track> voiceTrack = found ? std::optional<Track>(*found) : std::nullopt;
    AudioProcessing* processing = editor.services().audioProcessing;
    if (!voiceTrack || !voiceTrack->sourceURL || !processing) co_return SilenceRemoval{};

    QPointer<EditorState> self(&editor);
    std::vector<VoiceActivityWindow> windows;
    bool failed = false;
    try {
        windows = co_await processing->analyzeVoiceLevels(*voiceTrack->sourceURL, kSilenceThresholdDb);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed || !self) co_return SilenceRemoval{SilenceRemoval::Outcome::analysisFailed, 0};
    const std::vector<TimeCut> gaps = silenceGaps(windows);
    if (gaps.empty()) co_return SilenceRemoval{SilenceRemoval::Outcome::noSilence, 0};

    // The cuts follow the voice track as it is now; one removed or given another file meanwhile
    // has nothing the analysis heard.
    const Track* current = nullptr;
    for (const auto& track : editor.timeline().tracks())
        if (track.id == voiceTrack->id && track.sourceURL == voiceTrack->sourceURL) current = &track;
    if (!current) co_return SilenceRemoval{SilenceRemoval::Outcome::analysisFailed, 0};
    const TimeCuts cuts(gapsOnTimeline(gaps, *current));
    editor.pushUndo();
    applyRippleCuts(editor, cuts);
    editor.playback().buildAudioPlayers();
    co_return SilenceRemoval{SilenceRemoval::Outcome::removed, static_cast<int>(gaps.size())};
}

}  // namespace zelvo
