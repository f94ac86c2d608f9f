#pragma once
// A camera layer to place, and checks of where it went, for the camera placement tests.

#include <gtest/gtest.h>

#include <string>

#include "model/VideoLayer.h"

namespace zelvo::testing {

inline constexpr double kPlacementTolerance = 1e-9;

inline VideoLayer cameraLayer(Size size, Point position, Point anchor, MaskShape mask = {}) {
    VideoLayer l;
    l.source.type = CapturedSourceType::camera;
    l.size = size;
    l.position = position;
    l.anchorPoint = anchor;
    l.mask = std::move(mask);
    return l;
}

inline void expectAt(const VideoLayer& l, Point p, const std::string& what) {
    EXPECT_NEAR(l.position.x, p.x, kPlacementTolerance) << what;
    EXPECT_NEAR(l.position.y, p.y, kPlacementTolerance) << what;
}

inline void expectGeometry(const VideoLayer& l, Size size, Point position, const std::string& what) {
    EXPECT_NEAR(l.size.width, size.width, kPlacementTolerance) << what;
    EXPECT_NEAR(l.size.height, size.height, kPlacementTolerance) << what;
    expectAt(l, position, what);
}

}  // namespace zelvo::testing
