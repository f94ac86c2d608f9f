#pragma once
// The colour value of every coloured setting: sRGB components and opacity, stored as given
// (nothing clamps them). Plain value, usable on any thread.

#include "model/Coding.h"

namespace zelvo {

struct CodableColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    bool operator==(const CodableColor&) const = default;
};

void encode(Json& out, const CodableColor& value);
void decode(const Json& in, CodableColor& value);

}  // namespace zelvo
