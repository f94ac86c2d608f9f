#pragma once
// A colour matrix over straight colour: each output channel is the dot product of its vector with the
// input (red, green, blue, alpha), plus its bias. The colour adjustments are matrices too, so a chain
// of them can be folded into one pass.

#include <array>

namespace zelvo {

struct ColorMatrix {
    using Vector = std::array<double, 4>;

    Vector red{1, 0, 0, 0};
    Vector green{0, 1, 0, 0};
    Vector blue{0, 0, 1, 0};
    Vector alpha{0, 0, 0, 1};
    Vector bias{0, 0, 0, 0};

    static ColorMatrix identity() { return {}; }
    // Saturation mixes with Rec. 709 luma (0.2125, 0.7154, 0.0721), then the brightness is added,
    // then the contrast scales about mid grey: ((mix + brightness) - 0.5) * contrast + 0.5.
    static ColorMatrix colorControls(double brightness, double contrast, double saturation);
    // A rotation of the chroma plane of YIQ by `radians`, luma kept.
    static ColorMatrix hueRotation(double radians);
    // Colour times 2^ev.
    static ColorMatrix exposure(double ev);
    static ColorMatrix inversion();
    static ColorMatrix opacity(double factor);

    bool isIdentity() const { return *this == ColorMatrix{}; }
    // True when only the alpha is scaled, which premultiplied pixels allow without unpremultiplying.
    bool isOpacityOnly() const;
    // `*this` applied first, then `next`.
    ColorMatrix then(const ColorMatrix& next) const;
    bool operator==(const ColorMatrix&) const = default;
};

}  // namespace zelvo
