#include "editor/touch/TouchPanels.h"

#include "accounts/AnalyticsService.h"
#include "editor/kit/PanelRegistry.h"
#include "state/EditorState.h"

namespace zelvo {

void registerTouchPanels(PanelRegistry& registry) {
    registry.add(railPanel(
        RightPanelMode::touch, "Touch", {RailGroup::tools, 1, "hand.tap", "Touch"}, {},
        HeaderSwitch{
            [](EditorState& editor) { return bind::field(editor, records::touch, &TouchVisualizationSettings::isVisible); },
            [](EditorState& editor, bool on) {
                if (AnalyticsService* analytics = editor.services().analytics)
                    analytics->track(AnalyticsEvent::touchVisibilityToggled, {{"visible", on}});
            }}));
}

}  // namespace zelvo
