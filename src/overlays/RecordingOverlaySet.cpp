#include "overlays/RecordingOverlaySet.h"

namespace zelvo::overlays {

RecordingOverlaySet::RecordingOverlaySet(UserDefaults& defaults, DrawingOverlayOptions drawing)
    : cameraBubble_(defaults), drawing_(std::move(drawing)) {}

void RecordingOverlaySet::hideAll() {
    countdown_.hide();
    cameraBubble_.hide();
    drawing_.hide();
}

}  // namespace zelvo::overlays
