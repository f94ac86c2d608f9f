#include "editor/inspectors/InspectorPanels.h"

#include "accounts/AnalyticsService.h"
#include "editor/inspectors/CameraPanel.h"
#include "editor/kit/PanelRegistry.h"
#include "state/EditorState.h"

namespace zelvo {

void registerInspectorPanels(PanelRegistry& registry) {
    registry.add(railPanel(RightPanelMode::camera, "Camera", {RailGroup::beforeLayers, 1, "camera.fill", "Camera"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               return new CameraPanel(context.editor, parent);
                           }));
    registry.add(railPanel(
        RightPanelMode::cursor, "Cursor", {RailGroup::tools, 0, "cursorarrow.motionlines", "Cursor"}, {},
        HeaderSwitch{[](EditorState& editor) { return bind::field(editor, records::cursor, &CursorSettings::isVisible); },
                     [](EditorState& editor, bool on) {
                         if (AnalyticsService* analytics = editor.services().analytics)
                             analytics->track(AnalyticsEvent::cursorVisibilityToggled, {{"visible", on}});
                     }}));
    registry.add(layerInspector({LayerInspector::transform, LayerTab::transform, 0}, "Transform"));
    registry.add(layerInspector({LayerInspector::colorCorrection, LayerTab::display, 0}, "Color Correction"));
    registry.add(layerInspector({LayerInspector::effects, LayerTab::display, 1}, "Effects"));
    registry.add(layerInspector({LayerInspector::mask, LayerTab::mask, 0}, "Mask"));
}

}  // namespace zelvo
