#include "editor/shell/EditorLayout.h"

#include "editor/kit/PanelRegistry.h"
#include "model/Coding.h"
#include "state/EditorState.h"

#include <algorithm>

namespace zelvo {

double timelineHeight(const TimelineHeightInputs& inputs) {
    double height = 88;
    for (double track : inputs.trackHeights) height += track + 1;
    height += inputs.hasCursorEvents ? 74 : 37;
    if (inputs.hasTouchGestures || inputs.mode == RightPanelMode::touch) height += 45;
    height += 10;
    return std::clamp(height, kMinimumTimelineHeight, kMaximumTimelineHeight);
}

TimelineHeightInputs timelineHeightInputs(const EditorState& editor) {
    TimelineHeightInputs inputs;
    const Timeline& timeline = editor.timeline();
    for (const Track& track : timeline.tracks()) inputs.trackHeights.push_back(track.height);
    inputs.hasCursorEvents = !timeline.cursorEvents().empty();
    inputs.hasTouchGestures = !timeline.touchGestures().empty();
    inputs.mode = editor.rightPanelMode();
    return inputs;
}

RightPanelMode firstPanelMode(const std::vector<VideoLayer>& layers, RightPanelMode current) {
    const auto isCamera = [](const VideoLayer& layer) { return layer.source.type == CapturedSourceType::camera; };
    const bool hasCamera = std::any_of(layers.begin(), layers.end(), isCamera);
    const auto others = std::count_if(layers.begin(), layers.end(), [&](const VideoLayer& l) { return !isCamera(l); });
    return !hasCamera && others < 2 ? RightPanelMode::audio : current;
}

std::string rightPanelTitle(const PanelRegistry& registry, RightPanelMode mode, const std::optional<VideoLayer>& selected) {
    if (mode == RightPanelMode::layer && selected) return selected->name;
    if (const PanelDescriptor* panel = registry.panel(mode); panel != nullptr && !panel->title.empty()) return panel->title;
    return std::string(rawValue(mode));
}

RightPanelMode backDestination(const VideoLayer& layer) {
    return layer.source.type == CapturedSourceType::camera ? RightPanelMode::camera : RightPanelMode::layouts;
}

std::vector<RailItem> railItems(const PanelRegistry& registry, const std::vector<VideoLayer>& layers) {
    using K = RailItem::Kind;
    std::vector<RailItem> items;
    std::optional<RailGroup> group;
    const auto enter = [&](RailGroup next) {
        if (group && *group >= next) return;
        const bool layersNext = (!group || *group < RailGroup::afterLayers) && next >= RailGroup::afterLayers;
        if (layersNext)
            for (const VideoLayer& layer : layers)
                if (layer.source.type != CapturedSourceType::camera)
                    items.push_back({K::layer, RightPanelMode::layer, layer.id, "display", "Screen"});
        if (next == RailGroup::tools) items.push_back({K::divider, RightPanelMode::layouts, {}, "", ""});
        group = next;
    };
    for (const PanelDescriptor* panel : registry.railPanels()) {
        enter(panel->rail->group);
        items.push_back({K::mode, *panel->mode, {}, panel->rail->symbol, panel->rail->label});
    }
    enter(RailGroup::afterLayers);
    return items;
}

}  // namespace zelvo
