#include "documents/StylePreset.h"

namespace zelvo {
namespace {

constexpr auto kPresetKeys = [](auto& io, auto& s) {
    io("version", s.version);
    io("name", s.name);
    io("background", s.background);
    io("cursorSettings", s.cursorSettings);
    io("animationSettings", s.animationSettings);
    io("audioSettings", s.audioSettings);
    io("logoOverlay", s.logoOverlay);
    io("logoSets", s.logoSets);
    io("thumbnailSettings", s.thumbnailSettings);
    io("closerSettings", s.closerSettings);
    io("keyboardOverlaySettings", s.keyboardOverlaySettings);
    io("exportResolution", s.exportResolution);
    io("cameraLook", s.cameraLook);
    io("screenLook", s.screenLook);
    io("mediaFiles", s.mediaFiles);
    io("instantCameraLayout", s.instantCameraLayout);
    io("instantCameraShadow", s.instantCameraShadow);
    io("instantContainerShadow", s.instantContainerShadow);
};

}  // namespace

void encode(Json& out, const StylePreset& s) { encodeRecord(out, s, kPresetKeys); }

void decode(const Json& in, StylePreset& s) {
    StylePreset read;
    decodeRecord(in, read, DecoderKind::lenient, kPresetKeys);
    s = std::move(read);
}

std::string stylePresetText(const StylePreset& preset) { return writePrettySorted(toJson(preset)); }

StylePreset stylePresetFromText(std::string_view text) { return decodeText<StylePreset>(text); }

}  // namespace zelvo
