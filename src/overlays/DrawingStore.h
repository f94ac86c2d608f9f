#pragma once
// The strokes of one recording's live drawing: the finished ones in the order they were finished and
// the one being drawn, on the drawing clock (seconds). Strokes that have faded out are passed over for
// good while the clock runs forward, so a long recording's old strokes cost nothing to show or report.
// Thread: main thread (a plain value holder).

#include "model/DrawingStroke.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zelvo::overlays {

using StrokeList = std::shared_ptr<const std::vector<DrawingStroke>>;

struct VisibleStroke {
    const DrawingStroke* stroke;
    double opacity;
    std::size_t index;  // in strokes(); the stroke in progress has index strokes().size()
};

class DrawingStore {
public:
    static constexpr double kStrokeWidth = 3;
    static constexpr double kFadeDuration = 3;
    // Strokes are reported this long after they have faded, so a listener drawing a moment late
    // still sees the end of the fade.
    static constexpr double kReportMargin = 1;

    // Starts a stroke at `position` (normalised to the drawn-on area) at drawing-clock `time`; an
    // unfinished stroke is dropped.
    void begin(Point position, double time, DrawingPalette palette);
    // Adds a point coloured by the palette chosen now; false without a stroke in progress.
    bool extend(Point position, double time, DrawingPalette palette);
    // Ends the stroke in progress with a copy of its last point; false when there was none.
    bool finish(double time);
    void dropCurrent() {
        current_.reset();
        ++currentRevision_;
    }
    // Empties the store (the stroke in progress is dropped) and returns the finished strokes.
    std::vector<DrawingStroke> take();

    const std::vector<DrawingStroke>& strokes() const { return strokes_; }
    const std::optional<DrawingStroke>& current() const { return current_; }
    // Changes whenever the stroke in progress does.
    std::uint64_t currentRevision() const { return currentRevision_; }

    // What shows at `time`: each finished stroke whose opacity is above 0.01, in order, then the
    // stroke in progress at opacity 1.
    std::vector<VisibleStroke> visibleStrokes(double time);
    // The finished strokes that a listener still needs at `time`, then the stroke in progress, as one
    // list shared with the listeners: it is made anew only when a stroke joins or leaves it or the
    // stroke in progress changes, so a refresh that changes nothing hands over the same list. A list
    // never changes while a listener holds it; one they have all let go of is used again, so that a
    // pointer move copies only the stroke being drawn.
    const StrokeList& reported(double time);
    std::vector<DrawingStroke> reportedStrokes(double time) { return *reported(time); }
    // The index of the first finished stroke that may still be shown or reported at `time`.
    std::size_t firstLiveIndex(double time);

private:
    DrawingEvent makeEvent(Point position, double time, DrawingEvent::EventType type, DrawingPalette palette) const;

    std::vector<DrawingStroke> strokes_;
    std::optional<DrawingStroke> current_;
    std::size_t firstLive_ = 0;
    double liveSince_ = -1e300;

    // A list handed over: copies of the finished strokes at `indices`, then the stroke in progress as
    // it was at `current` when `hasCurrent`.
    struct Report {
        std::shared_ptr<std::vector<DrawingStroke>> list;
        std::vector<std::size_t> indices;
        std::uint64_t current = ~std::uint64_t(0);
        bool hasCurrent = false;
    };
    // Made anew from the store, or `spare_` brought up to date when no listener holds it any more.
    Report nextReport(std::vector<std::size_t> indices);

    Report reported_, spare_;  // the list handed over last, and the one before it
    StrokeList handed_;
    std::uint64_t currentRevision_ = 0;
};

}  // namespace zelvo::overlays
