#include "model/TextPreset.h"

#include <array>
#include <utility>

namespace zelvo {
namespace {

using Name = ThumbnailSettings::TextPresetName;

constexpr std::array<TextPreset, 8> kPresets{{
    {Name::clean, "Clean", 104, "SF Pro", "bold", {1, 1, 1, 1}, 0},
    {Name::bold, "Bold", 136, "Avenir Next Condensed Heavy", "black", {1, 1, 1, 1}, 0.5},
    {Name::subtitle, "Subtitle", 90, "Helvetica Neue Light", "light", {0.9, 0.9, 0.9, 0.85}, 0},
    {Name::neon, "Neon", 112, "Menlo Bold", "bold", {0.2, 1, 0.6, 1}, 0.8},
    {Name::gradient, "Gradient", 112, "Futura Medium", "medium", {0.95, 0.6, 0.2, 1}, 0.4},
    {Name::dark, "Dark", 104, "DIN Alternate Bold", "bold", {0.8, 0.8, 0.85, 1}, 1.5},
    {Name::minimal, "Minimal", 90, "SF Pro Rounded", "regular", {1, 1, 1, 0.6}, 0},
    {Name::cinematic, "Cinematic", 128, "New York Large", "black", {1, 0.88, 0.45, 1}, 1},
}};

constexpr std::array<std::pair<std::string_view, FontWeight>, 6> kWeights{{
    {"thin", FontWeight::thin},
    {"light", FontWeight::light},
    {"regular", FontWeight::regular},
    {"medium", FontWeight::medium},
    {"bold", FontWeight::bold},
    {"black", FontWeight::black},
}};

}  // namespace

std::span<const TextPreset> TextPreset::all() { return kPresets; }

const TextPreset& TextPreset::preset(ThumbnailSettings::TextPresetName name) {
    return kPresets[static_cast<std::size_t>(name)];
}

FontWeight TextPreset::resolveWeight(std::string_view name) {
    for (const auto& [word, weight] : kWeights) {
        if (word == name) return weight;
    }
    return FontWeight::bold;
}

}  // namespace zelvo
