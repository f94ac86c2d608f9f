#pragma once
// The edits of the timeline's three lanes: zoom clicks (the cursor events that are clicks), touch
// gestures and view keyframes. Each works on the live editor state; the drags take one undo step at
// their first change so that Undo never silently takes a lane edit back with an older one.
// Thread: main thread.

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "model/CursorSettings.h"
#include "model/Timeline.h"
#include "model/ViewKeyframe.h"
#include "state/ZoomEditing.h"

namespace zelvo {
class EditorState;
}

namespace zelvo::editor {

// ---- zoom clicks --------------------------------------------------------------------------------

using zelvo::cursorEventIndex;
using zelvo::kMinZoomDuration;
using zelvo::resetZoomDuration;
using zelvo::zoomDuration;

// The indices of the click events in the timeline's cursor events, rebuilt only when the list's
// revision changes (never per pointer move).
class ClickIndex {
public:
    const std::vector<std::size_t>& clicks(const Timeline& timeline);

private:
    const Timeline* timeline_ = nullptr;
    std::int64_t revision_ = -1;
    std::vector<std::size_t> clicks_;
};

// Inside some click's zoom span, both ends included.
bool isOverExistingRegion(const std::vector<CursorEvent>& events, const std::vector<std::size_t>& clicks,
                          const CursorSettings& settings, double time);
// Adds a left click at the centre at `time`, keeps the list in time order and selects it.
Uuid addZoomEvent(EditorState& editor, double time);
// The clicks whose time lies in [from, to].
std::set<Uuid> clicksBetween(const std::vector<CursorEvent>& events, const std::vector<std::size_t>& clicks,
                             double from, double to);
void deleteZoomEvents(EditorState& editor, const std::set<Uuid>& ids);

// A drag of a zoom region's start or end handle, from the click as it was at the first change.
class ZoomHandleDrag {
public:
    enum class Handle { start, end };
    ZoomHandleDrag(Uuid eventID, Handle handle) : eventID_(eventID), handle_(handle) {}
    bool change(EditorState& editor, double translation, double pixelsPerSecond);
    // The zoom duration as it ended; the list is put back in time order after a start drag.
    std::optional<double> end(EditorState& editor);
    Handle handle() const { return handle_; }
    const Uuid& eventID() const { return eventID_; }

private:
    Uuid eventID_;
    Handle handle_;
    std::optional<double> snapTimestamp_;
    std::optional<double> snapDuration_;
};

void deleteZoomEvent(EditorState& editor, const Uuid& eventID);

// ---- touch gestures -----------------------------------------------------------------------------

inline constexpr double kMinGestureDuration = kMinTouchGestureDuration;

// A gesture made with the model's defaults at the playhead, kept inside the timeline.
Uuid addTouchGesture(EditorState& editor, TouchGestureKind kind);

// A move or an edge drag of one gesture.
class GestureDrag {
public:
    enum class Kind { move, left, right };
    GestureDrag(Uuid gestureID, Kind kind) : gestureID_(gestureID), kind_(kind) {}
    bool change(EditorState& editor, double translation, double pixelsPerSecond);
    void end() {
        snapStart_.reset();
        snapDuration_.reset();
        began_ = false;
    }
    Kind kind() const { return kind_; }
    const Uuid& gestureID() const { return gestureID_; }

private:
    Uuid gestureID_;
    Kind kind_;
    std::optional<double> snapStart_;
    std::optional<double> snapDuration_;
    bool began_ = false;
};

void changeGestureKind(EditorState& editor, const Uuid& gestureID, TouchGestureKind kind);
void deleteGesture(EditorState& editor, const Uuid& gestureID);

// ---- view keyframes -----------------------------------------------------------------------------

std::string_view easingTitle(ViewKeyframe::ViewEasing easing);
std::string_view easingBadge(ViewKeyframe::ViewEasing easing);
inline constexpr ViewKeyframe::ViewEasing kEasings[] = {
    ViewKeyframe::ViewEasing::linear, ViewKeyframe::ViewEasing::easeIn, ViewKeyframe::ViewEasing::easeOut,
    ViewKeyframe::ViewEasing::easeInOut, ViewKeyframe::ViewEasing::spring};

// In force at the playhead: from its time up to the next keyframe's time (the end for the last).
bool isKeyframeActive(const std::vector<ViewKeyframe>& sorted, std::size_t index, double playhead,
                      double duration);
// Adds a keyframe named "View" at the playhead, undoably.
void addKeyframeAtPlayhead(EditorState& editor);
// Moves the keyframe to `time` clamped to the timeline and keeps the list in time order.
void moveKeyframe(EditorState& editor, const Uuid& id, double time);
void setKeyframeEasing(EditorState& editor, const Uuid& id, ViewKeyframe::ViewEasing easing);
void deleteKeyframe(EditorState& editor, const Uuid& id);

}  // namespace zelvo::editor
