#include "editor/shell/PanelRegistry.h"

namespace zelvo {

PanelRegistry& PanelRegistry::shared() {
    static PanelRegistry registry;
    return registry;
}

void PanelRegistry::registerPanel(RightPanelMode mode, Factory factory) { panels_[mode] = std::move(factory); }

void PanelRegistry::registerInspector(LayerInspector inspector, Factory factory) {
    inspectors_[inspector] = std::move(factory);
}

bool PanelRegistry::hasPanel(RightPanelMode mode) const { return panels_.contains(mode); }

bool PanelRegistry::hasInspector(LayerInspector inspector) const { return inspectors_.contains(inspector); }

QWidget* PanelRegistry::makePanel(RightPanelMode mode, EditorState& editor, QWidget* parent) const {
    const auto found = panels_.find(mode);
    return found == panels_.end() || !found->second ? nullptr : found->second(editor, parent);
}

QWidget* PanelRegistry::makeInspector(LayerInspector inspector, EditorState& editor, QWidget* parent) const {
    const auto found = inspectors_.find(inspector);
    return found == inspectors_.end() || !found->second ? nullptr : found->second(editor, parent);
}

std::vector<RightPanelMode> PanelRegistry::missingPanels() const {
    using M = RightPanelMode;
    std::vector<RightPanelMode> missing;
    for (M mode : {M::layouts, M::camera, M::audio, M::transcript, M::captions, M::keys, M::cursor, M::touch,
                   M::settings})
        if (!hasPanel(mode)) missing.push_back(mode);
    return missing;
}

}  // namespace zelvo
