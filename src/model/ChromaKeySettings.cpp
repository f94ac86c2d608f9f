#include "model/ChromaKeySettings.h"

namespace zelvo {
namespace {

constexpr EnumCase<BeautyPreset> kBeautyPresets[] = {
    {BeautyPreset::natural, "Natural"},    {BeautyPreset::soft, "Soft"},
    {BeautyPreset::warmGlow, "Warm Glow"}, {BeautyPreset::studio, "Studio"},
    {BeautyPreset::coolPro, "Cool Pro"},
};

constexpr auto kChromaKeys = [](auto& io, auto& c) {
    io("isEnabled", c.isEnabled);
    io("color", c.color);
    io("threshold", c.threshold);
    io("softness", c.softness);
    io("spillSuppression", c.spillSuppression);
};

constexpr auto kBeautyKeys = [](auto& io, auto& b) {
    io("isEnabled", b.isEnabled);
    io("preset", b.preset);
};

}  // namespace

const EnumTable<BeautyPreset>& enumTable(BeautyPreset) {
    static constexpr EnumTable<BeautyPreset> table{"BeautyPreset", kBeautyPresets};
    return table;
}

void encode(Json& out, const ChromaKeySettings& c) { encodeRecord(out, c, kChromaKeys); }
void decode(const Json& in, ChromaKeySettings& c) { decodeRecord(in, c, DecoderKind::strict, kChromaKeys); }
void encode(Json& out, const BeautyFilterSettings& b) { encodeRecord(out, b, kBeautyKeys); }
void decode(const Json& in, BeautyFilterSettings& b) {
    decodeRecord(in, b, DecoderKind::strict, kBeautyKeys);
}

}  // namespace zelvo
