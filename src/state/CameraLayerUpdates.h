#pragma once
// The camera panel's write path: every change goes to the first camera layer of the editor, is
// published as one change of the layers, and the camera look (mask, corner radius, padding) is
// then stored as the preference for later recordings. Thread: main thread.

#include <functional>

#include "model/VideoLayer.h"

namespace zelvo {

class EditorState;

// One change of the camera layer, made in place (the functions of model/CameraChanges.h).
using CameraChange = std::function<void(VideoLayer&)>;

// Whether the change takes an undo step of its own; a drag takes one when it starts and writes
// its ticks without.
enum class UndoStep { none, record };

// The first layer whose source is a camera; valid until the layers next change.
const VideoLayer* cameraLayer(const EditorState& editor);

// Applies `change` to the camera layer and publishes the layers once, then stores the camera look
// unless preference writing is suppressed. Without a camera layer nothing changes, nothing is
// stored, no undo step is taken, and the answer is false.
bool updateCamera(EditorState& editor, const CameraChange& change, UndoStep undo = UndoStep::none);

}  // namespace zelvo
