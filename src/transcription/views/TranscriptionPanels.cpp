#include "transcription/views/TranscriptionPanels.h"

#include "editor/kit/PanelRegistry.h"
#include "transcription/views/CaptionsPanel.h"
#include "transcription/views/TranscriptionPanel.h"

namespace zelvo {

void registerTranscriptionPanels(PanelRegistry& registry) {
    registry.add({.mode = RightPanelMode::transcript,
                  .title = "Transcript",
                  .rail = RailEntry{RailGroup::afterLayers, 1, "text.alignleft", "Transcript"},
                  .factory = [](const PanelContext& context, QWidget* parent) -> QWidget* {
                      return new TranscriptionPanel(context.editor, parent);
                  }});
    registry.add({.mode = RightPanelMode::captions,
                  .title = "Captions",
                  .rail = RailEntry{RailGroup::afterLayers, 2, "captions.bubble.fill", "Captions"},
                  .factory = [](const PanelContext& context, QWidget* parent) -> QWidget* {
                      return new CaptionsPanel(context.editor, parent);
                  }});
}

}  // namespace zelvo
