#pragma once
// The export's snapshot of the open project, taken from the editor state when an export starts.
// Main thread.

#include "export/ExportSnapshot.h"

namespace zelvo {

class BundleResources;
class EditorState;

// The editor's document with the canvas height, the installed closing clip and the stored content
// kind. Later edits never reach the copy.
ExportSnapshot exportSnapshot(const EditorState& editor, const BundleResources& resources);

}  // namespace zelvo
