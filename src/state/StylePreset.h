#pragma once
// A portable style: what a style-preset package carries. The package files read and write it; the
// editor applies it and stores it as the user's defaults. Plain value.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/AnimationSettings.h"
#include "model/BackgroundSettings.h"
#include "model/CloserSettings.h"
#include "model/CursorSettings.h"
#include "model/LayerLook.h"
#include "model/LogoOverlay.h"
#include "platform/core/Geometry.h"

namespace zelvo {

struct StylePreset {
    std::string name;
    BackgroundSettings background;
    CursorSettings cursorSettings;
    AnimationSettings animationSettings;
    std::optional<LogoOverlay> logoOverlay;
    std::vector<LogoVariantSet> logoSets;
    CloserSettings closerSettings;
    std::optional<LayerLook> cameraLook;
    std::optional<LayerLook> screenLook;
    std::optional<Rect> instantCameraLayout;
    bool instantCameraShadow = true;
    bool instantContainerShadow = true;
    std::map<std::string, std::string> mediaFiles;  // package media by name
};

}  // namespace zelvo
