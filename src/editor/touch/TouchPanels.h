#pragma once
// The Touch panel's descriptor, registered once by the composition root. Main thread.

namespace zelvo {

class PanelRegistry;

void registerTouchPanels(PanelRegistry& registry);

}  // namespace zelvo
