#pragma once
// The descriptors of the Layouts, Audio, Keys and Settings panels, registered once by the
// composition root. Main thread.

namespace zelvo {

class PanelRegistry;

void registerEditorPanels(PanelRegistry& registry);

}  // namespace zelvo
