#include "model/LogoOverlay.h"

#include <array>

namespace zelvo {
namespace {

constexpr EnumCase<LogoPosition> kPositions[] = {
    {LogoPosition::topLeft, "topLeft"},
    {LogoPosition::topRight, "topRight"},
    {LogoPosition::bottomLeft, "bottomLeft"},
    {LogoPosition::bottomRight, "bottomRight"},
};

// In the order of the cases.
constexpr std::array<Point, 4> kCentres{{{0.08, 0.08}, {0.92, 0.08}, {0.08, 0.92}, {0.92, 0.92}}};

constexpr auto kSetKeys = [](auto& io, auto& s) {
    io("id", s.id);
    io("name", s.name);
    io("darkImageData", s.darkImageData);
    io("lightImageData", s.lightImageData);
    io("colorImageData", s.colorImageData);
    io("isBundled", s.isBundled);
};

constexpr auto kOverlayKeys = [](auto& io, auto& o) {
    io("id", o.id);
    io.url("imageURL", o.imageURL, UrlText::any);
    io("imageData", o.imageData);
    io("preset", o.preset);
    io("size", o.size);
    io("opacity", o.opacity);
    io("activeSetID", o.activeSetID);
    io("autoSwitch", o.autoSwitch);
};

}  // namespace

const EnumTable<LogoPosition>& enumTable(LogoPosition) {
    static constexpr EnumTable<LogoPosition> table{"LogoPosition", kPositions};
    return table;
}

Point logoCentreFraction(LogoPosition position) { return kCentres[static_cast<std::size_t>(position)]; }

const LogoVariantSet* LogoOverlay::activeSet(std::span<const LogoVariantSet> sets) const {
    if (!autoSwitch || !activeSetID) return nullptr;
    for (const LogoVariantSet& set : sets) {
        if (set.id == *activeSetID) return &set;
    }
    return nullptr;
}

const Data* LogoOverlay::pictureToDraw(std::span<const LogoVariantSet> sets,
                                       const std::function<double()>& backgroundLuminance) const {
    if (const LogoVariantSet* set = activeSet(sets); set && (set->darkImageData || set->lightImageData)) {
        const auto& wanted = backgroundLuminance() > 0.5 ? set->darkImageData : set->lightImageData;
        if (wanted) return &*wanted;
    }
    return imageData ? &*imageData : nullptr;
}

void encode(Json& out, const LogoVariantSet& s) { encodeRecord(out, s, kSetKeys); }
void decode(const Json& in, LogoVariantSet& s) { decodeRecord(in, s, DecoderKind::strict, kSetKeys); }
void encode(Json& out, const LogoOverlay& o) { encodeRecord(out, o, kOverlayKeys); }
void decode(const Json& in, LogoOverlay& o) { decodeRecord(in, o, DecoderKind::strict, kOverlayKeys); }

}  // namespace zelvo
