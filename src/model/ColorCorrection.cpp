#include "model/ColorCorrection.h"

namespace zelvo {
namespace {

constexpr auto kCorrectionKeys = [](auto& io, auto& c) {
    io("brightness", c.brightness);
    io("contrast", c.contrast);
    io("saturation", c.saturation);
    io("hue", c.hue);
    io("temperature", c.temperature);
    io("tint", c.tint);
    io("highlights", c.highlights);
    io("shadows", c.shadows);
    io("sharpness", c.sharpness);
    io("vignetteIntensity", c.vignetteIntensity);
};

}  // namespace

bool ColorCorrection::isDefault() const {
    return brightness == 0 && contrast == 1 && saturation == 1 && hue == 0 && temperature == 6500 &&
           tint == 0 && highlights == 1 && shadows == 0 && sharpness == 0 && vignetteIntensity == 0;
}

void encode(Json& out, const ColorCorrection& c) { encodeRecord(out, c, kCorrectionKeys); }
void decode(const Json& in, ColorCorrection& c) { decodeRecord(in, c, DecoderKind::strict, kCorrectionKeys); }

}  // namespace zelvo
