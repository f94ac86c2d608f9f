#pragma once
// The one place where the editor's right-hand panels come from: each panel registers a factory
// under its rail item (the right-panel mode), and the layer inspector's tabs register theirs under
// the tab. The right-panel host asks here each time a panel comes back; a mode without a factory
// shows the host's empty state. Main thread.

#include "state/RightPanelMode.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <vector>

namespace zelvo {

class EditorState;

// The layer inspector's tabs, in order; the titles are "Transform", "Display" and "Mask".
enum class LayerTab { transform, display, mask };

// The inspectors a layer tab hosts, in order: Transform; colour correction then effects; Mask.
enum class LayerInspector { transform, colorCorrection, effects, mask };

class PanelRegistry {
public:
    using Factory = std::function<QWidget*(EditorState& editor, QWidget* parent)>;

    // The registry the program's panels fill at start-up.
    static PanelRegistry& shared();

    void registerPanel(RightPanelMode mode, Factory factory);
    void registerInspector(LayerInspector inspector, Factory factory);
    bool hasPanel(RightPanelMode mode) const;
    bool hasInspector(LayerInspector inspector) const;
    // A new panel, or null when none is registered.
    QWidget* makePanel(RightPanelMode mode, EditorState& editor, QWidget* parent) const;
    QWidget* makeInspector(LayerInspector inspector, EditorState& editor, QWidget* parent) const;
    // The modes without a panel, in rail order; the layer mode is the host's own.
    std::vector<RightPanelMode> missingPanels() const;

private:
    std::map<RightPanelMode, Factory> panels_;
    std::map<LayerInspector, Factory> inspectors_;
};

}  // namespace zelvo
