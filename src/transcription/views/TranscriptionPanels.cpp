#include "transcription/views/TranscriptionPanels.h"

#include "editor/kit/PanelRegistry.h"
#include "transcription/views/CaptionsPanel.h"
#include "transcription/views/TranscriptionPanel.h"

namespace zelvo {

void registerTranscriptionPanels(PanelRegistry& registry) {
    registry.add(railPanel(RightPanelMode::transcript, "Transcript",
                           {RailGroup::afterLayers, 1, "text.alignleft", "Transcript"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               return new TranscriptionPanel(context.editor, parent);
                           }));
    registry.add(railPanel(RightPanelMode::captions, "Captions",
                           {RailGroup::afterLayers, 2, "captions.bubble.fill", "Captions"},
                           [](const PanelContext& context, QWidget* parent) -> QWidget* {
                               return new CaptionsPanel(context.editor, parent);
                           }));
}

}  // namespace zelvo
