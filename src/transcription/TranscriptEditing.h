#pragma once
// Editing the project through its transcript: a time range cut, deleted words cut out with smoothed
// edges, filler words removed, a word retyped. The user actions (deleteWordsByID, removeFillerWords)
// take exactly one undo step before their first change, so one action is one undo step, and
// rebuild the audio players so preview playback follows the cut. Thread: main thread.

#include <cstddef>
#include <set>
#include <string>

#include "platform/core/Uuid.h"

namespace zelvo {

class EditorState;

// One ripple cut of [start, start + duration); no undo step, audio players untouched.
void cutTimeRange(EditorState& editor, double start, double duration);
// Cuts the smoothed ranges of the words (computed before any cut) and removes the words; every
// segment's text is rebuilt from its words and segments left without words go. No undo step.
void applySmoothedWordCuts(EditorState& editor, const std::set<Uuid>& deletedIDs);
// One undo step, then the cut; an empty set does nothing.
void deleteWordsByID(EditorState& editor, const std::set<Uuid>& ids);
// One undo step (also when nothing is found), then the filler words at that aggressiveness go.
// Returns how many went.
std::size_t removeFillerWords(EditorState& editor, double aggressiveness);
// The first word with the id gets the text as given and its segment's text is rebuilt; timings stay.
// False when no word has the id.
bool editWordText(EditorState& editor, const Uuid& wordID, const std::string& newText);

}  // namespace zelvo
