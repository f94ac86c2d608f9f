#pragma once
// A named arrangement of the canvas layers that the user saves and applies again. Plain value,
// changed on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/CapturedSource.h"
#include "model/Coding.h"
#include "model/VideoLayer.h"
#include "platform/core/Geometry.h"
#include "platform/core/Uuid.h"

namespace zelvo {

struct Layout {
    struct LayerProps {
        LayerProps() = default;
        LayerProps(Point position_, Size size_, double cornerRadius_,
                   std::optional<CapturedSourceType> sourceType_ = {}, std::optional<std::int64_t> order_ = {})
            : position(position_), size(size_), cornerRadius(cornerRadius_), sourceType(sourceType_), order(order_) {}

        Point position;
        Size size;
        double cornerRadius = 0;
        // The saved layer's source kind and place in the layer list, which let the layout find its
        // layers again in a later recording, whose layers have new ids. Absent in older layouts.
        std::optional<CapturedSourceType> sourceType;
        std::optional<std::int64_t> order;

        bool operator==(const LayerProps&) const = default;
    };

    Uuid id = Uuid::random();
    std::string name;
    std::unordered_map<Uuid, LayerProps> layerProperties;  // by layer id
    std::optional<Data> thumbnail;
    std::int64_t layerCount = 0;

    bool operator==(const Layout&) const = default;
};

// The arrangement of `layers` as they stand, under `name`.
Layout captureLayout(std::string name, const std::vector<VideoLayer>& layers);

// Moves, resizes and rounds the layers the layout knows. A layer takes the entry saved under its id;
// the layers no entry names take in list order the entries no layer took, saved for layers of the
// same kind (camera, or any other source), in their saved order; so a layout saved from an earlier
// recording, whose layers had other ids, still arranges this one. Returns how many layers it placed.
std::size_t arrangeLayers(const Layout& layout, std::vector<VideoLayer>& layers);

// Both strict: every key is required except "thumbnail", "sourceType" and "order".
void encode(Json& out, const Layout::LayerProps& value);
void decode(const Json& in, Layout::LayerProps& value);
void encode(Json& out, const Layout& value);
void decode(const Json& in, Layout& value);

}  // namespace zelvo
