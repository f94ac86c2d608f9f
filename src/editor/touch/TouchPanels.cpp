#include "editor/touch/TouchPanels.h"

#include "accounts/AnalyticsService.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/touch/TouchPanel.h"
#include "editor/kit/Usage.h"
#include "state/EditorState.h"

namespace zelvo {

void registerTouchPanels(PanelRegistry& registry) {
    registry.add(railPanel(
        RightPanelMode::touch, "Touch", {RailGroup::tools, 1, "hand.tap", "Touch"},
        [](const PanelContext& context, QWidget* parent) { return new TouchPanel(context.editor, parent); },
        HeaderSwitch{
            [](EditorState& editor) { return bind::field(editor, records::touch, &TouchVisualizationSettings::isVisible); },
            [](EditorState& editor, bool on) {
                trackUsage(editor, AnalyticsEvent::touchVisibilityToggled, {{"visible", on}});
            }}));
}

}  // namespace zelvo
