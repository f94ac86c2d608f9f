#pragma once
// A layer's chroma key and beauty filter. Plain values, usable on any thread.

#include "model/CodableColor.h"

namespace zelvo {

struct ChromaKeySettings {
    bool isEnabled = false;
    CodableColor color{0, 1, 0, 1};
    double threshold = 0.35;
    double softness = 0.1;
    double spillSuppression = 0.5;

    bool operator==(const ChromaKeySettings&) const = default;
};

enum class BeautyPreset { natural, soft, warmGlow, studio, coolPro };

// Carries only the preset's name; its strengths belong to the beauty-filter processor.
struct BeautyFilterSettings {
    bool isEnabled = false;
    BeautyPreset preset = BeautyPreset::natural;

    bool operator==(const BeautyFilterSettings&) const = default;
};

const EnumTable<BeautyPreset>& enumTable(BeautyPreset);

void encode(Json& out, const ChromaKeySettings& value);
void decode(const Json& in, ChromaKeySettings& value);
void encode(Json& out, const BeautyFilterSettings& value);
void decode(const Json& in, BeautyFilterSettings& value);

}  // namespace zelvo
