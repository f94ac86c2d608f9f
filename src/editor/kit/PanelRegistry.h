#pragma once
// The editor's right-hand panels and layer inspectors, each one descriptor: what the rail, the
// panel host, its header and the inspector tabs need of it. Each panel module registers its own
// descriptors; the shell reads them and knows no panel by name. Main thread.

#include "editor/kit/Binding.h"
#include "platform/core/Uuid.h"
#include "state/RightPanelMode.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

class EditorState;
class WallpaperLoader;
namespace kit {
class MediaChooser;
class ThumbnailLoader;
}  // namespace kit

// The layer inspector's tabs, in order; the titles are "Transform", "Display" and "Mask".
enum class LayerTab { transform, display, mask };
// The inspectors the layer tabs host.
enum class LayerInspector { transform, colorCorrection, effects, mask };

// What panels get besides the editor state; any may be absent (a panel then offers no file choice
// or shows no thumbnails).
struct PanelServices {
    kit::MediaChooser* media = nullptr;
    kit::ThumbnailLoader* thumbnails = nullptr;
    // The application's wallpaper library, listed once; a panel without it lists its own.
    WallpaperLoader* wallpapers = nullptr;
};

struct PanelContext {
    EditorState& editor;
    const PanelServices& services;
    // The layer an inspector edits, taken when it was built: later writes go to this layer
    // whatever is selected by then.
    std::optional<Uuid> layerID;
};

using PanelFactory = std::function<QWidget*(const PanelContext& context, QWidget* parent)>;

// Where a rail button stands: the groups run top to bottom, the layers' own buttons between the
// first two, a divider before the tools; `order` sorts within a group.
enum class RailGroup { beforeLayers, afterLayers, tools };
struct RailEntry {
    RailGroup group = RailGroup::afterLayers;
    int order = 0;
    std::string symbol;  // design name
    std::string label;
};

struct InspectorEntry {
    LayerInspector inspector = LayerInspector::transform;
    LayerTab tab = LayerTab::transform;
    int order = 0;  // within its tab
};

// The header's switch: its field, bound afresh for each editor, and what follows a user's flip
// (usage events, players).
struct HeaderSwitch {
    std::function<Binding<bool>(EditorState& editor)> binding;
    std::function<void(EditorState& editor, bool on)> changed;
};

struct PanelDescriptor {
    // A right-hand panel has a mode (and a rail button); a layer inspector has an inspector entry.
    std::optional<RightPanelMode> mode;
    std::optional<InspectorEntry> inspector;
    std::string title;  // the header's title, and the empty state's
    std::optional<RailEntry> rail;
    HeaderSwitch headerSwitch;  // none without a binding
    // None yet: the host shows its empty state.
    PanelFactory factory;
};

// A right-hand panel with its rail button.
PanelDescriptor railPanel(RightPanelMode mode, std::string title, RailEntry rail, PanelFactory factory = {},
                          HeaderSwitch headerSwitch = {});
// A layer inspector on its tab.
PanelDescriptor layerInspector(InspectorEntry entry, std::string title, PanelFactory factory = {});

class PanelRegistry {
public:
    // Replaces a descriptor of the same mode or inspector. A descriptor with neither, or both, is
    // a programming error and is refused (logged).
    void add(PanelDescriptor descriptor);

    const PanelDescriptor* panel(RightPanelMode mode) const;
    const PanelDescriptor* inspector(LayerInspector inspector) const;
    // The panels with a rail button, in rail order.
    std::vector<const PanelDescriptor*> railPanels() const;
    // A tab's inspectors in order.
    std::vector<const PanelDescriptor*> inspectors(LayerTab tab) const;

    // A new panel, or null without a factory.
    QWidget* make(const PanelDescriptor& descriptor, const PanelContext& context, QWidget* parent) const;
    // Registered panels and inspectors that have no factory yet.
    std::vector<std::string> missing() const;

private:
    std::vector<PanelDescriptor> descriptors_;
};

}  // namespace zelvo
