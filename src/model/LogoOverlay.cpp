#include "model/LogoOverlay.h"

#include <array>

namespace zelvo {
namespace {

constexpr std::array<Point, 4> kCentres{{{0.08, 0.08}, {0.92, 0.08}, {0.08, 0.92}, {0.92, 0.92}}};

}  // namespace

Point logoCentreFraction(LogoPosition position) { return kCentres[static_cast<std::size_t>(position)]; }

const LogoVariantSet* LogoOverlay::activeSet(std::span<const LogoVariantSet> sets) const {
    if (!autoSwitch || !activeSetID) return nullptr;
    for (const LogoVariantSet& set : sets) {
        if (set.id == *activeSetID) return &set;
    }
    return nullptr;
}

const std::vector<std::uint8_t>* LogoOverlay::pictureToDraw(
    std::span<const LogoVariantSet> sets, const std::function<double()>& backgroundLuminance) const {
    if (const LogoVariantSet* set = activeSet(sets); set && (set->darkImageData || set->lightImageData)) {
        const auto& wanted = backgroundLuminance() > 0.5 ? set->darkImageData : set->lightImageData;
        if (wanted) return &*wanted;
    }
    return imageData ? &*imageData : nullptr;
}

}  // namespace zelvo
