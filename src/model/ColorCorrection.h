#pragma once
// The ten colour adjustments of a layer; a new record is neutral. Plain value, usable on any thread.

#include "model/Coding.h"

namespace zelvo {

struct ColorCorrection {
    double brightness = 0;
    double contrast = 1;
    double saturation = 1;
    double hue = 0;             // degrees
    double temperature = 6500;  // kelvin
    double tint = 0;
    double highlights = 1;
    double shadows = 0;
    double sharpness = 0;
    double vignetteIntensity = 0;

    // Every field exactly neutral; the compositor skips colour processing then.
    bool isDefault() const;
};

void encode(Json& out, const ColorCorrection& value);
void decode(const Json& in, ColorCorrection& value);

}  // namespace zelvo
