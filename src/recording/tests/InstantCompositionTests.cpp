// The Instant movie's frame size and layers from the source's size and the stored preferences.

#include "recording/InstantCompositionBuilder.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

TEST(InstantComposition, RenderWidthFollowsTheSourceAndIsEven) {
    struct Case {
        Size source;
        int width;
    };
    const Case cases[] = {
        {{2560, 1440}, 1920}, {{1440, 900}, 1728}, {{1366, 768}, 1922},
        {{1080, 1920}, 608},  {{1280, 0}, 1920},
    };
    for (const Case& c : cases) EXPECT_EQ(instantRenderWidth(c.source), c.width) << c.source.width;
}

TEST(InstantComposition, CameraLayerTakesTheStoredShapeAndCorner) {
    InstantPreferences prefs;
    prefs.cameraMask = MaskShape(MaskShape::Kind::rectangle);
    const InstantComposition plain = buildInstantComposition(prefs, {1920, 1080}, true);
    EXPECT_EQ(plain.renderSize, (Size{1920, 1080}));
    EXPECT_EQ(plain.fps, 60);
    ASSERT_TRUE(plain.cameraLayer);
    const VideoLayer& camera = *plain.cameraLayer;
    EXPECT_EQ(camera.name, "Camera");
    EXPECT_EQ(camera.source.type, CapturedSourceType::camera);
    EXPECT_DOUBLE_EQ(camera.size.width, 0.10125);
    EXPECT_DOUBLE_EQ(camera.size.height, 0.25);
    EXPECT_EQ(camera.position, (Point{0.155, 0.845}));
    EXPECT_EQ(camera.anchorPoint, (Point{0, 1}));
    EXPECT_DOUBLE_EQ(camera.cornerRadius, 0.45);
    EXPECT_EQ(camera.padding, 0);
    EXPECT_EQ(camera.shadow.radius, 28);

    prefs.cameraCornerRadius = 0.3;
    prefs.cameraPadding = -5;
    prefs.cameraLayout = std::pair{Point{0.8, 0.9}, Size{0.5, 0.2}};
    prefs.cameraMask = MaskShape(MaskShape::Kind::circle);
    prefs.background.contentShadowRadius = 0;
    prefs.containerShadow = false;
    const InstantComposition stored = buildInstantComposition(prefs, {1920, 1080}, true);
    EXPECT_DOUBLE_EQ(stored.cameraLayer->cornerRadius, 0.3);
    EXPECT_EQ(stored.cameraLayer->padding, 0);
    EXPECT_EQ(stored.cameraLayer->position, (Point{0.8, 0.9}));
    EXPECT_DOUBLE_EQ(stored.cameraLayer->size.width, 1080.0 / 1920 * 0.2);  // the stored width is not used
    EXPECT_EQ(stored.screenLayer.shadow.radius, 45);
    EXPECT_FALSE(stored.screenLayer.shadow.isEnabled);

    EXPECT_FALSE(buildInstantComposition(prefs, {1920, 1080}, false).cameraLayer);
}

}  // namespace
}  // namespace zelvo
