#pragma once
// The built-in arrangements of the screen and camera layers, the layouts panel's "Quick Layouts".
// Plain values, built anew on every read; usable on any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/CursorSettings.h"
#include "model/MaskShape.h"
#include "model/VideoLayer.h"
#include "platform/core/Geometry.h"
#include "platform/core/Uuid.h"

namespace zelvo {

struct StandardLayout {
    // What one kind of layer (camera, or every other source) receives; absent fields stay as they are.
    struct Placement {
        bool isVisible = true;
        std::optional<Point> position;
        std::optional<Size> size;
        std::optional<MaskShape::Kind> mask;
        std::optional<double> cornerRadius;
        std::optional<Point> anchorPoint;
    };

    Uuid id = Uuid::random();  // fresh on every build of the table
    std::string name;          // also the tile's tooltip
    std::string icon;          // symbol design name
    std::string description;
    std::int64_t maxLayers = 0;
    bool hasLargeCamera = false;
    Placement camera;
    Placement other;

    // Rewrites the camera layers with `camera` and every other layer with `other`, in list order;
    // touches no other field (the masks and corner radii of other layers never change).
    void apply(std::vector<VideoLayer>& layers) const;
    // Offered while the editor has at most `maxLayers` layers, and, while the camera cursor is
    // active (the cursor visible and the camera cursor on), only without a large camera.
    bool isOffered(std::size_t layerCount, const CursorSettings& cursor) const;
};

// "Full Screen", "Camera Only", "50 / 50", "70 / 30", "30 / 70", "Pip Small", in that order.
std::vector<StandardLayout> standardLayouts();

}  // namespace zelvo
