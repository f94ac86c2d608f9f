#pragma once
// A layer's drop shadow and its outline. Plain values, usable on any thread.

#include <vector>

#include "model/CodableColor.h"

namespace zelvo {

// The gradient colours a new shadow or border starts with.
const std::vector<CodableColor>& defaultGradientColors();

struct ShadowSettings {
    enum class ShadowStyle { solid, gradient };

    bool isEnabled = false;
    CodableColor color{0, 0, 0, 1};
    double opacity = 0.5;
    double radius = 30;
    double offsetX = 0;
    double offsetY = 5;
    ShadowStyle style = ShadowStyle::solid;
    std::vector<CodableColor> gradientColors = defaultGradientColors();

    bool operator==(const ShadowSettings&) const = default;
};

struct BorderSettings {
    enum class BorderStyle { solid, gradient, animatedGradient };

    // A border read without "animationSpeed" moves at this speed; a new border at 1.
    static constexpr double kDecodedAnimationSpeed = 0.3;

    bool isEnabled = false;
    CodableColor color{1, 1, 1, 1};
    double width = 3;
    double opacity = 1;
    BorderStyle style = BorderStyle::solid;
    std::vector<CodableColor> gradientColors = defaultGradientColors();
    bool animateGradient = false;
    double animationSpeed = 1;

    bool operator==(const BorderSettings&) const = default;
};

const EnumTable<ShadowSettings::ShadowStyle>& enumTable(ShadowSettings::ShadowStyle);
const EnumTable<BorderSettings::BorderStyle>& enumTable(BorderSettings::BorderStyle);

void encode(Json& out, const ShadowSettings& value);
void decode(const Json& in, ShadowSettings& value);
void encode(Json& out, const BorderSettings& value);
void decode(const Json& in, BorderSettings& value);

}  // namespace zelvo
