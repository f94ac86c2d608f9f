#pragma once
// What is drawn behind a project's content and how the content sits on it. Plain value; the editor
// changes it on the main thread, the compositor reads its own copy on any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/CodableColor.h"
#include "platform/core/Geometry.h"

namespace zelvo {

struct BackgroundSettings {
    enum class BackgroundType { wallpaper, gradient, color, image };
    // The case's position is the style number the animated-gradient renderer takes.
    enum class AnimatedGradientStyle { aurora, flow, waves };

    BackgroundType type = BackgroundType::wallpaper;
    CodableColor color{0.07, 0.07, 0.07, 1};
    std::vector<CodableColor> gradientColors{{0.1, 0.15, 0.35, 1}, {0.05, 0.05, 0.18, 1}};
    std::optional<std::filesystem::path> imageURL;
    double backgroundBlur = 0;  // Gaussian standard deviation of 2 x this, in pixels
    double contentPadding = 0.055;
    double contentCornerRadius = 12;
    double contentShadowOpacity = 0.85;
    double contentShadowRadius = 45;
    std::optional<AnimatedGradientStyle> animatedGradient;

    // The area the content layers fill: the canvas scaled about its centre by 1 - 2 x padding.
    Rect contentArea(const Rect& canvas) const;

    bool operator==(const BackgroundSettings&) const = default;
};

const EnumTable<BackgroundSettings::BackgroundType>& enumTable(BackgroundSettings::BackgroundType);
// Lower-case words: "aurora", "flow", "waves".
const EnumTable<BackgroundSettings::AnimatedGradientStyle>& enumTable(
    BackgroundSettings::AnimatedGradientStyle);

// Strict: every key is required except "imageURL" and "animatedGradient".
void encode(Json& out, const BackgroundSettings& value);
void decode(const Json& in, BackgroundSettings& value);

}  // namespace zelvo
