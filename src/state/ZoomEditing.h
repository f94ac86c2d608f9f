#pragma once
// The click zooms of the timeline (the cursor events that are clicks) edited by their start and
// length: the selected zoom, its update kept in time order, the start slider's range held for a
// whole drag, and the reset of its length. Shared by the timeline's zoom lane and the cursor panel.
// Thread: main thread.

#include "model/CursorSettings.h"
#include "model/Timeline.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace zelvo {

class EditorState;

inline constexpr double kMinZoomDuration = 0.2;

// The zoom's own length, else the settings' click-zoom duration.
double zoomDuration(const CursorEvent& event, const CursorSettings& settings);
std::optional<std::size_t> cursorEventIndex(const Timeline& timeline, const Uuid& id);
// A stable sort of the cursor events by time; nothing is written when they are in order already.
void sortCursorEventsByTime(Timeline& timeline);

// The three changes of a zoom: the start at v, 0 for a negative or non-numeric v; the own length at
// v, at least 0.2 (0.2 for a non-numeric v); no own length.
void setZoomStart(CursorEvent& event, double v);
void setZoomLength(CursorEvent& event, double v);
void clearZoomLength(CursorEvent& event);

// A copy of the first cursor event with the selected zoom's id; none without one.
std::optional<CursorEvent> selectedZoom(const EditorState& editor);
// `change` applied to the selected zoom and the list written once (one revision step), the event
// moved to its place in time so the list stays sorted; false, and nothing written, without one.
bool updateSelectedZoom(EditorState& editor, const std::function<void(CursorEvent&)>& change);

// The start slider's upper end for `event`: the largest of the timeline's duration, the zoom's end
// and 0.1.
double zoomStartRangeEnd(const Timeline& timeline, const CursorEvent& event, const CursorSettings& settings);

// One drag of the start or the length slider of the selected zoom: one undo step at its first
// change, the start range taken then and held until the drag ends (so it cannot grow under the
// pointer), and at the end the "Cursor Zoom Timing Edited" event with the value as it ended.
class ZoomTimingDrag {
public:
    enum class Field { start, length };
    explicit ZoomTimingDrag(Field field) : field_(field) {}
    // A value from the slider; the start is kept within the range held for the drag.
    void change(EditorState& editor, double value);
    void end(EditorState& editor);
    bool isDragging() const { return startRangeEnd_.has_value(); }
    // The held range while dragging, else the selected zoom's own (0.1 without a zoom).
    double startRangeEnd(const EditorState& editor) const;
    Field field() const { return field_; }

private:
    Field field_;
    std::optional<double> startRangeEnd_;
};

// Undoably takes the zoom's own length away and sends "Cursor Zoom Duration Reset".
void resetZoomDuration(EditorState& editor, const Uuid& eventID);

}  // namespace zelvo
