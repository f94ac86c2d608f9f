#pragma once
// The portable brand look of a project: the whole of "preset.json" in a style-preset package.
// The order of its keys in the file is the coder's, not the fields'.
// Plain copyable value, usable on any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/ProjectFile.h"
#include "model/LayerLook.h"

namespace zelvo {

// The project's style, with what only a preset carries besides.
struct StylePreset : ProjectStyle {
    std::int64_t version = 1;
    std::string name = "Style";
    std::optional<VideoResolution> exportResolution;
    std::optional<LayerLook> cameraLook;
    std::optional<LayerLook> screenLook;
    MediaMap mediaFiles;
    std::optional<Rect> instantCameraLayout;  // origin = the layout's position
    bool instantCameraShadow = true;
    bool instantContainerShadow = true;
};

// Lenient: a missing or null key takes its default; a malformed value fails the whole record.
void encode(Json& out, const StylePreset& value);
void decode(const Json& in, StylePreset& value);

// The text of "preset.json": pretty, keys sorted.
std::string stylePresetText(const StylePreset& preset);
StylePreset stylePresetFromText(std::string_view text);

}  // namespace zelvo
