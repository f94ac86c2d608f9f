#include "editor/touch/TouchPanels.h"

#include "accounts/AnalyticsService.h"
#include "editor/kit/PanelRegistry.h"
#include "state/EditorState.h"

namespace zelvo {

void registerTouchPanels(PanelRegistry& registry) {
    registry.add({.mode = RightPanelMode::touch,
                  .title = "Touch",
                  .rail = RailEntry{RailGroup::tools, 1, "hand.tap", "Touch"},
                  .headerSwitch = {
                      .binding = [](EditorState& editor) {
                          return bind::field(editor, records::touch, &TouchVisualizationSettings::isVisible);
                      },
                      .changed =
                          [](EditorState& editor, bool on) {
                              if (AnalyticsService* analytics = editor.services().analytics)
                                  analytics->track(AnalyticsEvent::touchVisibilityToggled, {{"visible", on}});
                          },
                  }});
}

}  // namespace zelvo
