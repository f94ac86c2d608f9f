#include "recording/InstantCompositionBuilder.h"

#include <cmath>

namespace zelvo {

namespace {

CapturedSource liveSource(CapturedSourceType type, const char* name) {
    CapturedSource source;
    source.type = type;
    source.displayName = name;
    source.nativeSize = {1920, 1080};
    return source;
}

}  // namespace

int instantRenderWidth(Size nativeSize) {
    if (!(nativeSize.height > 0)) return 1920;
    int width = static_cast<int>(std::round(nativeSize.width / nativeSize.height * kInstantRenderHeight));
    if (width % 2 != 0) ++width;
    return width;
}

double cameraShapeFactor(const MaskShape& mask) {
    struct Factor {
        MaskShape::Kind kind;
        double factor;
    };
    static constexpr Factor kFactors[] = {
        {MaskShape::Kind::rectangle, 0.72},
        {MaskShape::Kind::parallelogram, 1.4},
        {MaskShape::Kind::triangle, 1.1},
    };
    for (const auto& f : kFactors)
        if (f.kind == mask.kind) return f.factor;
    return 1;
}

InstantComposition buildInstantComposition(const InstantPreferences& prefs, Size primaryNativeSize,
                                           bool withCamera) {
    const int renderWidth = instantRenderWidth(primaryNativeSize);
    InstantComposition composition;
    composition.background = prefs.background;
    composition.contentPadding = prefs.background.contentPadding;
    composition.contentCornerRadius = prefs.background.contentCornerRadius;
    composition.renderSize = {static_cast<double>(renderWidth), static_cast<double>(kInstantRenderHeight)};
    composition.fps = kInstantFrameRate;

    VideoLayer& screen = composition.screenLayer;
    screen.name = "Screen";
    screen.source = liveSource(CapturedSourceType::screen, "Screen");
    screen.position = {0.5, 0.5};
    screen.anchorPoint = {0.5, 0.5};
    screen.size = {1, 1};
    screen.shadow.isEnabled = prefs.containerShadow;
    screen.shadow.color = {0, 0, 0, 1};
    screen.shadow.opacity = 0.85;
    screen.shadow.radius =
        prefs.background.contentShadowRadius > 0 ? prefs.background.contentShadowRadius : 45;
    screen.shadow.offsetX = 0;
    screen.shadow.offsetY = 6;

    if (withCamera) {
        VideoLayer camera;
        camera.name = "Camera";
        camera.source = liveSource(CapturedSourceType::camera, "Camera");
        camera.anchorPoint = {0, 1};
        camera.position = prefs.cameraLayout ? prefs.cameraLayout->first : Point{0.155, 0.845};
        const double height = prefs.cameraLayout ? prefs.cameraLayout->second.height : 0.25;
        camera.size = {static_cast<double>(kInstantRenderHeight) / renderWidth * height *
                           cameraShapeFactor(prefs.cameraMask),
                       height};
        camera.cornerRadius =
            prefs.cameraCornerRadius && *prefs.cameraCornerRadius > 0 ? *prefs.cameraCornerRadius : 0.45;
        camera.padding = prefs.cameraPadding >= 0 ? prefs.cameraPadding : 0;
        camera.mask = prefs.cameraMask;
        camera.mirrorHorizontally = false;
        camera.shadow.isEnabled = prefs.cameraShadow;
        camera.shadow.color = {0, 0, 0, 1};
        camera.shadow.opacity = 0.85;
        camera.shadow.radius = 28;
        camera.shadow.offsetX = 0;
        camera.shadow.offsetY = 5;
        composition.cameraLayer = std::move(camera);
    }
    return composition;
}

}  // namespace zelvo
