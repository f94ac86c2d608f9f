#include "editor/panels/LogoSetEdits.h"

#include "platform/core/Error.h"
#include "platform/image/LogoPictures.h"
#include "state/BundleResources.h"

#include <algorithm>

namespace zelvo {
namespace {

const std::optional<Data>& firstPresent(const std::optional<Data>& a, const std::optional<Data>& b) {
    return a ? a : b;
}

}  // namespace

const LogoVariantSet* presentedSet(const std::optional<LogoOverlay>& overlay, const std::vector<LogoVariantSet>& sets) {
    if (overlay && overlay->activeSetID) {
        const auto it = std::find_if(sets.begin(), sets.end(),
                                     [&](const LogoVariantSet& s) { return s.id == *overlay->activeSetID; });
        return it == sets.end() ? nullptr : &*it;
    }
    return sets.empty() ? nullptr : &sets.front();
}

bool isVariantActive(const LogoOverlay& overlay, const std::optional<Data>& variant) {
    return !overlay.autoSwitch && overlay.imageData == variant;
}

LogoOverlay newLogoOverlay(const std::vector<LogoVariantSet>& sets, const std::optional<Data>& productLogo) {
    LogoOverlay overlay;
    overlay.id = Uuid::random();
    if (sets.empty()) {
        overlay.imageData = productLogo;
        return overlay;
    }
    return selectSet(std::move(overlay), sets.front());
}

LogoOverlay selectSet(LogoOverlay overlay, const LogoVariantSet& set) {
    overlay.activeSetID = set.id;
    overlay.imageData = firstPresent(firstPresent(set.lightImageData, set.colorImageData), set.darkImageData);
    return overlay;
}

LogoBrand deleteSet(LogoBrand brand, const Uuid& set, const std::optional<Data>& productLogo) {
    std::erase_if(brand.sets, [&](const LogoVariantSet& s) { return s.id == set; });
    if (!brand.overlay || brand.overlay->activeSetID != set) return brand;
    if (brand.sets.empty()) {
        brand.overlay->activeSetID.reset();
        brand.overlay->imageData = productLogo;
        return brand;
    }
    const LogoVariantSet& first = brand.sets.front();
    brand.overlay->activeSetID = first.id;
    brand.overlay->imageData = firstPresent(first.lightImageData, first.darkImageData);
    return brand;
}

LogoBrand addSet(LogoBrand brand, LogoVariantSet set) {
    set.isBundled = false;
    if (brand.overlay) {
        brand.overlay->activeSetID = set.id;
        brand.overlay->imageData = firstPresent(set.lightImageData, set.darkImageData);
    }
    brand.sets.push_back(std::move(set));
    return brand;
}

bool canAddSet(const std::string& name, const std::optional<Data>& dark, const std::optional<Data>& light) {
    return !name.empty() && (dark || light);
}

QPointF logoMarkerOffset(LogoPosition position) {
    const bool right = position == LogoPosition::topRight || position == LogoPosition::bottomRight;
    const bool bottom = position == LogoPosition::bottomLeft || position == LogoPosition::bottomRight;
    return {right ? 9.0 : -9.0, bottom ? 5.0 : -5.0};
}

std::optional<Data> productLogoPicture(const BundleResources& bundle) {
    if (bundle.folder().empty()) return std::nullopt;
    try {
        return logoPictureFile(bundle.folder() / "Logo.png");
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace zelvo
