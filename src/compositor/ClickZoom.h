#pragma once
// Click zoom arithmetic: the timing of one click's zoom, the grouping of clicks into bursts, the
// smoothed cursor focus and the zoom state at a time. Plain functions over plain values; any thread.

#include "model/AnimationSettings.h"
#include "model/CursorEvent.h"
#include "model/CursorSettings.h"
#include "platform/core/Geometry.h"

#include <optional>
#include <span>
#include <vector>

namespace zelvo {

struct ClickZoomTiming {
    double zoomIn = 0;
    double hold = 0;
    double zoomOut = 0;
};

// A click's timing for the screen style; the click's own duration override wins over the setting.
ClickZoomTiming clickZoomTiming(const CursorEvent& click, double settingDuration,
                                AnimationSettings::ScreenAnimationStyle style);
// timestamp + hold + zoom-out (the zoom-in is not added).
double clickZoomEnd(const CursorEvent& click, double settingDuration,
                    AnimationSettings::ScreenAnimationStyle style);

struct ClickZoomBurst {
    CursorEvent first;
    CursorEvent last;
    std::vector<CursorEvent> events;  // every click in time order, first and last included
};

// Clicks at most 0.5 s apart form a group; a group that starts before the previous burst's zoom has
// ended joins that burst. Moves, releases and scrolls are ignored.
std::vector<ClickZoomBurst> buildClickZoomBursts(std::span<const CursorEvent> events, double settingDuration,
                                                 AnimationSettings::ScreenAnimationStyle style);
double burstEnd(const ClickZoomBurst& burst, double settingDuration,
                AnimationSettings::ScreenAnimationStyle style);

// Catmull-Rom through the recorded positions at `time`; `fallback` before the first sample. Samples
// without a position (the (-1, -1) marker) are left out.
Point interpolatedCursorPosition(std::span<const CursorEvent> events, double time, Point fallback);

struct ClickZoomResult {
    double scale = 1;
    Point focus;  // normalised over the captured area, top-left origin
    double cameraScale = 1;
};

std::optional<ClickZoomResult> clickZoomState(std::span<const ClickZoomBurst> bursts,
                                              std::span<const CursorEvent> cursorEvents,
                                              const CursorSettings& cursor,
                                              AnimationSettings::ScreenAnimationStyle style, double time);

// The cubic ease-in-out of the zoom.
double clickZoomEase(double q);

}  // namespace zelvo
