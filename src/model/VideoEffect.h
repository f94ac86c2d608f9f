#pragma once
// One visual effect in a layer's list. Plain value, usable on any thread.

#include "model/Coding.h"

namespace zelvo {

struct VideoEffect {
    enum class EffectType {
        blur,
        pixelate,
        noise,
        vignette,
        filmGrain,
        bloom,
        chromaAberration,
        scanlines,
        glitch,
        mirror
    };

    Uuid id = Uuid::random();
    EffectType type = EffectType::blur;
    double intensity = 1;  // 0 (none) to 1 (full)
    bool isEnabled = true;

    bool operator==(const VideoEffect&) const = default;
};

const EnumTable<VideoEffect::EffectType>& enumTable(VideoEffect::EffectType);

void encode(Json& out, const VideoEffect& value);
void decode(const Json& in, VideoEffect& value);

}  // namespace zelvo
