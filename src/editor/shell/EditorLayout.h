#pragma once
// The editor window's rules that do not depend on widgets: the timeline's height from its content,
// the panel the editor opens on, the right panel's title, and the rail's items in order. Main
// thread (reads the editor state).

#include "model/VideoLayer.h"
#include "state/RightPanelMode.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvo {

class EditorState;
class PanelRegistry;

struct TimelineHeightInputs {
    std::vector<double> trackHeights;
    bool hasCursorEvents = false;
    bool hasTouchGestures = false;
    RightPanelMode mode = RightPanelMode::layouts;
};

inline constexpr double kMinimumTimelineHeight = 140;
inline constexpr double kMaximumTimelineHeight = 400;
inline constexpr int kRightPanelWidth = 296;
inline constexpr int kRailWidth = 58;

// 88 + each track's height + 1 + (74 with cursor events, else 37) + (45 with touch gestures or
// the touch panel open) + 10, within 140 ... 400.
double timelineHeight(const TimelineHeightInputs& inputs);
TimelineHeightInputs timelineHeightInputs(const EditorState& editor);

// Audio when there is no camera layer and at most one other layer; otherwise `current`.
RightPanelMode firstPanelMode(const std::vector<VideoLayer>& layers, RightPanelMode current);

// The header's title: the selected layer's name in the layer mode, else the mode's panel's title,
// else the mode's own title ("Layer" without a selected layer).
std::string rightPanelTitle(const PanelRegistry& registry, RightPanelMode mode, const std::optional<VideoLayer>& selected);
// Where the back button of a layer's inspector goes: Camera for a camera layer, else Layouts.
RightPanelMode backDestination(const VideoLayer& layer);

// One item of the rail, top to bottom.
struct RailItem {
    enum class Kind { mode, layer, divider };
    Kind kind = Kind::mode;
    RightPanelMode mode = RightPanelMode::layouts;  // a mode button's
    std::optional<Uuid> layerID;                    // a layer button's
    std::string symbol;
    std::string label;
};

// The registered panels before the layers, one "Screen" per layer that is not a camera, the panels
// after the layers, a divider, the tools.
std::vector<RailItem> railItems(const PanelRegistry& registry, const std::vector<VideoLayer>& layers);

}  // namespace zelvo
