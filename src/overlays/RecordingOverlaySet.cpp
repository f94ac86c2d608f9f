#include "overlays/RecordingOverlaySet.h"

namespace zelvo::overlays {

RecordingOverlaySet::RecordingOverlaySet(UserDefaults& defaults, RecordingOverlayOptions options)
    : defaults_(defaults), options_(std::move(options)), cameraBubble_(defaults), drawing_(options_.drawing) {}

void RecordingOverlaySet::showWindowPicker(std::vector<WindowInfo> windows, WindowPickerOverlay::Completion done) {
    // The picker owns itself once shown and goes after its answer.
    auto* picker = new WindowPickerOverlay(options_.windowStack ? options_.windowStack() : nullptr);
    picker->show(std::move(windows), std::move(done));
}

void RecordingOverlaySet::showRegionSelector(RegionSelectorOverlay::Completion done) {
    auto* selector = new RegionSelectorOverlay(defaults_, options_.regionSelector);
    selector->show(std::move(done));
}

void RecordingOverlaySet::hideAll() {
    countdown_.hide();
    cameraBubble_.hide();
    drawing_.hide();
    if (WindowPickerOverlay* picker = WindowPickerOverlay::active()) picker->cancel();
    if (RegionSelectorOverlay* selector = RegionSelectorOverlay::active()) selector->cancel();
}

}  // namespace zelvo::overlays
