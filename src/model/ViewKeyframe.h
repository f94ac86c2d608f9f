#pragma once
// A named, timed snapshot of the canvas layers' arrangement. Plain value, changed on the main thread.

#include <string>
#include <unordered_map>

#include "model/MaskShape.h"
#include "platform/core/Geometry.h"
#include "platform/core/Uuid.h"

namespace zelvo {

struct ViewKeyframe {
    // Same cases and raw values as the layer animations' easing, but a type of its own.
    enum class ViewEasing { linear, easeIn, easeOut, easeInOut, spring };

    struct LayerState {
        Point position;
        Size size;
        double cornerRadius = 0;
        bool isVisible = true;
        double opacity = 1;
        MaskShape mask;

        bool operator==(const LayerState&) const = default;
    };

    Uuid id = Uuid::random();
    double time = 0;  // timeline seconds
    std::string name;
    std::unordered_map<Uuid, LayerState> layerStates;  // by layer id
    double transitionDuration = 0;
    ViewEasing easing = ViewEasing::easeInOut;

    bool operator==(const ViewKeyframe&) const = default;
};

const EnumTable<ViewKeyframe::ViewEasing>& enumTable(ViewKeyframe::ViewEasing);

// Both strict: every key is required.
void encode(Json& out, const ViewKeyframe::LayerState& value);
void decode(const Json& in, ViewKeyframe::LayerState& value);
void encode(Json& out, const ViewKeyframe& value);
void decode(const Json& in, ViewKeyframe& value);

}  // namespace zelvo
