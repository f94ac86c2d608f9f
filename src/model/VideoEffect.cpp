#include "model/VideoEffect.h"

namespace zelvo {
namespace {

using EffectType = VideoEffect::EffectType;

constexpr EnumCase<EffectType> kEffectTypes[] = {
    {EffectType::blur, "Blur"},
    {EffectType::pixelate, "Pixelate"},
    {EffectType::noise, "Noise"},
    {EffectType::vignette, "Vignette"},
    {EffectType::filmGrain, "Film Grain"},
    {EffectType::bloom, "Bloom"},
    {EffectType::chromaAberration, "Chroma Aberration"},
    {EffectType::scanlines, "Scanlines"},
    {EffectType::glitch, "Glitch"},
    {EffectType::mirror, "Mirror"},
};

constexpr auto kEffectKeys = [](auto& io, auto& e) {
    io("id", e.id);
    io("type", e.type);
    io("intensity", e.intensity);
    io("isEnabled", e.isEnabled);
};

}  // namespace

const EnumTable<EffectType>& enumTable(EffectType) {
    static constexpr EnumTable<EffectType> table{"EffectType", kEffectTypes};
    return table;
}

void encode(Json& out, const VideoEffect& e) { encodeRecord(out, e, kEffectKeys); }
void decode(const Json& in, VideoEffect& e) { decodeRecord(in, e, DecoderKind::strict, kEffectKeys); }

}  // namespace zelvo
