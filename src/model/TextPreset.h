#pragma once
// The ready-made text styles of the opening slide. Constant tables, usable on any thread.

#include <span>
#include <string_view>

#include "model/CodableColor.h"
#include "model/ThumbnailSettings.h"

namespace zelvo {

enum class FontWeight { thin, light, regular, medium, bold, black };

struct TextPreset {
    ThumbnailSettings::TextPresetName name;
    std::string_view label;
    double fontSize;
    std::string_view fontName;
    std::string_view fontWeight;
    CodableColor textColor;
    double backgroundBlur;

    // The eight styles, in the order the opening-slide editor offers them.
    static std::span<const TextPreset> all();
    static const TextPreset& preset(ThumbnailSettings::TextPresetName name);

    // Exact, case-sensitive: "thin", "light", "regular", "medium", "bold", "black"; anything else
    // is bold.
    static FontWeight resolveWeight(std::string_view name);
};

}  // namespace zelvo
