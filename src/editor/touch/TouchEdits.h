#pragma once
// What the Touch panel does to the open project, apart from its widgets: gestures added at the
// playhead, selected (the playhead goes to their middle) and deleted, and bindings to the selected
// gesture and to the touch style. Adding and deleting take one undo step each; the bindings take
// theirs as every binding does (one per change, one per drag). Edits of the selected gesture send a
// debounced "Touch Gesture Edited", style edits a debounced "Touch Style Changed". Every gesture is
// made, converted and retimed by the model's operations, as the timeline's touch lane does. Main
// thread.

#include "editor/kit/Binding.h"
#include "model/TouchGesture.h"

#include <chrono>
#include <optional>
#include <vector>

namespace zelvo::touch {

// How long a burst of edits waits before its one usage event.
inline constexpr std::chrono::milliseconds kEditEventDelay{500};

// The first gesture of the timeline with the selected id; none without a selection or such a gesture.
std::optional<TouchGesture> selectedGesture(const EditorState& editor);
// The gestures by start time, equal starts in stored order.
std::vector<const TouchGesture*> gesturesByStart(const std::vector<TouchGesture>& gestures);

// A gesture of `kind` with the model's defaults at the playhead (moved earlier where it would run
// past the timeline's end), appended and selected; the playhead stays.
Uuid addGesture(EditorState& editor, TouchGestureKind kind);
void selectGesture(EditorState& editor, const Uuid& id);
// Clears the selection when it was this gesture.
void deleteGesture(EditorState& editor, const Uuid& id);

// The selected gesture, read afresh at every call; a write stores it at its place in the list.
// None while nothing is selected or the selected id names no gesture, and then writes do nothing.
Binding<TouchGesture> selectedGestureBinding(EditorState& editor);
// Parts of it. A new kind converts the gesture (the same kind changes nothing); a finger count is
// clamped to the kind and the fingers made again around the centre; a duration stretches the paths
// and stops at the timeline's end.
Binding<TouchGestureKind> gestureKindBinding(EditorState& editor);
Binding<int> gestureFingerBinding(EditorState& editor);
Binding<double> gestureDurationBinding(EditorState& editor);
// The gesture with a new direction and its fingers made again (the same direction too).
TouchGesture withDirection(TouchGesture gesture, TouchDirection direction);

// One field of the touch style, stored through the editor's setter (which keeps it as the
// preferred style).
template <class T>
Binding<T> styleField(EditorState& editor, T TouchVisualizationSettings::*member);

void sendStyleChanged(EditorState& editor);

template <class T>
Binding<T> styleField(EditorState& editor, T TouchVisualizationSettings::*member) {
    return Binding<T>(
        editor, [member](const EditorState& e) -> std::optional<T> { return e.touchSettings().*member; },
        [member](EditorState& e, const T& value) {
            TouchVisualizationSettings settings = e.touchSettings();
            settings.*member = value;
            e.setTouchSettings(std::move(settings));
            sendStyleChanged(e);
        },
        {records::touch.notice}, records::touch.extent);
}

}  // namespace zelvo::touch
