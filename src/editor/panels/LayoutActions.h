#pragma once
// What the Layouts panel's buttons do to the editor, apart from their widgets: each one whole user
// action with its undo step and usage event, so the panel, its tests and the benchmarks run the
// same code. Main thread.

#include "model/CanvasPreset.h"
#include "model/Layout.h"
#include "model/StandardLayout.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zelvo {

class AppState;
class EditorState;

// The built-in layouts offered for the editor's layers and cursor now, in table order.
std::vector<StandardLayout> offeredStandardLayouts(const EditorState& editor);
// The saved layouts listed now: those saved without a layer count or with the editor's, in order.
std::vector<Layout> offeredSavedLayouts(const EditorState& editor);

// One undo step, then the arrangement with the layer list assigned once (one change notice).
void tapStandardLayout(EditorState& editor, const StandardLayout& layout);
// One undo step, the layout's places for the layers of the same id and "Layout Applied" with its
// name. False, with nothing done, no step and no event, when it matches no layer of the editor.
bool applySavedLayout(EditorState& editor, const Layout& layout);
// The layout's places, then one undo step and a view keyframe of them at the playhead, named after
// the layout: one Undo takes back the keyframe and keeps the arrangement. False, with nothing
// done, when it matches no layer.
bool addLayoutKeyframe(EditorState& editor, const Layout& layout);
// Removes every saved layout with the id, stores the list and sends "Layout Deleted"; no undo.
void deleteSavedLayout(EditorState& editor, const Uuid& id);
// Switches the opening slide on (its text "Zelvo" when empty), moves to the start, clears the
// layer selection and shows the Settings panel, where the slide is edited; no undo step.
void createOpeningSlide(EditorState& editor);

// The canvas sizes offered for the editor now.
std::vector<CanvasPreset> offeredCanvasPresets(const EditorState& editor);
// Sets the export resolution and preset of the entry and sends "Canvas Size Changed"; "Current"
// without a recorded size does nothing.
void chooseCanvasPreset(AppState& app, const CanvasPreset& preset);
// The typed size, fitted, as export resolution with the custom preset, and "Canvas Size Changed"
// for "Custom". A rejected entry changes nothing, sends nothing and returns none.
std::optional<VideoResolution> applyCustomCanvasSize(AppState& app, std::string_view width, std::string_view height);

}  // namespace zelvo
