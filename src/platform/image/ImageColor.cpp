// Image: colour adjustments, all through one colour-matrix pass.
#include "platform/image/Image.h"
#include "platform/image/ImagePixels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelvo {

namespace {

struct FloatMatrix {
    float m[4][5];
};

FloatMatrix toFloat(const ColorMatrix& cm) {
    const ColorMatrix::Vector* rows[4] = {&cm.red, &cm.green, &cm.blue, &cm.alpha};
    FloatMatrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out.m[r][c] = static_cast<float>((*rows[r])[c]);
        out.m[r][4] = static_cast<float>(cm.bias[r]);
    }
    return out;
}

inline std::uint32_t mapWord(std::uint32_t p, const FloatMatrix& fm, const float* inverse) {
    const std::uint32_t a8 = p >> 24;
    const float inv = inverse[a8];
    const float in[4] = {float((p >> 16) & 0xff) * inv, float((p >> 8) & 0xff) * inv, float(p & 0xff) * inv,
                         float(a8) * (1.0f / 255.0f)};
    float out[4];
    for (int r = 0; r < 4; ++r) {
        const float v =
            fm.m[r][0] * in[0] + fm.m[r][1] * in[1] + fm.m[r][2] * in[2] + fm.m[r][3] * in[3] + fm.m[r][4];
        out[r] = std::clamp(v, 0.0f, 1.0f);
    }
    const float a = out[3] * 255.0f;
    const auto level = [](float v) { return static_cast<std::uint32_t>(v + 0.5f); };
    return level(a) << 24 | level(out[0] * a) << 16 | level(out[1] * a) << 8 | level(out[2] * a);
}

}  // namespace

Image Image::colorMatrixApplied(const ColorMatrix& matrix) const {
    if (isEmpty() || matrix.isIdentity()) return *this;
    if (!isInfinite() && outside_ != Outside::Transparent) return rendered().colorMatrixApplied(matrix);

    const FloatMatrix fm = toFloat(matrix);
    std::array<float, 256> inverse{};
    for (int a = 1; a < 256; ++a) inverse[a] = 1.0f / float(a);
    const bool opacityOnly = matrix.isOpacityOnly();
    const auto factor = static_cast<std::uint32_t>(std::lround(std::clamp(matrix.alpha[3], 0.0, 1.0) * 256));
    const auto map = [&](std::uint32_t p) {
        return opacityOnly ? pixels::lerpWord(p, 0, factor) : mapWord(p, fm, inverse.data());
    };

    Image out = *this;
    out.color_ = map(color_);
    if (!pixels_) return out;
    auto buffer = pixels::acquireBuffer(sub_.width, sub_.height);
    pixels::parallelRows(sub_.height, sub_.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const auto* s = reinterpret_cast<const std::uint32_t*>(pixels_->row(sub_.y + y)) + sub_.x;
            auto* d = reinterpret_cast<std::uint32_t*>(buffer->row(y));
            for (int x = 0; x < sub_.width; ++x) d[x] = map(s[x]);
        }
    });
    out.pixels_ = std::move(buffer);
    out.sub_ = {0, 0, sub_.width, sub_.height};
    return out;
}

Image Image::withOpacity(double opacity) const {
    if (opacity >= 1) return *this;
    return colorMatrixApplied(ColorMatrix::opacity(std::max(opacity, 0.0)));
}

Image Image::colorControlsApplied(double brightness, double contrast, double saturation) const {
    return colorMatrixApplied(ColorMatrix::colorControls(brightness, contrast, saturation));
}

Image Image::hueAdjusted(double radians) const {
    if (radians == 0) return *this;
    return colorMatrixApplied(ColorMatrix::hueRotation(radians));
}

Image Image::exposureAdjusted(double ev) const {
    if (ev == 0) return *this;
    return colorMatrixApplied(ColorMatrix::exposure(ev));
}

Image Image::colorInverted() const { return colorMatrixApplied(ColorMatrix::inversion()); }

}  // namespace zelvo
