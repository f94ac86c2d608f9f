#pragma once
// The frame around the recorded area: four thin yellow panels just outside its edges, above other
// windows, letting the pointer through, so that nothing of the frame is inside what is recorded.
// Thread: main thread.

#include "platform/core/Geometry.h"
#include "state/RecordingOverlays.h"

#include <array>
#include <memory>
#include <vector>

class QWidget;

namespace zelvo {

// The four strips of `thickness` around `area` (top, bottom, left, right), touching it from the
// outside; the top and bottom ones also cover the corners.
std::array<Rect, 4> highlightStrips(const Rect& area, double thickness);

class RegionHighlightPanels final : public RegionHighlightOverlay {
public:
    static constexpr double kThickness = 3;
    static constexpr double kOpacity = 0.85;

    RegionHighlightPanels();
    ~RegionHighlightPanels() override;

    void show(Rect area) override;
    void hide() override;

    // The panels shown now.
    std::vector<QWidget*> panels() const;

private:
    std::vector<std::unique_ptr<QWidget>> panels_;
};

}  // namespace zelvo
