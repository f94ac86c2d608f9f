#include "platform/image/ColorMatrix.h"

#include <cmath>

namespace zelvo {

namespace {

constexpr double kLumaR = 0.2125;
constexpr double kLumaG = 0.7154;
constexpr double kLumaB = 0.0721;

// A 3x3 colour-only matrix as a full matrix with alpha kept.
ColorMatrix fromRgb(const double m[3][3], const double offset[3]) {
    ColorMatrix out;
    out.red = {m[0][0], m[0][1], m[0][2], 0};
    out.green = {m[1][0], m[1][1], m[1][2], 0};
    out.blue = {m[2][0], m[2][1], m[2][2], 0};
    out.bias = {offset[0], offset[1], offset[2], 0};
    return out;
}

void invert3(const double m[3][3], double out[3][3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Cofactor of (c, r), transposed.
            const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            out[r][c] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
}

}  // namespace

ColorMatrix ColorMatrix::colorControls(double brightness, double contrast, double saturation) {
    const double s = saturation;
    const double luma[3] = {kLumaR, kLumaG, kLumaB};
    double m[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            m[row][col] = ((1 - s) * luma[col] + (row == col ? s : 0)) * contrast;
        }
    }
    const double offset = (brightness - 0.5) * contrast + 0.5;
    const double offsets[3] = {offset, offset, offset};
    return fromRgb(m, offsets);
}

ColorMatrix ColorMatrix::hueRotation(double radians) {
    // RGB to YIQ (NTSC) and back.
    static constexpr double toYiq[3][3] = {
        {0.299, 0.587, 0.114}, {0.595716, -0.274453, -0.321263}, {0.211456, -0.522591, 0.311135}};
    double toRgb[3][3];
    invert3(toYiq, toRgb);
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    const double rot[3][3] = {{1, 0, 0}, {0, cs, -sn}, {0, sn, cs}};
    double tmp[3][3];
    double m[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            tmp[r][c] = 0;
            for (int k = 0; k < 3; ++k) tmp[r][c] += rot[r][k] * toYiq[k][c];
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = 0;
            for (int k = 0; k < 3; ++k) m[r][c] += toRgb[r][k] * tmp[k][c];
        }
    }
    const double zero[3] = {0, 0, 0};
    return fromRgb(m, zero);
}

ColorMatrix ColorMatrix::exposure(double ev) {
    const double f = std::exp2(ev);
    ColorMatrix out;
    out.red[0] = f;
    out.green[1] = f;
    out.blue[2] = f;
    return out;
}

ColorMatrix ColorMatrix::inversion() {
    ColorMatrix out;
    out.red[0] = -1;
    out.green[1] = -1;
    out.blue[2] = -1;
    out.bias = {1, 1, 1, 0};
    return out;
}

ColorMatrix ColorMatrix::opacity(double factor) {
    ColorMatrix out;
    out.alpha[3] = factor;
    return out;
}

bool ColorMatrix::isOpacityOnly() const {
    ColorMatrix probe = *this;
    probe.alpha[3] = 1;
    return probe.isIdentity() && alpha[3] >= 0;
}

ColorMatrix ColorMatrix::then(const ColorMatrix& next) const {
    const Vector* mine[4] = {&red, &green, &blue, &alpha};
    const Vector* theirs[4] = {&next.red, &next.green, &next.blue, &next.alpha};
    ColorMatrix out;
    Vector* outRows[4] = {&out.red, &out.green, &out.blue, &out.alpha};
    for (int r = 0; r < 4; ++r) {
        double b = next.bias[r];
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            for (int k = 0; k < 4; ++k) v += (*theirs[r])[k] * (*mine[k])[c];
            (*outRows[r])[c] = v;
            b += (*theirs[r])[c] * bias[c];
        }
        out.bias[r] = b;
    }
    return out;
}

}  // namespace zelvo
