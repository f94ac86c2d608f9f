#pragma once
// A colour as four straight (not premultiplied) components from 0 to 1, and its packed form: one
// 0xAARRGGBB word of premultiplied 8-bit channels, the way an Image stores its pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelvo {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color grey(double level, double alpha = 1) { return {level, level, level, alpha}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool operator==(const Color&) const = default;

    // Components are clamped to 0..1 and rounded to the nearest level.
    std::uint32_t premultipliedArgb() const {
        const auto level = [](double v) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        };
        const double a = std::clamp(alpha, 0.0, 1.0);
        return level(a) << 24 | level(red * a) << 16 | level(green * a) << 8 | level(blue * a);
    }

    static Color fromPremultipliedArgb(std::uint32_t argb) {
        const double a = (argb >> 24) / 255.0;
        if (a <= 0) return clear();
        const auto channel = [&](int shift) { return std::min(1.0, ((argb >> shift) & 0xff) / 255.0 / a); };
        return {channel(16), channel(8), channel(0), a};
    }
};

}  // namespace zelvo
