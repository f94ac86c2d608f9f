#include "editor/inspectors/InspectorPanels.h"

#include "accounts/AnalyticsService.h"
#include "editor/kit/PanelRegistry.h"
#include "state/EditorState.h"

namespace zelvo {

void registerInspectorPanels(PanelRegistry& registry) {
    registry.add({.mode = RightPanelMode::camera,
                  .title = "Camera",
                  .rail = RailEntry{RailGroup::beforeLayers, 1, "camera.fill", "Camera"}});
    registry.add({.mode = RightPanelMode::cursor,
                  .title = "Cursor",
                  .rail = RailEntry{RailGroup::tools, 0, "cursorarrow.motionlines", "Cursor"},
                  .headerSwitch = {
                      .binding = [](EditorState& editor) {
                          return bind::field(editor, records::cursor, &CursorSettings::isVisible);
                      },
                      .changed =
                          [](EditorState& editor, bool on) {
                              if (AnalyticsService* analytics = editor.services().analytics)
                                  analytics->track(AnalyticsEvent::cursorVisibilityToggled, {{"visible", on}});
                          },
                  }});
    registry.add({.inspector = InspectorEntry{LayerInspector::transform, LayerTab::transform, 0}, .title = "Transform"});
    registry.add({.inspector = InspectorEntry{LayerInspector::colorCorrection, LayerTab::display, 0},
                  .title = "Color Correction"});
    registry.add({.inspector = InspectorEntry{LayerInspector::effects, LayerTab::display, 1}, .title = "Effects"});
    registry.add({.inspector = InspectorEntry{LayerInspector::mask, LayerTab::mask, 0}, .title = "Mask"});
}

}  // namespace zelvo
