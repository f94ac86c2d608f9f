#pragma once
// A named arrangement of the canvas layers that the user saves and applies again. Plain value,
// changed on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Coding.h"
#include "platform/core/Geometry.h"
#include "platform/core/Uuid.h"

namespace zelvo {

struct Layout {
    struct LayerProps {
        Point position;
        Size size;
        double cornerRadius = 0;

        bool operator==(const LayerProps&) const = default;
    };

    Uuid id = Uuid::random();
    std::string name;
    std::unordered_map<Uuid, LayerProps> layerProperties;  // by layer id
    std::optional<Data> thumbnail;
    std::int64_t layerCount = 0;

    bool operator==(const Layout&) const = default;
};

// Both strict: every key is required except "thumbnail".
void encode(Json& out, const Layout::LayerProps& value);
void decode(const Json& in, Layout::LayerProps& value);
void encode(Json& out, const Layout& value);
void decode(const Json& in, Layout& value);

}  // namespace zelvo
