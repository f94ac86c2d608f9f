#include "editor/inspectors/InspectorPanels.h"

#include "accounts/AnalyticsService.h"
#include "editor/inspectors/CameraPanel.h"
#include "editor/inspectors/ColorCorrectionView.h"
#include "editor/inspectors/CursorPanel.h"
#include "editor/inspectors/EffectsInspectorView.h"
#include "editor/inspectors/MaskInspectorView.h"
#include "editor/inspectors/TransformInspectorView.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/kit/Usage.h"
#include "state/EditorState.h"

#include <type_traits>

namespace zelvo {
namespace {

// A layer inspector of the inspected layer; an empty page without one.
template <class View>
PanelFactory layerView() {
    return [](const PanelContext& c, QWidget* parent) -> QWidget* {
        if (!c.layerID) return new QWidget(parent);
        if constexpr (std::is_constructible_v<View, EditorState&, const PanelServices&, const Uuid&, QWidget*>)
            return new View(c.editor, c.services, *c.layerID, parent);
        else
            return new View(c.editor, *c.layerID, parent);
    };
}

}  // namespace

void registerInspectorPanels(PanelRegistry& registry) {
    registry.add(railPanel(RightPanelMode::camera, "Camera", {RailGroup::beforeLayers, 1, "camera.fill", "Camera"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               return new CameraPanel(context.editor, parent);
                           }));
    registry.add(railPanel(
        RightPanelMode::cursor, "Cursor", {RailGroup::tools, 0, "cursorarrow.motionlines", "Cursor"},
        [](const PanelContext& context, QWidget* parent) -> QWidget* {
            return new CursorPanel(context.editor, context.services, parent);
        },
        HeaderSwitch{[](EditorState& editor) { return bind::field(editor, records::cursor, &CursorSettings::isVisible); },
                     [](EditorState& editor, bool on) {
                         trackUsage(editor, AnalyticsEvent::cursorVisibilityToggled, {{"visible", on}});
                     }}));
    registry.add(layerInspector({LayerInspector::transform, LayerTab::transform, 0}, "Transform",
                                layerView<TransformInspectorView>()));
    registry.add(layerInspector({LayerInspector::colorCorrection, LayerTab::display, 0}, "Color Correction",
                                layerView<ColorCorrectionView>()));
    registry.add(layerInspector({LayerInspector::effects, LayerTab::display, 1}, "Effects",
                                layerView<EffectsInspectorView>()));
    registry.add(layerInspector({LayerInspector::mask, LayerTab::mask, 0}, "Mask", layerView<MaskInspectorView>()));
}

}  // namespace zelvo
