#include "editor/shell/EditorLayout.h"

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

std::string rightPanelTitle(RightPanelMode mode, const std::optional<VideoLayer>& selected) {
    if (mode == RightPanelMode::layer && selected) return selected->name;
    if (mode == RightPanelMode::audio) return "Microphone";
    return std::string(rawValue(mode));
}

RightPanelMode backDestination(const VideoLayer& layer) {
    return layer.source.type == CapturedSourceType::camera ? RightPanelMode::camera : RightPanelMode::layouts;
}

std::vector<RailItem> railItems(const std::vector<VideoLayer>& layers) {
    using K = RailItem::Kind;
    using M = RightPanelMode;
    std::vector<RailItem> items{
        {K::mode, M::layouts, {}, "rectangle.3.group.fill", "Layouts"},
        {K::mode, M::camera, {}, "camera.fill", "Camera"},
    };
    for (const VideoLayer& layer : layers)
        if (layer.source.type != CapturedSourceType::camera)
            items.push_back({K::layer, M::layer, layer.id, "display", "Screen"});
    for (RailItem item : std::initializer_list<RailItem>{
             {K::mode, M::audio, {}, "speaker.wave.2.fill", "Audio"},
             {K::mode, M::transcript, {}, "text.alignleft", "Transcript"},
             {K::mode, M::captions, {}, "captions.bubble.fill", "Captions"},
             {K::mode, M::keys, {}, "keyboard.fill", "Keys"},
             {K::divider, M::layouts, {}, "", ""},
             {K::mode, M::cursor, {}, "cursorarrow.motionlines", "Cursor"},
             {K::mode, M::touch, {}, "hand.tap", "Touch"},
             {K::mode, M::settings, {}, "gearshape", "Settings"},
         })
        items.push_back(std::move(item));
    return items;
}

}  // namespace zelvo
