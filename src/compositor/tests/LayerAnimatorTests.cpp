#include "compositor/LayerAnimator.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

using Type = LayerAnimation::AnimationType;

TEST(LayerAnimations, TypesAtHalfWay) {
    struct Case {
        Type type;
        double scale;
        Point offset;
        double rotation;
    } cases[] = {{Type::fade, 1, {0, 0}, 0},        {Type::slideLeft, 1, {-100, 0}, 0},
                 {Type::slideDown, 1, {0, 100}, 0}, {Type::scale, 0.65, {0, 0}, 0},
                 {Type::rotate, 1, {0, 0}, 45},     {Type::tilt, 1, {0, 0}, 7.5}};
    for (const auto& c : cases) {
        const auto s = layerAnimationAt(c.type, 0.5);
        EXPECT_DOUBLE_EQ(s.opacity, 0.5);
        EXPECT_DOUBLE_EQ(s.scale, c.scale);
        EXPECT_EQ(s.offset, c.offset);
        EXPECT_DOUBLE_EQ(s.rotation, c.rotation);
    }
}

TEST(LayerAnimations, EntranceAndExitTimes) {
    VideoLayer layer;
    layer.trimStart = 1;
    layer.entranceAnimation = {true, Type::fade, 2, 0.5, LayerAnimation::EasingType::linear};
    layer.exitAnimation = {true, Type::fade, 1, 0, LayerAnimation::EasingType::linear};
    EXPECT_DOUBLE_EQ(layerAnimationState(layer, 1.4, 10).opacity, 0);
    EXPECT_DOUBLE_EQ(layerAnimationState(layer, 2.5, 10).opacity, 0.5);
    EXPECT_TRUE(layerAnimationState(layer, 5, 10).isIdentity());
    EXPECT_DOUBLE_EQ(layerAnimationState(layer, 9.5, 10).opacity, 0.5);  // ends with the timeline
    layer.trimEnd = 8;
    EXPECT_DOUBLE_EQ(layerAnimationState(layer, 8, 10).opacity, 0);
}

}  // namespace
}  // namespace zelvo
