#pragma once
// The layer, camera and cursor inspectors' descriptors, registered once by the composition root.
// Main thread.

namespace zelvo {

class PanelRegistry;

void registerInspectorPanels(PanelRegistry& registry);

}  // namespace zelvo
