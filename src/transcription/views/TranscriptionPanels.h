#pragma once
// The Transcript and Captions panels' descriptors, registered once by the composition root.
// Main thread.

namespace zelvo {

class PanelRegistry;

void registerTranscriptionPanels(PanelRegistry& registry);

}  // namespace zelvo
