#pragma once
// The transcript's edits made in the editor's project: ripple cuts, deleted words, filler words,
// retyped words and removed silence. The user actions (deleteWordsByID, removeFillerWords,
// removeSilence) take exactly one undo step before their first change, so one action is one undo
// step, and rebuild the audio players so preview playback follows the cut. Thread: main thread.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "model/TranscriptionSegment.h"
#include "platform/core/Uuid.h"
#include "transcription/RippleCut.h"
#include "transcription/SilenceRemoval.h"

namespace zelvo {

class EditorState;

// Makes the cuts in the editor's project. `cutSegments`, when given, are the captions to publish,
// already cut by the caller; else the editor's own are cut. Each changed list is published once, the
// overlays track follows the new length and a playhead beyond it comes back to it. Records no undo
// step: the user action that calls it does.
void applyRippleCuts(EditorState& editor, const TimeCuts& cuts,
                     std::optional<std::vector<TranscriptionSegment>> cutSegments = std::nullopt);
// One ripple cut of [start, start + duration); no undo step, audio players untouched.
void cutTimeRange(EditorState& editor, double start, double duration);
// One undo step, then the words' smoothed ranges are cut and the words removed; an empty set does
// nothing.
void deleteWordsByID(EditorState& editor, const std::set<Uuid>& ids);
// One undo step (also when nothing is found), then the filler words at that aggressiveness go.
// Returns how many went.
std::size_t removeFillerWords(EditorState& editor, double aggressiveness);
// The first word with the id gets the text as given and its segment's text is rebuilt; timings stay.
// No undo step. False when no word has the id.
bool editWordText(EditorState& editor, const Uuid& wordID, const std::string& newText);
// Analyses the first voice track's file and cuts its pauses as one undo step, rebuilding the audio
// players; nothing changes without a voice file, a readable analysis or a pause. The editor may go
// away meanwhile: then nothing is cut.
QCoro::Task<SilenceRemoval> removeSilence(EditorState& editor);

}  // namespace zelvo
