#include "model/AudioPanelSettings.h"

namespace zelvo {
namespace {

// `isProcessing` is a run-time flag and has no key.
constexpr auto kAudioPanelKeys = [](auto& io, auto& a) {
    io("muteMicrophone", a.muteMicrophone);
    io("improveAudio", a.improveAudio);
    io("stereoMode", a.stereoMode);
    io("selectedGenre", a.selectedGenre);
};

}  // namespace

void encode(Json& out, const AudioPanelSettings& a) { encodeRecord(out, a, kAudioPanelKeys); }
void decode(const Json& in, AudioPanelSettings& a) {
    a = {};
    decodeRecord(in, a, DecoderKind::strict, kAudioPanelKeys);
}

}  // namespace zelvo
