#pragma once
// An undone or redone step puts back the stored preference its edit had changed: the background,
// the cursor, the touch style and the camera's shape are stored as the user's preferred look on
// every edit, and the history brings back only the project's copy. A stored value is replaced only
// while it still holds what the step replaced, so a preference set by other projects stays.
// Main thread.

namespace zelvo {

class EditorState;

namespace kit {

// Once per editor state; later calls do nothing.
void followUndoInPreferences(EditorState& editor);

}  // namespace kit
}  // namespace zelvo
