#include "state/CameraLayerUpdates.h"

#include "model/CameraPlacement.h"
#include "state/EditorState.h"

namespace zelvo {

const VideoLayer* cameraLayer(const EditorState& editor) { return firstCameraLayer(editor.layers()); }

bool updateCamera(EditorState& editor, const CameraChange& change, UndoStep undo) {
    const VideoLayer* camera = cameraLayer(editor);
    if (!camera) return false;
    const auto index = static_cast<std::size_t>(camera - editor.layers().data());
    if (undo == UndoStep::record) editor.pushUndo();
    auto layers = editor.layers();
    change(layers[index]);
    editor.setLayers(std::move(layers));
    // Applying a project or a style preset must not become the user's look for new recordings.
    if (editor.suppressPreferencePersistence() || index >= editor.layers().size()) return true;
    const VideoLayer& changed = editor.layers()[index];
    editor.preferences().persistCameraPreferences(changed.mask, changed.cornerRadius, changed.padding);
    return true;
}

}  // namespace zelvo
